// A backup copies the data folder under the lock a read takes: while a second process is
// in the middle of its copies (stopped there by the backup's fault hook), both programs'
// reads go on, and only a writer is kept out.
#include "DataBackup.h"
#include "RecordChildProcess.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "ExchangeTestSupport.h"
#include "ExportUnit.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "TestMain.h"
#include "FakeServices.h"
#include "VarUnit.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QString ReadsRoot() { return TestHome() + "/reads-beside-backup/"; }
QString ReadsData() { return ReadsRoot() + "Daten/"; }
QString ReadsOut() { return ReadsRoot() + "Ausgabe/"; }
QString ReadsSaved() { return ReadsRoot() + "Sicherung/Marlevio_Backup/"; }

TTermData TodaysTerm(const QString& id, const QString& time)
{
  TTermData t;
  t.Termin_ID = id;
  t.Termin_Date = DateToStr(QDate::currentDate());
  t.Termin_Time = time;
  t.Period = 30;
  t.Contact = QStringLiteral("Kontakt %1").arg(id);
  t.Remind = true;
  t.Remind_Date = t.Termin_Date;
  t.Remind_Time = QStringLiteral("23:59");
  return t;
}

// Whether a writer could take the folder's lock file now: another open of it, as another
// program's would be, tried once.
bool AWriterGetsIn(const QString& folder)
{
  const int fd = ::open(QFile::encodeName(folder + "Marlevio.lck").constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return true;
  const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return got;
}

} // namespace

TEST(ReadsBesideBackup, EveryReadGoesOnWhileAnotherProcessCopiesTheFolderAndNoWriterGetsIn)
{
  TFakeServices fake;
  QDir(ReadsRoot()).removeRecursively();
  ASSERT_TRUE(FreshFolders(ReadsData(), ReadsOut()));
  StartPassword = QStringLiteral("geheim");
  WritePasswordHeader();
  SaveTermRecord(TodaysTerm("000001", "09:00"), "000001");
  SaveTermRecord(TodaysTerm("000002", "14:00"), "000002");
  TContactData c;
  c.IDNr = QStringLiteral("000001");
  c.LastName = QStringLiteral("Meier");
  SaveContactRecord(c, c.IDNr);
  const QByteArray terms = [] {
    QFile f(TermFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();

  const QDate today = QDate::currentDate();
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  const struct {
    const char* read;
    std::function<QString()> answer; // what the read gave, as text
    QString expected;
  } rows[] = {
      {"the start's password header",
       [] {
         StartPassword.clear();
         ReadPasswordHeader();
         return StartPassword;
       },
       "geheim"},
      // The start's looks for damaged tails and missing files: nothing to mend, so nothing
      // that would need the folder alone.
      {"the start's looks at the data files",
       [] {
         const QStringList notices = SetAsideDamagedRecordFiles();
         CreateMissingDataFiles();
         return notices.join(QLatin1Char('|'));
       },
       ""},
      {"today's list", [&] { return QString::number(TodayTermItems(today).size()); }, "2"},
      {"the planner's week", [&] { return QString::number(TermsBetween(monday, monday.addDays(6)).size()); }, "2"},
      {"the month page", [&] { return QString::number(TermDaysOfMonth(today.year(), today.month()).size()); }, "1"},
      {"Chimewell's list", [&] { return QString::number(ReminderTermsOf(today).size()); }, "2"},
      {"Chimewell's look before it reads",
       [] { return TDataFolderLock::TryLockNow(TermFileName) ? QStringLiteral("frei") : QStringLiteral("belegt"); },
       "frei"},
      {"the contact list", [] { return QString::number(ContactListRows(QString()).size()); }, "1"},
      {"an export of the contacts",
       [] {
         ExportContactsToCsv(ReadsOut() + "k.csv");
         return QString::number(QFileInfo(ReadsOut() + "k.csv").size() > 0);
       },
       "1"},
  };

  // The backup of a second process, stopped in the middle of its copies with the data
  // folder locked as it copies it.
  TRecordChild backup({"backup", ReadsSaved(), "backup-copy#2"}, QStringLiteral(RECORD_CHILD));
  ASSERT_TRUE(backup.WaitFor("STOPPED")) << backup.Output().constData();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.read);
    try {
      EXPECT_EQ(row.answer(), row.expected);
    } catch (const Exception& e) {
      ADD_FAILURE() << "refused: " << e.Message().toStdString();
    }
  }
  EXPECT_FALSE(AWriterGetsIn(ReadsData())) << "a record could change under the copies";
  backup.Kill();
  QFile f(TermFileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), terms);
}
