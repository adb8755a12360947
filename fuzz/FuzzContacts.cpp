// The contacts file "Marlevio.con": arbitrary bytes as the file, its password header
// and records read by every routine that reads them, the contact list's rows with their
// sort, and the birthday scan over every period.

#include "FuzzSupport.h"

#include "BirthdayRules.h"
#include "ContactRules.h"
#include "FuncUnit.h"
#include "RecordTypes.h"
#include "VarUnit.h"

#include <QHash>

#include <algorithm>

namespace {

// The tab's rows are the records' rows in file order, their columns what the list shows,
// and every sort is an order of all rows.
void CheckListRows(const QList<TContactData>& contacts)
{
  QList<TContactRow> rows;
  FUZZ_CHECK(FuzzRun("ContactRows", [&] { rows = ContactRows(QString()); }));
  FUZZ_CHECK_EQ(rows.size(), contacts.size());
  QList<QStringList> cells;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK(rows[i] == ContactRow(contacts[i]));
    FUZZ_CHECK_EQ(rows[i].Name, ContactDisplayName(contacts[i]));
    cells << ContactListColumns(rows[i]);
    FUZZ_CHECK_EQ(cells.last().size(), 11);
    const TContactRowStyle style = ContactRowStyle(cells.last(), int(i), false, false, QString(), true);
    FUZZ_CHECK_EQ(style.OkIcon, contacts[i].Activ);
  }
  for (const int column : {0, 3, 8}) {
    QList<int> order = ContactSortOrder(cells, column, 11);
    FUZZ_CHECK_EQ(order.size(), cells.size());
    std::sort(order.begin(), order.end());
    for (qsizetype i = 0; i < order.size(); ++i)
      FUZZ_CHECK_EQ(order[i], int(i));
  }
  if (!rows.isEmpty()) {
    const QString category = rows.first().Category;
    for (const TContactRow& r : FilterContactRows(rows, category))
      FUZZ_CHECK(category.isEmpty() || r.Category == category);
  }
}

// Every listed birthday lies in its period, in the order of its day there, and belongs
// to a contact whose birth date reads.
void CheckBirthdays(const QList<TContactData>& contacts)
{
  for (const QDate today : {QDate(2026, 12, 28), QDate(2028, 2, 29)}) {
    for (int choice = 0; choice < 6; ++choice) {
      const TBirthdayPeriod period = BirthdayPeriod(TBirthdayChoice(choice), today);
      const QList<TBirthdayEntry> entries = BirthdayEntries(contacts, period);
      FUZZ_CHECK(entries.size() <= contacts.size());
      for (qsizetype i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(entries[i].Next >= period.Start && entries[i].Next <= period.End);
        FUZZ_CHECK(entries[i].Birth.isValid());
        FUZZ_CHECK(i == 0 || entries[i - 1].Next <= entries[i].Next);
        FUZZ_CHECK(!BirthdayDateLine(entries[i], today).isEmpty());
      }
    }
  }
}

void Check(const QByteArray& input)
{
  FuzzWriteFile(ContactFileName, input);

  const bool headerRead = FuzzRun("ReadPasswordHeader", [] { ReadPasswordHeader(); });
  // Only a file holding fewer bytes than its header fails, naming the file; an empty one
  // is mended with an empty header.
  const bool shortHeader = input.size() > 0 && input.size() < PasswordHeaderSize;
  FUZZ_CHECK_EQ(headerRead, !shortHeader);
  if (shortHeader) {
    FUZZ_CHECK(FuzzLastError().contains(ContactFileName));
    FUZZ_CHECK_EQ(FuzzReadFile(ContactFileName), input);
  }
  if (input.isEmpty()) {
    FUZZ_CHECK(StartPassword.isEmpty());
    FUZZ_CHECK_EQ(FuzzReadFile(ContactFileName), QByteArray(PasswordHeaderSize, '\0'));
  }
  // A stored form that decodes as salt and digest costs 100,000 HMAC rounds, about a second
  // under the sanitizer, and every round passes its hash states through the sanitizer's
  // quarantine (the run grew to gigabytes with one input in 32). What the file decides
  // there is only the six bytes of salt, so one such input in 1024 is enough; every other
  // stored form is checked on each input.
  const bool digestForm = StartPassword.size() == 20 && StartPassword.startsWith(QChar(0x01));
  if (headerRead && (!digestForm || qHash(input) % 1024 == 0)) {
    FUZZ_CHECK(StartPassword.size() <= 20);
    FUZZ_CHECK(FuzzRun("CheckStartPassword", [] {
      (void)CheckStartPassword([](QString& typed) {
        typed = QStringLiteral("geheim");
        return true;
      });
    }));
  }

  const qsizetype body = qMax<qsizetype>(0, input.size() - PasswordHeaderSize);
  const qsizetype count = body / TContactData::Size;
  QList<TContactData> contacts;
  if (!FuzzRun("ReadContacts", [&] { contacts = ReadContacts(); }))
    return;
  FUZZ_CHECK_EQ(contacts.size(), count);
  for (qsizetype i = 0; i < count; ++i) {
    TContactData stored = DecodeRecord<TContactData>(
        input.mid(PasswordHeaderSize + i * TContactData::Size, TContactData::Size));
    ScrambleContact(stored);
    FUZZ_CHECK(contacts[i] == stored);
    // Scrambling is its own inverse, so the plain record goes back as it was stored.
    TContactData again = stored;
    ScrambleContact(again);
    ScrambleContact(again);
    FUZZ_CHECK(again == stored);
    FUZZ_CHECK(DecodeRecord<TContactData>(EncodeRecord(contacts[i])) == contacts[i]);
  }

  // The lists leave out a record whose shape shows damage and count it.
  QList<TContactData> listed;
  int damaged = 0;
  for (qsizetype i = 0; i < count; ++i) {
    if (ContactRecordDamaged(input.constData() + PasswordHeaderSize + i * TContactData::Size))
      ++damaged;
    else
      listed << contacts[i];
  }
  QList<QStringList> rows;
  FUZZ_CHECK(FuzzRun("ContactListRows", [&] { rows = ContactListRows(QString()); }));
  FUZZ_CHECK_EQ(rows.size(), listed.size());
  FUZZ_CHECK_EQ(DamagedContactCount(), damaged);
  for (const QStringList& row : rows)
    FUZZ_CHECK_EQ(row.size(), 11);
  CheckListRows(listed);
  CheckBirthdays(contacts);
  const QString fresh = NewContactID();
  FUZZ_CHECK(fresh.isEmpty() || !ContactExists(fresh));

  if (count == 0 || !FuzzCanonicalString(input, PasswordHeaderSize, 6))
    return;
  const TContactData first = contacts[0];
  bool found = false;
  FUZZ_CHECK(LoadContact(first.IDNr, &found));
  FUZZ_CHECK(found);
  FUZZ_CHECK(CurrentContact == first);
  FUZZ_CHECK(ContactExists(first.IDNr));
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
