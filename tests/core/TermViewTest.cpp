// The process's view of the appointment file: lookups answer what a pass over the file
// answers, a change by another program is seen at the next use (also one that keeps the
// size within the same second), changes through the record layer need no reread, and
// records that do not read as appointments are counted and left out of every view.
#include "CoreTestSupport.h"

#include "Errors.h"
#include "FakeServices.h"
#include "GermanFormats.h"
#include "TermView.h"

#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <functional>

namespace {

class TermViewTest : public TDataFolderTest {
protected:
  // The file as written a while ago, so its stamp is settled (no write can share its
  // clock tick any more) and the view's first load is its only one.
  void Settle()
  {
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(TermFileName).constData(), old, 0), 0);
  }

  // What a plain pass over the file gives for a range, in file order.
  static QStringList IdsByScan(const QDate& first, const QDate& last)
  {
    QStringList ids;
    for (const TTermData& t : ReadTerms()) {
      QDate d;
      QTime time;
      if (TryStrToDate(t.Termin_Date, d) && TryStrToTime(t.Termin_Time, time) && t.Period >= 0 &&
          t.Period <= MaxTermPeriod && d >= first && d <= last)
        ids.append(t.Termin_ID);
    }
    return ids;
  }

  static QStringList IdsOf(const QList<TTermData>& terms)
  {
    QStringList ids;
    for (const TTermData& t : terms)
      ids.append(t.Termin_ID);
    return ids;
  }

  TFakeServices fake;
};

struct stat StatOf(const QString& name)
{
  struct stat st {};
  ::stat(QFile::encodeName(name).constData(), &st);
  return st;
}

// Writes bytes into the file in place from another process, as the reminder does, and
// gives the file a modification time in the same second as before: only the nanoseconds
// tell the change.
void PatchFromAnotherProcess(qint64 offset, const QByteArray& bytes)
{
  const char* script = R"(
import os, sys
path, offset, data = sys.argv[1], int(sys.argv[2]), bytes.fromhex(sys.argv[3])
st = os.stat(path)
with open(path, 'r+b') as f:
    f.seek(offset)
    f.write(data)
sec, ns = divmod(st.st_mtime_ns, 10**9)
os.utime(path, ns=(st.st_atime_ns, sec * 10**9 + (ns + 1) % 10**9))
)";
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromLatin1(script), TermFileName, QString::number(offset),
                QString::fromLatin1(bytes.toHex())});
  ASSERT_TRUE(python.waitForFinished(10000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

const QDate Day1(2016, 3, 14);
const QDate Day2(2016, 3, 15);

} // namespace

TEST_F(TermViewTest, LookupsAnswerWhatAPassOverTheFileAnswers)
{
  // Three months, several records a day, written out of date order.
  QList<TTermData> terms;
  for (int i = 0; i < 300; ++i) {
    TTermData t = Term(QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                       DateToStr(QDate(2016, 2, 1).addDays((i * 37) % 90)),
                       QStringLiteral("%1:15").arg(7 + i % 10, 2, 10, QLatin1Char('0')), 30);
    t.Stamp = i % 5 == 0;
    terms.append(t);
  }
  AppendTerms(terms);
  Settle();
  const qint64 loads = TermView().Loads();

  const struct {
    QDate First, Last;
  } ranges[] = {{Day1, Day1}, {QDate(2016, 3, 14), QDate(2016, 3, 20)}, {QDate(2016, 1, 1), QDate(2016, 12, 31)},
                {QDate(2016, 2, 1), QDate(2016, 2, 1)}, {QDate(2016, 5, 1), QDate(2016, 5, 31)}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(DateToStr(r.First).toStdString() + " .. " + DateToStr(r.Last).toStdString());
    EXPECT_EQ(IdsOf(TermsBetween(r.First, r.Last)), IdsByScan(r.First, r.Last));
  }
  for (int month = 1; month <= 5; ++month) {
    SCOPED_TRACE(month);
    QList<int> days;
    for (int d = 1; d <= QDate(2016, month, 1).daysInMonth(); ++d)
      if (!IdsByScan(QDate(2016, month, d), QDate(2016, month, d)).isEmpty())
        days.append(d);
    EXPECT_EQ(TermDaysOfMonth(2016, month), days);
  }
  // Today's list leaves the done ones out.
  QStringList open;
  for (const TTermData& t : ReadTerms())
    if (t.Termin_Date == DateToStr(Day1) && !t.Stamp)
      open.append(t.Termin_ID);
  QStringList listed;
  for (const QString& item : TodayTermItems(Day1))
    listed.append(item.left(6));
  EXPECT_EQ(listed, open);
  EXPECT_EQ(TermView().Loads(), loads + 1) << "one pass for all the lookups above";
}

TEST_F(TermViewTest, SeesAChangeByAnotherProcessOfTheSameSizeInTheSameSecond)
{
  StoreTerm(Term("000001", DateToStr(Day1)));
  StoreTerm(Term("000002", DateToStr(Day2)));
  Settle();
  EXPECT_EQ(IdsOf(TermsBetween(Day1, Day1)), QStringList{"000001"});
  const qint64 loads = TermView().Loads();
  const struct stat before = StatOf(TermFileName);

  // The other program moves the first appointment to the second day.
  PatchFromAnotherProcess(7, QByteArray(1, char(10)) + DateToStr(Day2).toLatin1());

  const struct stat after = StatOf(TermFileName);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_NE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_TRUE(TermsBetween(Day1, Day1).isEmpty());
  EXPECT_EQ(IdsOf(TermsBetween(Day2, Day2)), (QStringList{"000001", "000002"}));
  EXPECT_EQ(TermView().Loads(), loads + 1);
}

TEST_F(TermViewTest, ChangesOfThisProcessNeedNoReread)
{
  StoreTerm(Term("000001", DateToStr(Day1), "09:00"));
  StoreTerm(Term("000002", DateToStr(Day1), "11:00"));
  StoreTerm(Term("000003", DateToStr(Day2), "09:00"));
  Settle();
  ASSERT_EQ(TermsBetween(Day1, Day2).size(), 3);
  const qint64 loads = TermView().Loads();

  const struct {
    const char* Step;
    std::function<void()> Change;
  } steps[] = {
      {"new record appended", [] { StoreTerm(Term("000004", DateToStr(Day2), "13:00")); }},
      {"record changed in place", [] { StoreTerm(Term("000001", DateToStr(Day2), "08:00")); }},
      {"record replaced", [] { ReplaceTerm("000002", Term("000002", "16.03.2016", "10:00")); }},
      {"reminder cleared", [] {
         TTermData t = Term("000005", DateToStr(Day1), "15:00");
         t.Remind = true;
         StoreTerm(t);
         ClearTermRemind("000005");
       }},
      {"series appended",
       [] { AppendTerms({Term("100000", "17.03.2016"), Term("100001", "18.03.2016"), Term("100002", "19.03.2016")}); }},
      {"record deleted", [] { DeleteTerm("000003"); }},
      {"records deleted", [] { DeleteTerms({"100000", "100002"}); }},
      {"records rewritten", [] {
         RewriteTerms([](TTermData& t) {
           if (t.Termin_ID == "000004")
             t.Termin_Date = DateToStr(Day1);
           return t.Termin_ID != "100001";
         });
       }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Step);
    s.Change();
    EXPECT_EQ(IdsOf(TermsBetween(QDate(2016, 1, 1), QDate(2016, 12, 31))),
              IdsByScan(QDate(2016, 1, 1), QDate(2016, 12, 31)));
    EXPECT_EQ(IdsOf(TermsBetween(Day1, Day1)), IdsByScan(Day1, Day1));
    QList<int> march;
    for (int d = 1; d <= 31; ++d)
      if (!IdsByScan(QDate(2016, 3, d), QDate(2016, 3, d)).isEmpty())
        march.append(d);
    EXPECT_EQ(TermDaysOfMonth(2016, 3), march);
    QStringList reminded;
    for (const TTermData& t : TermsBetween(Day1, Day2))
      if (t.Remind)
        reminded.append(t.Termin_ID);
    EXPECT_TRUE(reminded.isEmpty());
    EXPECT_EQ(TermView().Loads(), loads);
  }
}

TEST_F(TermViewTest, AFailedWriteLeavesAViewThatReadsTheFileAgain)
{
  StoreTerm(Term("000001", DateToStr(Day1)));
  Settle();
  ASSERT_EQ(TermsBetween(Day1, Day1).size(), 1);
  const qint64 loads = TermView().Loads();
  // A series whose key is taken is refused before anything is written.
  EXPECT_THROW(AppendTerms({Term("000002", DateToStr(Day1)), Term("000001", DateToStr(Day2))}), Exception);
  EXPECT_EQ(IdsOf(TermsBetween(Day1, Day2)), QStringList{"000001"});
  EXPECT_LE(TermView().Loads(), loads + 1);
}

TEST_F(TermViewTest, RecordsThatDoNotReadAreCountedAndLeftOut)
{
  const struct {
    const char* Why;
    TTermData Record;
  } damaged[] = {
      {"no date", Term("000011", "31.02.2016")},
      {"no time", Term("000012", DateToStr(Day1), "25:61")},
      {"negative duration", Term("000013", DateToStr(Day1), "10:00", -1)},
      {"duration beyond a day", Term("000014", DateToStr(Day1), "10:00", MaxTermPeriod + 1)},
      {"largest duration", Term("000015", DateToStr(Day1), "10:00", INT_MAX)},
      {"smallest duration", Term("000016", DateToStr(Day1), "10:00", INT_MIN)},
  };
  StoreTerm(Term("000001", DateToStr(Day1), "10:00", 60));
  for (const auto& d : damaged)
    StoreTerm(d.Record);
  StoreTerm(Term("000002", DateToStr(Day1), "12:00", MaxTermPeriod - 12 * 60));

  EXPECT_EQ(DamagedTermCount(), int(std::size(damaged)));
  EXPECT_EQ(IdsOf(TermsBetween(Day1, Day1)), (QStringList{"000001", "000002"}));
  EXPECT_EQ(TodayTermItems(Day1).size(), 2);
  EXPECT_EQ(TermDaysOfMonth(2016, 3), QList<int>{14});
  EXPECT_EQ(CountExpiredTerms(QDateTime(Day2, QTime(0, 0))), 2);
  // The search through every record still finds them.
  EXPECT_EQ(ReadTerms().size(), 2 + int(std::size(damaged)));
  // The overlap check passes over them, the record's own one first.
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.Why);
    EXPECT_EQ(CheckTermConflict(d.Record.Termin_ID, DateToStr(Day1), "10:30", 10).left(16), "Datum: 14.03.201");
    EXPECT_EQ(CheckTermConflict(d.Record.Termin_ID, DateToStr(Day1), "11:00", 30), QString());
  }
}

TEST_F(TermViewTest, OverlapSumsHoldAnyStoredDuration)
{
  StoreTerm(Term("000001", DateToStr(Day1), "10:00", 60));
  // A new appointment of the largest duration from 09:00 covers the one at 10:00.
  EXPECT_FALSE(CheckTermConflict("000009", DateToStr(Day1), "09:00", INT_MAX).isEmpty());
  EXPECT_TRUE(CheckTermConflict("000009", DateToStr(Day1), "09:00", INT_MIN).isEmpty());
  EXPECT_TRUE(CheckTermConflict("000009", DateToStr(Day1), "09:00", 60).isEmpty());
  EXPECT_FALSE(CheckTermConflict("000009", DateToStr(Day1), "09:00", 61).isEmpty());
}

TEST_F(TermViewTest, FuzzFindingOfAnOverflowingDurationReadsAsDamaged)
{
  // Found by fuzzing: the first record's duration is 2,147,483,647 minutes, the second
  // record's date no date, and a tail of five bytes follows.
  QFile finding(QStringLiteral(MARLEVIO_SOURCE_DIR "/tests/core/data/appointment-period-overflow.ter"));
  ASSERT_TRUE(finding.open(QIODevice::ReadOnly));
  WriteBytes(TermFileName, finding.readAll());
  const QList<TTermData> terms = ReadTerms();
  ASSERT_EQ(terms.size(), 2);
  ASSERT_EQ(terms[0].Period, INT_MAX);
  EXPECT_EQ(CheckTermConflict("999999", terms[0].Termin_Date, terms[0].Termin_Time, terms[0].Period), QString());
  EXPECT_EQ(DamagedTermCount(), 2);
  EXPECT_TRUE(TodayTermItems(QDate(2026, 12, 15)).isEmpty());
  EXPECT_TRUE(TermDaysOfMonth(2026, 12).isEmpty());
  EXPECT_EQ(CountExpiredTerms(QDateTime(QDate(2027, 1, 1), QTime(0, 0))), 0);
}
