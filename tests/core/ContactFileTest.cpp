/*
 * Checks the contacts file through the record functions and as raw bytes on disk: a 21-byte
 * password header, then records of 3196 bytes. Contact builds a sample and Store passes it through
 * the global CurrentContact to SaveContact; the tests then load, list or scan it, or compare bytes
 * at fixed offsets. The password tests work on the global StartPassword, which WritePasswordHeader
 * and ReadPasswordHeader carry to and from the header. The fixture empties the folder and
 * StartPassword before each test but leaves CurrentContact alone, so a test relying on its content
 * must set it first.
 */
#include "CoreTestSupport.h"

#include "Errors.h"
#include "RecordFields.h"
#include "Win1252.h"

namespace {

class ContactFile : public TDataFolderTest {};

// The umlauts, the ß and the CRLF are there on purpose: the tests that compare a loaded contact
// with this one also prove that such characters survive the trip to disk and back.
TContactData Contact(const QString& id)
{
  TContactData c;
  c.IDNr = id;
  c.Activ = true;
  c.Category = "Kunde";
  c.Firma = QString::fromUtf8("Müller GmbH");
  c.FirstName = "Hans";
  c.LastName = "Meier";
  c.PLZ = "10115";
  c.Place = "Berlin";
  c.Street = QString::fromUtf8("Lange Straße 5");
  c.TelNumbers[0] = "030 123456";
  c.Description = QString::fromUtf8("Notiz mit Umlauten äöü\r\nzweite Zeile");
  return c;
}

// SaveContact takes only the key and finds the data in CurrentContact, so the buffer must be
// filled first. It still holds c afterwards.
void Store(const TContactData& c)
{
  CurrentContact = c;
  SaveContact(c.IDNr);
}

} // namespace

TEST_F(ContactFile, NewFileIsTheHeaderOnlyAndEachContactAddsOneRecord)
{
  EXPECT_EQ(FileBytes(ContactFileName), QByteArray(21, '\0'));
  Store(Contact("000001"));
  EXPECT_EQ(FileBytes(ContactFileName).size(), 21 + 3196);
  EXPECT_TRUE(ContactExists("000001"));
  EXPECT_FALSE(ContactExists("000002"));
  EXPECT_TRUE(DeleteContact("000001"));
  // Deleting takes the record's bytes out of the file: 21 + 3196 = 3217 bytes shrink back to the
  // bare header.
  EXPECT_EQ(FileBytes(ContactFileName).size(), 21);
}

TEST_F(ContactFile, SaveScramblesTheFileButNotTheBuffer)
{
  const TContactData plain = Contact("000001");
  Store(plain);
  EXPECT_EQ(CurrentContact, plain);

  const QByteArray record = FileBytes(ContactFileName).mid(21);
  const QByteArray plainBytes = EncodeRecord(plain);
  // Each offset points at a field's length byte and the text follows it, so a field takes capacity
  // + 1 bytes: LastName at 395 with capacity 60 ends where Street begins, 395 + 61 = 456.
  struct { const char* name; int offset; int capacity; } fields[] = {
      {"Category", 8, 60}, {"Firma", 130, 100}, {"FirstName", 334, 60}, {"LastName", 395, 60},
      {"Street", 456, 60}, {"PLZ", 517, 10}, {"Place", 528, 60}, {"TelNumbers[0]", 1182, 30}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(record[f.offset], plainBytes[f.offset]); // same length
    EXPECT_NE(record.mid(f.offset + 1, f.capacity), plainBytes.mid(f.offset + 1, f.capacity));
  }
  // IDNr, Activ and the memo stay readable.
  EXPECT_EQ(record.left(8), plainBytes.left(8));
  EXPECT_EQ(GetMemo(record.constData() + 1845, 1024), plain.Description);

  // Emptied so that the comparison below can only succeed with data read, and unscrambled, from
  // the file.
  CurrentContact = TContactData();
  bool found = false;
  EXPECT_TRUE(LoadContact("000001", &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(CurrentContact, plain);
}

TEST_F(ContactFile, LoadTellsFailureAndNotFoundApart)
{
  Store(Contact("000001"));
  CurrentContact = Contact("999999");
  // Starts as true, so the call itself has to set it to false. A missing ID is still a successful
  // load; only the flag tells, and the buffer keeps contact 999999.
  bool found = true;
  EXPECT_TRUE(LoadContact("000002", &found));
  EXPECT_FALSE(found);
  EXPECT_EQ(CurrentContact.IDNr, "999999");

  QFile::remove(ContactFileName);
  EXPECT_FALSE(LoadContact("000001", &found));
  EXPECT_FALSE(found);
}

TEST_F(ContactFile, SaveRecordWritesACopy)
{
  TContactData c = Contact("000003");
  SaveContactRecord(c, "000003");
  EXPECT_EQ(c, Contact("000003"));
  EXPECT_EQ(ReadContacts(), QList<TContactData>{c});
  // With only 000003 stored the answer is 000001, so a new number is not simply one above the
  // highest in use.
  EXPECT_EQ(NewContactID(), "000001");
}

TEST_F(ContactFile, DisplayNames)
{
  // A firm that is not blank after trimming replaces the person's names; otherwise last and first
  // name are used, and the place comes last. Blank parts bring no comma: a last name of one space
  // with first name Hans gives just "Hans".
  struct { const char* firma; const char* last; const char* first; const char* place; const char* name; } rows[] = {
      {"  ACME AG ", "Meier", "Hans", "Berlin", "ACME AG, Berlin"},
      {"   ", "Meier", "", "Berlin", "Meier, Berlin"},
      {"", "Meier", "Hans", "Berlin", "Meier, Hans, Berlin"},
      {"", " ", "Hans", "", "Hans"},
      {"", "Schnell", "", "", "Schnell"},
      {"  ", "", "Broken", " ", "Broken"},
      {"", "", "", "Berlin", "Berlin"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TContactData c;
    c.Firma = row.firma;
    c.LastName = row.last;
    c.FirstName = row.first;
    c.Place = row.place;
    EXPECT_EQ(ContactDisplayName(c), QString::fromUtf8(row.name));
  }
}

TEST_F(ContactFile, ListRowsFilterTheCategoryExactly)
{
  TContactData a = Contact("000001");
  TContactData b = Contact("000002");
  // Near misses of "Kunde": b differs in case only, c by a trailing space. A filter that ignored
  // case or trimmed would return more than one row.
  b.Category = "kunde";
  TContactData c = Contact("000003");
  c.Category = "Kunde ";
  c.Activ = false;
  for (const auto& x : {a, b, c})
    Store(x);

  const QList<QStringList> kunden = ContactListRows("Kunde");
  ASSERT_EQ(kunden.size(), 1);
  EXPECT_EQ(kunden[0], (QStringList{"000001", QString::fromUtf8("Müller GmbH, Berlin"),
                                    QString::fromUtf8("Müller GmbH"), "Meier", "Hans", "10115 Berlin",
                                    QString::fromUtf8("Lange Straße 5"), "030 123456", "Kunde", "", "x"}));
  const QList<QStringList> all = ContactListRows("");
  ASSERT_EQ(all.size(), 3);
  // The third row is the inactive contact c: its last column is empty where an active one has "x".
  EXPECT_EQ(all[2].last(), QString());
}

TEST_F(ContactFile, ListFieldsScanReadsTheElevenShownFieldsAndNoOther)
{
  // Every text its own value, so a field read from a neighbour's place shows.
  TContactData full = Contact("000007");
  int n = 0;
  // Numbers the texts in call order: Category gets F1, Update F30, then TelNames[0] F31 and
  // TelNumbers[0] F32.
  const auto fill = [&n](QString& s) { s = QStringLiteral("F%1").arg(++n); };
  for (QString* f : {&full.Category, &full.Priority, &full.Firma, &full.Salut, &full.Title, &full.Salutation,
                     &full.FirstName, &full.LastName, &full.Street, &full.PLZ, &full.Place, &full.State,
                     &full.Country, &full.BirthDate, &full.BirthName, &full.MariStat, &full.National,
                     &full.Confession, &full.Job, &full.EMail, &full.Website, &full.BankHolder, &full.BankName,
                     &full.BankCode, &full.BankNumber, &full.BankIBAN, &full.BankBIC, &full.Description,
                     &full.Create, &full.Update})
    fill(*f);
  for (int i = 0; i < 5; ++i) {
    fill(full.TelNames[i]);
    fill(full.TelNumbers[i]);
    fill(full.SelfDef[i]);
  }
  Store(full);
  TContactData inactive = Contact("000008");
  inactive.Activ = false;
  Store(inactive);

  QList<TContactData> seen;
  ScanContactListFields([&](const TContactData& c) { seen << c; });
  ASSERT_EQ(seen.size(), 2);
  // Fields not copied from full keep their defaults, so the comparison also fails if the scan
  // fills in a field beyond the eleven.
  TContactData expected;
  expected.IDNr = full.IDNr;
  expected.Activ = full.Activ;
  expected.Category = full.Category;
  expected.Priority = full.Priority;
  expected.Firma = full.Firma;
  expected.FirstName = full.FirstName;
  expected.LastName = full.LastName;
  expected.Street = full.Street;
  expected.PLZ = full.PLZ;
  expected.Place = full.Place;
  expected.TelNumbers[0] = full.TelNumbers[0];
  EXPECT_EQ(seen[0], expected);
  EXPECT_FALSE(seen[1].Activ);
  EXPECT_EQ(seen[1].IDNr, "000008");
}

TEST_F(ContactFile, EmptyPasswordIsALengthZeroHeaderAndAsksNothing)
{
  Store(Contact("000001"));
  SetStartPassword("");
  WritePasswordHeader();
  EXPECT_EQ(FileBytes(ContactFileName).left(21), QByteArray(21, '\0'));
  ReadPasswordHeader();
  int asked = 0;
  // The callback stands for the password prompt; counting its calls shows that an empty password
  // is accepted without asking.
  EXPECT_TRUE(CheckStartPassword([&](QString&) { ++asked; return true; }));
  EXPECT_EQ(asked, 0);
}

TEST_F(ContactFile, PasswordIsStoredAsSaltedHashAndVerified)
{
  Store(Contact("000001"));
  const QByteArray records = FileBytes(ContactFileName).mid(21);
  SetStartPassword("Geheim123");
  WritePasswordHeader();
  const QByteArray header = FileBytes(ContactFileName).left(21);
  // The stored form fills all 20 characters, although the password has only nine.
  EXPECT_EQ(header[0], char(20));
  EXPECT_FALSE(header.contains("Geheim"));
  EXPECT_FALSE(FromWin1252(header).contains(ScrambleText("Geheim123")));
  EXPECT_EQ(FileBytes(ContactFileName).mid(21), records); // the records are not touched

  // Cleared so that the checks below depend on what ReadPasswordHeader gets from disk.
  StartPassword.clear();
  ReadPasswordHeader();
  struct { QString typed; bool accepted; } rows[] = {
      {"Geheim123", true}, {"geheim123", false}, {"Geheim123 ", false}, {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.toStdString());
    EXPECT_EQ(CheckStartPassword([&](QString& code) { code = row.typed; return true; }), row.accepted);
  }
  // A callback that returns false counts as a cancelled prompt, even with the right password
  // filled in.
  EXPECT_FALSE(CheckStartPassword([](QString& code) { code = "Geheim123"; return false; }));

  // Two headers of one password differ: the salt is new each time.
  SetStartPassword("Geheim123");
  WritePasswordHeader();
  EXPECT_NE(FileBytes(ContactFileName).left(21), header);
}

TEST_F(ContactFile, PasswordOfTwentyCharactersRejectsALongerEntry)
{
  SetStartPassword("abcdefghijklmnopqrstUVW"); // only the first 20 count
  EXPECT_TRUE(VerifyStartPassword("abcdefghijklmnopqrst"));
  // The entry is not cut to 20 characters as the password was, otherwise this one would match.
  EXPECT_FALSE(VerifyStartPassword("abcdefghijklmnopqrstU"));
}

TEST_F(ContactFile, OldPlainHeaderIsAcceptedAndReplacedOnTheNextChange)
{
  QByteArray old(21, '\0');
  // The older form is the scrambled password itself as a short string, here with length byte 12
  // instead of 20.
  PutShortString(old.data(), 20, ScrambleText("alt-Passwort"));
  QByteArray file = FileBytes(ContactFileName);
  file.replace(0, 21, old);
  WriteBytes(ContactFileName, file);

  ReadPasswordHeader();
  EXPECT_TRUE(VerifyStartPassword("alt-Passwort"));
  EXPECT_FALSE(VerifyStartPassword("alt-passwort"));

  SetStartPassword("neu");
  WritePasswordHeader();
  ReadPasswordHeader();
  EXPECT_NE(StartPassword, "neu");
  EXPECT_TRUE(VerifyStartPassword("neu"));
  EXPECT_FALSE(VerifyStartPassword("alt-Passwort"));
}

TEST_F(ContactFile, StoredFormHandedBackUnchangedKeepsThePassword)
{
  SetStartPassword("Geheim123");
  const QString stored = StartPassword;
  // Hashing the stored form again would make it the new password, and "Geheim123" would no longer
  // be accepted.
  SetStartPassword(stored); // the password dialog closed with OK without a change
  EXPECT_EQ(StartPassword, stored);
  EXPECT_TRUE(VerifyStartPassword("Geheim123"));
}
