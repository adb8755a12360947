/*
 * Checks the contact log, the task list and the user's own data, which are stored in records of
 * fixed size. Data passes through globals: a test fills CurrentMeet, CurrentTask or OwnData, a
 * save writes that buffer to disk, and a load fills it again. The round trips of log and own data
 * clear the buffer before loading, since a load that did nothing would otherwise pass. The file
 * names are globals too, and MeetFileName follows the contact last worked on.
 */
#include "CoreTestSupport.h"

#include "Errors.h"
#include "Win1252.h"

#include <QDir>

namespace {

class ContactLog : public TDataFolderTest {};
class TaskFile : public TDataFolderTest {};
class OwnDataFile : public TDataFolderTest {};

TMeetData Meet(const QString& date, const QString& time, const QString& note = "Notiz")
{
  return TMeetData{date, time, "Telefonat", "Eingang", "Anna", note};
}

// CurrentMeet is replaced even when SaveMeet then throws, as it does for a malformed contact
// number.
void StoreMeet(const QString& contact, const TMeetData& m)
{
  CurrentMeet = m;
  SaveMeet(contact);
}

TTaskData Task(const QString& id, const QString& priority, const QString& closed = "")
{
  return TTaskData{id, "Aufgabe " + id, priority, "50 %", "31.05.2016", closed};
}

} // namespace

TEST_F(ContactLog, FirstEntryCreatesTheFileAndDateWithTimeIsTheKey)
{
  StoreMeet("000012", Meet("14.03.2016", "09:30"));
  EXPECT_EQ(MeetFileName, DataDir + "000012.met");
  EXPECT_EQ(FileBytes(MeetFileName).size(), 221);

  // Another time on the same day makes a new entry. The next save repeats 09:30 and replaces that
  // entry, so three saves leave 2 * 221 = 442 bytes.
  StoreMeet("000012", Meet("14.03.2016", "10:00"));
  StoreMeet("000012", Meet("14.03.2016", "09:30", "geändert"));
  EXPECT_EQ(FileBytes(MeetFileName).size(), 2 * 221);
  const QList<QStringList> rows = MeetListRows("000012");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], (QStringList{"14.03.2016", "09:30", "Telefonat", "Eingang", "Anna", "geändert"}));

  // Only the two key fields are set, so LoadMeet has to fill the others from the file. DeleteMeet
  // below works from the same buffer.
  CurrentMeet = TMeetData();
  CurrentMeet.Date = "14.03.2016";
  CurrentMeet.Time = "10:00";
  ASSERT_TRUE(LoadMeet("000012"));
  EXPECT_EQ(CurrentMeet, Meet("14.03.2016", "10:00"));
  EXPECT_TRUE(DeleteMeet("000012"));
  EXPECT_EQ(MeetListRows("000012").size(), 1);
}

TEST_F(ContactLog, ContactWithoutLog)
{
  // A contact without a log is no error: the list is empty, and load and delete return false
  // without creating the file.
  EXPECT_TRUE(MeetListRows("000005").isEmpty());
  CurrentMeet = Meet("01.01.2016", "08:00");
  EXPECT_FALSE(LoadMeet("000005"));
  EXPECT_FALSE(DeleteMeet("000005"));
  EXPECT_FALSE(DeleteMeetFile("000005"));
  EXPECT_EQ(MeetFileName, DataDir + "000005.met"); // the last contact worked on
  EXPECT_FALSE(QFile::exists(MeetFileName));

  StoreMeet("000005", Meet("01.01.2016", "08:00"));
  EXPECT_TRUE(DeleteMeetFile("000005"));
  EXPECT_FALSE(QFile::exists(DataDir + "000005.met"));
}

TEST_F(ContactLog, IdThatIsNotSixDigitsNeverBecomesAFileName)
{
  StoreMeet("000001", Meet("01.01.2016", "08:00"));
  const QString before = MeetFileName;
  const QStringList entriesBefore = QDir(DataDir).entryList(QDir::Files);
  // The last id consists of six Arabic-Indic digits, which pass a Unicode digit test, so the check
  // has to accept 0 to 9 only.
  for (const QString& id : {QString("../../x"), QString("12345"), QString("1234567"), QString("00001a"),
                            QString("/etc/p"), QString(""), QString("٠٠٠٠٠١")}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_THROW(StoreMeet(id, Meet("01.01.2016", "08:00")), Exception);
    EXPECT_THROW(MeetListRows(id), Exception);
    EXPECT_THROW(DeleteMeetFile(id), Exception);
    EXPECT_EQ(MeetFileName, before);
  }
  EXPECT_EQ(QDir(DataDir).entryList(QDir::Files), entriesBefore);
}

TEST_F(TaskFile, RowsByPriorityAndClosedState)
{
  for (const TTaskData& t : {Task("000001", "Dringend"), Task("000002", "Normal"),
                             Task("000003", "Dringend", "01.04.2016"), Task("000004", "Dringend", "  ")}) {
    CurrentTask = t;
    SaveTask(t.TaskID);
  }
  // An empty priority means no filter, and the match minds case, so "dringend" finds nothing.
  struct { const char* priority; bool hideClosed; QStringList ids; } rows[] = {
      {"Dringend", true, {"000001"}}, // blanks count as closed
      {"", false, {"000001", "000002", "000003", "000004"}},
      {"Normal", false, {"000002"}},
      {"dringend", false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.priority);
    QStringList ids;
    for (const QStringList& r : TaskListRows(row.priority, row.hideClosed))
      ids.append(r[0]);
    EXPECT_EQ(ids, row.ids);
  }
  EXPECT_EQ(TaskListRows("Normal", false)[0],
            (QStringList{"000002", "Aufgabe 000002", "Normal#50 %", "31.05.2016", ""}));
  // The lowest free number is given out: 5 after 1 to 4, then 2 again once that task is deleted.
  EXPECT_EQ(NewTaskID(), "000005");
  EXPECT_TRUE(DeleteTask("000002"));
  EXPECT_EQ(NewTaskID(), "000002");
  EXPECT_EQ(FileBytes(TaskFileName).size(), 3 * 317);
  EXPECT_TRUE(LoadTask("000004"));
  EXPECT_EQ(CurrentTask, Task("000004", "Dringend", "  "));
}

TEST_F(OwnDataFile, RoundTripScramblesAllButTheFaxLogo)
{
  OwnData = TOwnData();
  OwnData.Firma = "Muster GmbH";
  OwnData.Name = "Erika Muster";
  OwnData.FaxLogo = "/home/erika/faxlogo.png";
  OwnData.Host = "smtp.example.org";
  OwnData.Password = "smtp-geheim";
  // The save scrambles what goes to disk; comparing with this copy shows that the buffer itself
  // stays readable.
  const TOwnData plain = OwnData;
  SaveOwnData();
  EXPECT_EQ(OwnData, plain);

  const QByteArray file = FileBytes(OwnDataFileName);
  EXPECT_EQ(file.size(), 1781);
  EXPECT_TRUE(file.contains("/home/erika/faxlogo.png"));
  for (const char* hidden : {"Muster GmbH", "Erika", "smtp.example.org", "smtp-geheim"})
    EXPECT_FALSE(file.contains(hidden)) << hidden;

  OwnData = TOwnData();
  EXPECT_TRUE(LoadOwnData());
  EXPECT_EQ(OwnData, plain);
}

TEST_F(OwnDataFile, WithoutFileTheFieldsEmptyButTheFaxLogoStays)
{
  OwnData.Firma = "alt";
  OwnData.FaxLogo = "/fax.png";
  EXPECT_FALSE(LoadOwnData());
  EXPECT_EQ(OwnData.Firma, QString());
  EXPECT_EQ(OwnData.FaxLogo, "/fax.png");
  EXPECT_FALSE(QFile::exists(OwnDataFileName));
}

TEST_F(OwnDataFile, ShortFileIsAReadError)
{
  // 1000 bytes fall short of the 1781 of a full file. The failed load must leave the buffer as it
  // was, so Firma keeps its value.
  WriteBytes(OwnDataFileName, QByteArray(1000, '\0'));
  OwnData.Firma = "bleibt";
  EXPECT_THROW(LoadOwnData(), EReadError);
  EXPECT_EQ(OwnData.Firma, "bleibt");
}

TEST_F(OwnDataFile, FailedSaveIsReportedAndLeavesTheBufferPlain)
{
  OwnData = TOwnData();
  OwnData.Firma = "Muster GmbH";
  const TOwnData plain = OwnData;
  // The folder "fehlt" does not exist, so the file cannot be created. The buffer must be plain
  // after a failure too, or later code would work on scrambled fields.
  OwnDataFileName = DataDir + "fehlt/Marlevio.adm";
  EXPECT_THROW(SaveOwnData(), Exception);
  EXPECT_EQ(OwnData, plain);
  EXPECT_FALSE(QFile::exists(OwnDataFileName));
}
