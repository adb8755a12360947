/*
 * Checks the functions that store, find, change and delete appointments in one file of 504-byte
 * records, down to single bytes. Most tests fill the file through StoreTerm and then look at it
 * from two sides: the raw bytes, which prove position and size, and the query functions, which
 * prove what a reader gets. Two globals are shared by all of it: TermFileName says which file is
 * used, and CurrentTerm is the buffer a successful LoadTerm fills. Refused or pointless changes
 * are tested by comparing the whole file before and after.
 */
#include "CoreTestSupport.h"

#include "Errors.h"
#include "FakeServices.h"

#include <QFileInfo>

namespace {

class TermFile : public TDataFolderTest {};

// Reads the file anew on every call, so a copy taken before a change stays a valid reference for
// comparison.
QByteArray TermBytes()
{
  return FileBytes(TermFileName);
}

// The key's text starts one byte into the record, after its length byte. Index 1 therefore reads
// the six bytes from 505 on.
QString IdAt(int index)
{
  return QString::fromLatin1(TermBytes().mid(index * 504 + 1, 6));
}

} // namespace

TEST_F(TermFile, SaveAppendsNewKeysAndOverwritesInPlace)
{
  StoreTerm(Term("000001"));
  StoreTerm(Term("000002"));
  EXPECT_EQ(TermBytes().size(), 2 * 504);

  // Same key, other date: the size must stay at 1008 bytes and the record must keep position 0.
  TTermData changed = Term("000001", "15.03.2016");
  StoreTerm(changed);
  EXPECT_EQ(TermBytes().size(), 2 * 504);
  EXPECT_EQ(IdAt(0), "000001");
  ASSERT_TRUE(LoadTerm("000001"));
  EXPECT_EQ(CurrentTerm, changed);
}

// Text fields have a fixed size, so a shorter text must be padded with zeros or the end of the
// longer one would stay in the file.
TEST_F(TermFile, OverwriteWithShorterTextLeavesNoOldBytes)
{
  TTermData t = Term("000001");
  t.Description = QString(255, 'x');
  StoreTerm(t);
  t.Description = "kurz";
  StoreTerm(t);
  // The description takes 256 bytes from offset 229: one length byte and up to 255 characters.
  // "kurz" uses 1 + 4 of them, which leaves 251 that must be zero.
  const QByteArray field = TermBytes().mid(229, 256);
  EXPECT_EQ(field[0], char(4));
  EXPECT_EQ(field.mid(5), QByteArray(251, '\0'));
}

TEST_F(TermFile, LoadTellsNotFoundAndKeepsTheBuffer)
{
  StoreTerm(Term("000001"));
  // A key that is not in the file marks the buffer, so any overwriting by the failed loads below
  // would show.
  CurrentTerm = Term("777777");
  EXPECT_FALSE(LoadTerm("000002"));
  EXPECT_FALSE(LoadTerm("1")); // keys compare as exact text
  EXPECT_EQ(CurrentTerm.Termin_ID, "777777");
}

TEST_F(TermFile, MissingFileIsTheGermanOpenFailure)
{
  QFile::remove(TermFileName);
  try {
    LoadTerm("000001");
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Datei ") + TermFileName +
                                       QStringLiteral(" kann nicht geöffnet werden.")));
  }
  // The failed load must not have created an empty file in passing.
  EXPECT_FALSE(QFile::exists(TermFileName));
}

TEST_F(TermFile, DeleteKeepsOrderAndLeavesTheBufferAlone)
{
  for (const char* id : {"000001", "000002", "000003"})
    StoreTerm(Term(id));
  CurrentTerm = Term("555555");
  EXPECT_TRUE(DeleteTerm("000002"));
  EXPECT_EQ(TermBytes().size(), 2 * 504);
  EXPECT_EQ(IdAt(0), "000001");
  EXPECT_EQ(IdAt(1), "000003");
  EXPECT_EQ(CurrentTerm.Termin_ID, "555555");

  // Deleting an unknown key must not write at all. Equal bytes alone would not prove that, since a
  // rewrite with the same content would only show in the modification time.
  const QByteArray before = TermBytes();
  const QDateTime stamp = QFileInfo(TermFileName).lastModified();
  EXPECT_FALSE(DeleteTerm("000009"));
  EXPECT_EQ(TermBytes(), before);
  EXPECT_EQ(QFileInfo(TermFileName).lastModified(), stamp);

  EXPECT_TRUE(DeleteTerm("000001"));
  EXPECT_TRUE(DeleteTerm("000003"));
  // Deleting the last record leaves an existing file of zero length.
  EXPECT_EQ(TermBytes().size(), 0);
}

TEST_F(TermFile, NewIdIsTheLowestFreeNumber)
{
  EXPECT_EQ(NewTermID(), "000001");
  for (const char* id : {"000001", "000002", "000004"})
    StoreTerm(Term(id));
  EXPECT_EQ(NewTermID(), "000003");
  // A deleted number is free again at once and is handed out before higher gaps.
  DeleteTerm("000001");
  EXPECT_EQ(NewTermID(), "000001");
  // Series numbers start at 100000 and skip what is taken.
  StoreTerm(Term("100001"));
  EXPECT_EQ(NewTermIDs(3, 100000), (QStringList{"100000", "100002", "100003"}));
}

TEST_F(TermFile, NewIdIsEmptyWhenEveryNumberIsTaken)
{
  // The records 000001 to 100000 are built in memory and written in one go, about 50 MB, instead
  // of 100000 separate stores.
  QByteArray all;
  all.reserve(100000 * 504);
  for (int i = 1; i <= 100000; ++i)
    all.append(EncodeRecord(Term(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')))));
  WriteBytes(TermFileName, all);
  EXPECT_EQ(NewTermID(), QString());
}

TEST_F(TermFile, DamagedTailIsNotARecordAndTheNextAppendRealigns)
{
  StoreTerm(Term("000001"));
  QByteArray bytes = TermBytes();
  // 504 + 100 bytes hold one whole record and a rest too short to be one. The next append must
  // start at 504, not 604, which gives 1008 bytes.
  bytes.append(QByteArray(100, 'z'));
  WriteBytes(TermFileName, bytes);

  QStringList ids;
  ASSERT_TRUE(GetTermIDs(&ids));
  EXPECT_EQ(ids, QStringList{"000001"});
  EXPECT_EQ(NewTermID(), "000002");
  StoreTerm(Term("000002"));
  EXPECT_EQ(TermBytes().size(), 2 * 504);
  EXPECT_EQ(ReadTerms().size(), 2);
}

TEST_F(TermFile, TodayItems)
{
  TFakeServices fake;
  // TodayTermItems is called without a date below, so the day comes from this clock. It matches
  // the default date of Term.
  fake.Clock.Set(QDate(2016, 3, 14), QTime(8, 0));
  // An item is key, date, time, minutes, contact, description and reminder, joined by "#", with
  // "-" for an empty part. A description of 25 characters stays whole, one of 26 is cut to 25 plus
  // "...", and a line break becomes one space.
  struct { TTermData term; QString item; } rows[] = {
      {[] { TTermData t = Term("000012"); t.Contact = "Meier, Hans, Berlin";
            t.Description = "Angebot besprechen"; t.Remind = true; t.Remind_Time = "09:15"; return t; }(),
       "000012#14.03.2016#09:30#60#Meier, Hans, Berlin#Angebot besprechen#14.03.2016 / 09:15 Uhr"},
      {[] { TTermData t = Term("000013"); t.Description = QString(25, 'a'); return t; }(),
       "000013#14.03.2016#09:30#60#-#" + QString(25, 'a') + "#-"},
      {[] { TTermData t = Term("000014"); t.Description = QString(26, 'b'); return t; }(),
       "000014#14.03.2016#09:30#60#-#" + QString(25, 'b') + "...#-"},
      {[] { TTermData t = Term("000015"); t.Description = "zwei\r\nZeilen"; return t; }(),
       "000015#14.03.2016#09:30#60#-#zwei Zeilen#-"},
      {[] { TTermData t = Term("000016"); t.Description = "\r\n"; return t; }(),
       "000016#14.03.2016#09:30#60#-# #-"}, // not "-": the note is there
      {[] { TTermData t = Term("000017"); t.Contact = "A#B"; return t; }(),
       "000017#14.03.2016#09:30#60#A#B#-#-"}, // fields are not escaped
  };
  for (const auto& row : rows)
    StoreTerm(row.term);
  // Neither of the next two may be listed: one is today but done, the other is open but tomorrow.
  TTermData done = Term("000020");
  done.Stamp = true;
  StoreTerm(done);
  StoreTerm(Term("000021", "15.03.2016"));

  const QStringList items = TodayTermItems();
  // Must be an ASSERT, because the loop uses the item index to read rows.
  ASSERT_EQ(items.size(), int(std::size(rows)));
  for (int i = 0; i < items.size(); ++i)
    EXPECT_EQ(items[i], rows[i].item);
}

TEST_F(TermFile, ConflictCheck)
{
  TTermData existing = Term("000001", "14.03.2016", "10:30", 60);
  existing.Contact = "Meier, Hans, Berlin";
  existing.Description = "Angebot\r\nbesprechen und noch viel mehr";
  StoreTerm(existing);
  StoreTerm(Term("000002", "14.03.2016", "13:00", 60));

  // Here the line break is dropped without a space, unlike in the list for today. The text is cut
  // after 25 characters: "Angebotbesprechen" is 17, " und noc" another 8.
  const QString report = QStringLiteral("Datum: 14.03.2016\nZeit: 10:30-11:30 Uhr\n"
                                        "Meier, Hans, Berlin\nAngebotbesprechen und noc...");
  // Spans include their start but not their end, so 09:30 + 60 ends at 10:30 and does not collide
  // with 10:30. The id names the record to pass over, so that an edited appointment does not
  // conflict with itself; it is empty for a new one.
  struct { const char* id; const char* time; int minutes; bool conflict; } rows[] = {
      {"", "10:00", 60, true},       // new end inside
      {"", "11:00", 30, true},       // new span inside
      {"", "09:00", 180, true},      // spans the existing one
      {"", "10:30", 60, true},       // identical spans overlap
      {"", "09:30", 60, false},      // ends when the existing one starts
      {"", "11:30", 30, false},      // starts when the existing one ends
      {"000001", "10:30", 60, false},// the appointment itself
      {"", "12:00", 60, false},      // touches 13:00
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.time) + " +" + std::to_string(row.minutes));
    const QString result = CheckTermConflict(row.id, "14.03.2016", row.time, row.minutes);
    EXPECT_EQ(result, row.conflict ? report : QString());
  }
  EXPECT_EQ(CheckTermConflict("", "15.03.2016", "10:30", 60), QString());
  // Without contact and description the report ends after the time, with no empty lines.
  EXPECT_EQ(CheckTermConflict("", "14.03.2016", "13:30", 10),
            QStringLiteral("Datum: 14.03.2016\nZeit: 13:00-14:00 Uhr"));
}

TEST_F(TermFile, CountExpired)
{
  StoreTerm(Term("000001", "13.03.2016", "23:00", 30));
  TTermData doneToday = Term("000002", "14.03.2016", "08:00", 60);
  doneToday.Stamp = true; // done marks do not matter
  StoreTerm(doneToday);
  StoreTerm(Term("000003", "14.03.2016", "09:00", 60)); // ends 10:00
  StoreTerm(Term("000004", "15.03.2016", "00:00", 10));
  // An appointment has expired only when its end lies before the given moment. 000003 ends at
  // exactly 10:00:00, so it is missing here and counted one second later.
  EXPECT_EQ(CountExpiredTerms(QDateTime(QDate(2016, 3, 14), QTime(10, 0))), 2);
  EXPECT_EQ(CountExpiredTerms(QDateTime(QDate(2016, 3, 14), QTime(10, 0, 1))), 3);
}

TEST_F(TermFile, DamagedDateIsLeftOutAndCountedInsteadOfEndingTheScan)
{
  StoreTerm(Term("000001", "kein Datum"));
  StoreTerm(Term("000002", "14.03.2016", "09:00"));
  // The readable record runs from 09:00 for the default 60 minutes and ends at exactly 10:00, so
  // it has not expired either.
  EXPECT_EQ(CountExpiredTerms(QDateTime(QDate(2016, 3, 14), QTime(10, 0))), 0);
  EXPECT_EQ(TodayTermItems(QDate(2016, 3, 14)).size(), 1);
  // Still 1 after two queries: the count is of damaged records, not of the times they were met.
  EXPECT_EQ(DamagedTermCount(), 1);
  EXPECT_EQ(DamagedTermsNotice(1), "1 Termin konnte nicht gelesen werden.");
  EXPECT_EQ(DamagedTermsNotice(3), "3 Termine konnten nicht gelesen werden.");
}

TEST_F(TermFile, LenientlyWrittenDateStillCounts)
{
  // Day, month and hour without leading zeros must be read like the padded form.
  StoreTerm(Term("000001", "4.3.2016", "9:05"));
  EXPECT_EQ(TodayTermItems(QDate(2016, 3, 4)).size(), 1);
  EXPECT_EQ(TermDaysOfMonth(2016, 3), QList<int>{4});
}

TEST_F(TermFile, MonthMarksAndRange)
{
  // Two records share 01.03., which must give a single mark. 15.03.2015 is the right month in the
  // wrong year.
  for (auto [id, date] : {std::pair{"000001", "01.03.2016"}, {"000002", "31.03.2016"},
                          {"000003", "01.04.2016"}, {"000004", "15.03.2015"}, {"000005", "01.03.2016"}})
    StoreTerm(Term(id, date));
  EXPECT_EQ(TermDaysOfMonth(2016, 3), (QList<int>{1, 31}));
  // Both ends of the range belong to it.
  const QList<TTermData> range = TermsBetween(QDate(2016, 3, 31), QDate(2016, 4, 1));
  ASSERT_EQ(range.size(), 2);
  EXPECT_EQ(range[0].Termin_ID, "000002");
  EXPECT_EQ(range[1].Termin_ID, "000003");
}

TEST_F(TermFile, ReplaceMovesTheRecordToTheEndOrWritesNothing)
{
  for (const char* id : {"000001", "000002"})
    StoreTerm(Term(id));
  TTermData moved = Term("000001", "20.03.2016");
  // Unlike StoreTerm, which overwrites in place, ReplaceTerm removes the old record and appends
  // the new one, so 000002 moves up to position 0.
  EXPECT_TRUE(ReplaceTerm("000001", moved));
  EXPECT_EQ(IdAt(0), "000002");
  EXPECT_EQ(IdAt(1), "000001");
  ASSERT_TRUE(LoadTerm("000001"));
  EXPECT_EQ(CurrentTerm.Termin_Date, "20.03.2016");

  const QByteArray before = TermBytes();
  // An unknown old key must not turn into a plain append.
  EXPECT_FALSE(ReplaceTerm("000009", Term("000009")));
  EXPECT_EQ(TermBytes(), before);
}

TEST_F(TermFile, SeriesIsAppendedWholeOrNotAtAll)
{
  StoreTerm(Term("000001"));
  AppendTerms({Term("000002"), Term("100000"), Term("100001")});
  EXPECT_EQ(ReadTerms().size(), 4);

  const QByteArray before = TermBytes();
  // The first key is free and only the second is taken, so writing record by record would leave
  // 100002 behind. The next call repeats a key within the series itself, which a check against the
  // file alone would miss.
  EXPECT_THROW(AppendTerms({Term("100002"), Term("000001")}), Exception);
  EXPECT_THROW(AppendTerms({Term("100003"), Term("100003")}), Exception);
  EXPECT_EQ(TermBytes(), before);
}

TEST_F(TermFile, DeleteSeveralAndRewriteThroughAFilter)
{
  for (const char* id : {"000001", "000002", "000003", "000004"})
    StoreTerm(Term(id, "14.03.2016"));
  // Unknown keys are skipped and not counted: three given, two deleted.
  EXPECT_EQ(DeleteTerms({"000002", "000004", "000009"}), 2);
  QStringList ids;
  GetTermIDs(&ids);
  EXPECT_EQ(ids, (QStringList{"000001", "000003"}));

  // The callback may change the record it gets, and its result decides whether the record is kept.
  // Changes to kept records reach the file.
  EXPECT_EQ(RewriteTerms([](TTermData& t) {
              t.Stamp = true;
              return t.Termin_ID != "000001";
            }),
            1);
  const QList<TTermData> left = ReadTerms();
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(left[0].Stamp);
}

TEST_F(TermFile, ClearRemindChangesOneByteOrNothing)
{
  TTermData t = Term("000001");
  t.Remind = true;
  StoreTerm(t);
  StoreTerm(Term("000002"));
  QByteArray expected = TermBytes();
  // Offset 486 is the reminder flag of the first record. Comparing the whole file shows that
  // nothing else changed, including the second record.
  expected[486] = 0;
  EXPECT_TRUE(ClearTermRemind("000001"));
  EXPECT_EQ(TermBytes(), expected);

  const QDateTime stamp = QFileInfo(TermFileName).lastModified();
  EXPECT_FALSE(ClearTermRemind("000003"));
  EXPECT_EQ(TermBytes(), expected);
  EXPECT_EQ(QFileInfo(TermFileName).lastModified(), stamp);
}

TEST_F(TermFile, SeekOnACallersStream)
{
  for (const char* id : {"000001", "000002"})
    StoreTerm(Term(id));
  QFile f(TermFileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(SeekTerm(f, "000002"));
  // A hit leaves the stream at the start of the record, 1 * 504, ready to read or overwrite it. A
  // miss leaves it at the end of the file.
  EXPECT_EQ(f.pos(), 504);
  EXPECT_FALSE(SeekTerm(f, "000003"));
  EXPECT_EQ(f.pos(), 1008);
}

TEST_F(TermFile, UnsetDataFolderNeverBecomesARelativePath)
{
  // Resolved up front, so the checks below look in the working directory, where a bare file name
  // would end up.
  const QString cwdFile = QDir::current().filePath("Marlevio.ter");
  TermFileName.clear();
  EXPECT_THROW(SaveTerm("000001"), EFOpenError);
  // A name without a folder must be refused like an empty one, and neither the data file nor the
  // .lck file may appear.
  TermFileName = "Marlevio.ter";
  EXPECT_THROW(NewTermID(), EFOpenError);
  EXPECT_FALSE(QFile::exists(cwdFile));
  EXPECT_FALSE(QFile::exists(QDir::current().filePath("Marlevio.lck")));
}
