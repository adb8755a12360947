// A data file with a second name (a hard link into another data folder: "ln", a copy made
// with "cp -al", a tool that merges equal files). A replacement renamed over one name
// would split the two silently, and a write in place would reach the other folder without
// its lock: both folders lost saves that had been reported as saved. Every write refuses
// such a file, naming it and why, and the start says so once.
#include "CoreTestSupport.h"

#include "Errors.h"
#include "FileSteps.h"
#include "FuncUnit.h"
#include "RecordFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SecondName : public TDataFolderTest {
protected:
  static QString Other() { return TestHome() + QStringLiteral("/Documents/Marlevio/Zweiter/"); }

  // What the writes of the table find: those of every writer, and the own data.
  static void Fill()
  {
    FillForEveryWriter();
    TOwnData own;
    own.Name = QStringLiteral("Alt");
    SaveOwnDataRecord(own);
  }

  static QMap<QString, QByteArray> Files(const QString& folder)
  {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
      if (name != QLatin1String("Marlevio.lck") && name != QLatin1String("Marlevio.redo"))
        files[name] = FileBytes(folder + name);
    return files;
  }
};

nlink_t Names(const QString& file)
{
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_nlink : 0;
}

} // namespace

TEST_F(SecondName, EveryWriteRefusesAHardLinkedDataFileAndWritesNothing)
{
  struct {
    const char* what;
    const char* file; // the data file the write changes, hard-linked into the other folder
    std::function<void()> write;
  } rows[] = {
      {"an appointment saved in place", "Marlevio.ter",
       [] {
         ASSERT_TRUE(LoadTerm("000003"));
         CurrentTerm.Contact = QStringLiteral("Geändert");
         SaveTerm("000003");
       }},
      {"an appointment appended", "Marlevio.ter", [] { StoreTerm(Term("000011")); }},
      {"the acknowledgement (one byte)", "Marlevio.ter", [] { ClearTermRemind("000002"); }},
      {"an appointment deleted", "Marlevio.ter", [] { DeleteTerm("000004"); }},
      {"a series appended", "Marlevio.ter", [] { AppendTerms({Term("000020"), Term("000021")}); }},
      {"an appointment replaced", "Marlevio.ter", [] { ReplaceTerm("000005", Term("000005", "20.03.2016")); }},
      {"a clean-up rewrite", "Marlevio.ter",
       [] { RewriteTerms([](TTermData& t) { return t.Termin_ID != QStringLiteral("000006"); }); }},
      {"a task saved", "Marlevio.tas",
       [] {
         CurrentTask = TTaskData();
         CurrentTask.TaskID = "000001";
         SaveTask("000001");
       }},
      {"a contact saved", "Marlevio.con",
       [] {
         TContactData c;
         c.IDNr = "000001";
         c.LastName = "Neu";
         SaveContactRecord(c, c.IDNr);
       }},
      {"the contacts file's header", "Marlevio.con",
       [] {
         SetStartPassword("geheim");
         WritePasswordHeader();
       }},
      {"a contact saved with its photo (a journal)", "Marlevio.pcs",
       [] {
         TContactData c;
         c.IDNr = "000001";
         c.LastName = "Neu";
         SaveContactWithPhoto(c, TPhotoChange{false, QStringLiteral("neu"), QImage(8, 8, QImage::Format_RGB32)});
       }},
      {"a photo stored", "Marlevio.pcs",
       [] {
         CurrentContact = TContactData();
         CurrentContact.IDNr = "000001";
         SavePhoto("000001", QImage(8, 8, QImage::Format_RGB32));
       }},
      {"a log entry added", "000001.met",
       [] {
         TMeetData meet;
         meet.Date = "14.03.2016";
         meet.Time = "12:00";
         AddMeet("000001", meet);
       }},
      {"a contact log removed", "000001.met", [] { DeleteMeetFile("000001"); }},
      {"an emptied contact log removed", "000002.met", [] { DeleteMeetFileIfEmpty("000002"); }},
      {"a contact deleted with its log", "000001.met", [] { DeleteContactWithData("000001"); }},
      {"the own data written whole", "Marlevio.adm",
       [] {
         TOwnData own;
         own.Name = QStringLiteral("Neu");
         SaveOwnDataRecord(own);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    Fill();
    QDir(Other()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Other()));
    const QString file = DataDir + QString::fromLatin1(row.file);
    const QString second = Other() + QString::fromLatin1(row.file);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
    const auto before = Files(DataDir);
    const QByteArray secondBefore = FileBytes(second);
    try {
      row.write();
      ADD_FAILURE() << "reported as saved";
    } catch (const EWriteError& e) {
      EXPECT_TRUE(
          e.Message().startsWith(QStringLiteral("Datei %1 kann nicht geschrieben werden. Sie hat 2 Namen").arg(file)))
          << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains("feste Verknüpfung")) << e.Message().toStdString();
    }
    EXPECT_EQ(Files(DataDir), before) << "nothing written, no temporary left";
    EXPECT_EQ(FileBytes(second), secondBefore);
    EXPECT_EQ(Names(file), nlink_t(2)) << "the two names are not split";
  }
}

// Read as it is, told once at the start; a file of one name (also a symbolic link into
// another folder) is no matter of this notice. Once the second name is gone, it is saved.
TEST_F(SecondName, TheStartNamesEveryHardLinkedDataFileAndReadsItAsItIs)
{
  Fill();
  QDir(Other()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(Other()));
  EXPECT_TRUE(SecondNameDataFilesNotice().isEmpty());
  for (const char* name : {"Marlevio.con", "000001.met"})
    ASSERT_EQ(::link(QFile::encodeName(DataDir + name).constData(), QFile::encodeName(Other() + name).constData()), 0);
  ASSERT_TRUE(QFile::rename(DataDir + "Marlevio.tas", Other() + "Aufgaben.dat"));
  ASSERT_TRUE(QFile::link(Other() + "Aufgaben.dat", DataDir + "Marlevio.tas"));

  const QString notice = SecondNameDataFilesNotice();
  EXPECT_TRUE(notice.contains(QStringLiteral("Datei %1 kann nicht geschrieben werden. Sie hat 2 Namen")
                                  .arg(ContactFileName)))
      << notice.toStdString();
  EXPECT_TRUE(notice.contains(QStringLiteral("Datei %1 kann nicht geschrieben werden. Sie hat 2 Namen")
                                  .arg(DataDir + "000001.met")))
      << notice.toStdString();
  EXPECT_FALSE(notice.contains("Marlevio.tas")) << notice.toStdString();
  EXPECT_FALSE(notice.contains("Marlevio.ter")) << notice.toStdString();
  const auto contact = FindContact("000001");
  ASSERT_TRUE(contact);
  EXPECT_EQ(contact->LastName, QStringLiteral("Alt"));
  EXPECT_TRUE(FindMeet("000001", "14.03.2016", "09:30").has_value());

  ASSERT_TRUE(QFile::remove(Other() + "Marlevio.con"));
  TContactData c = *contact;
  c.LastName = "Neu";
  EXPECT_NO_THROW(SaveContactRecord(c, c.IDNr));
  EXPECT_EQ(FindContact("000001")->LastName, QStringLiteral("Neu"));
}
