// The contact log's record steps: a new entry never overwrites another, a change writes
// over its own record, the file goes only while it holds no record.
#include "Errors.h"
#include "FuncUnit.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The path ends in a slash because File() appends the file name to it directly.
QString MeetData() { return TestHome() + "/Documents/Marlevio/Daten/"; }

TMeetData Meet(const QString& date, const QString& time, const QString& note)
{
  TMeetData m;
  m.Date = date;
  m.Time = time;
  m.Typ = "telefonisch";
  m.Way = "Eingang";
  m.User = "Benutzer";
  m.Note = note;
  return m;
}

// Each test starts with an empty data folder, so record counts and file sizes start from nothing.
// CurrentMeet is a global that SetUp does not reset, so a test that depends on it sets it first.
class MeetRecords : public ::testing::Test {
protected:
  void SetUp() override
  {
    QDir(MeetData()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(MeetData()));
    SetDataFolder(MeetData());
  }
  const QString id = "000012";
  // Has to match id, since the log's file is named after it.
  QString File() const { return MeetData() + "000012.met"; }
};

} // namespace

TEST_F(MeetRecords, ANewEntryIsRefusedWhenItsMinuteIsTaken)
{
  ASSERT_TRUE(AddMeet(id, Meet("03.04.2017", "14:05", "erste")));
  const QByteArray one = FileBytes(File());
  ASSERT_EQ(one.size(), 221);
  // Offsets of the record as the format has them: Date @0, Time @11, Note @120.
  EXPECT_EQ(one.mid(0, 11), QByteArray("\x0a" "03.04.2017"));
  EXPECT_EQ(one.mid(11, 6), QByteArray("\x05" "14:05"));
  EXPECT_EQ(one.mid(120, 6), QByteArray("\x05" "erste"));
  // Date and time together are the key; a different note does not make the entry a new one.
  EXPECT_FALSE(AddMeet(id, Meet("03.04.2017", "14:05", "zweite")));
  EXPECT_EQ(FileBytes(File()), one);
  EXPECT_TRUE(AddMeet(id, Meet("03.04.2017", "14:06", "zweite")));
  // Two records of 221 bytes.
  EXPECT_EQ(FileBytes(File()).size(), 442);
}

TEST_F(MeetRecords, AChangeWritesOverItsOwnRecordAndRefusesAnotherKey)
{
  ASSERT_TRUE(AddMeet(id, Meet("03.04.2017", "14:05", "a")));
  ASSERT_TRUE(AddMeet(id, Meet("03.04.2017", "15:00", "b")));
  EXPECT_EQ(ChangeMeet(id, "03.04.2017", "14:05", Meet("04.04.2017", "09:30", "a neu")), TMeetChange::Changed);
  const QList<QStringList> rows = MeetListRows(id);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], QStringList({"04.04.2017", "09:30", "telefonisch", "Eingang", "Benutzer", "a neu"})); // old place
  EXPECT_EQ(rows[1][5], "b");
  const QByteArray before = FileBytes(File());
  // 03.04.2017 15:00 is the key of record "b".
  EXPECT_EQ(ChangeMeet(id, "04.04.2017", "09:30", Meet("03.04.2017", "15:00", "x")), TMeetChange::KeyTaken);
  EXPECT_EQ(ChangeMeet(id, "01.01.2000", "00:00", Meet("05.05.2017", "10:00", "x")), TMeetChange::Gone);
  EXPECT_EQ(FileBytes(File()), before);
  // Keeping its own key must not count as KeyTaken.
  EXPECT_EQ(ChangeMeet(id, "04.04.2017", "09:30", Meet("04.04.2017", "09:30", "nur Text")), TMeetChange::Changed);
  EXPECT_EQ(MeetListRows(id)[0][5], "nur Text");
}

TEST_F(MeetRecords, TheFileGoesOnlyWhileItHoldsNoRecord)
{
  EXPECT_FALSE(DeleteMeetFileIfEmpty(id)); // no file
  ASSERT_TRUE(AddMeet(id, Meet("03.04.2017", "14:05", "a")));
  EXPECT_FALSE(DeleteMeetFileIfEmpty(id));
  EXPECT_TRUE(QFile::exists(File()));
  // DeleteMeet gets only the id and takes the record's key from CurrentMeet; the empty note here,
  // against the stored "a", does not matter.
  CurrentMeet = Meet("03.04.2017", "14:05", "");
  ASSERT_TRUE(DeleteMeet(id));
  // Deleting the last record leaves a file of zero bytes, which DeleteMeetFileIfEmpty then
  // removes.
  EXPECT_EQ(QFileInfo(File()).size(), 0);
  EXPECT_TRUE(DeleteMeetFileIfEmpty(id));
  EXPECT_FALSE(QFile::exists(File()));
  const auto found = FindMeet(id, "03.04.2017", "14:05");
  EXPECT_FALSE(found.has_value());
}

TEST_F(MeetRecords, FindMeetReadsIntoALocalValue)
{
  ASSERT_TRUE(AddMeet(id, Meet("03.04.2017", "14:05", "a")));
  // Values unlike the stored record, so that a lookup writing into the global would show.
  CurrentMeet = Meet("x", "y", "buffer");
  const auto found = FindMeet(id, "03.04.2017", "14:05");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Note, "a");
  EXPECT_EQ(CurrentMeet.Note, "buffer");
  EXPECT_THROW(AddMeet("../x", Meet("1", "2", "")), Exception);
}
