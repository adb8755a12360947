// The journal of changes over several files: what a killed process left is carried out by
// the next lock of the folder, and a journal that is none of ours changes nothing.
#include "CoreTestSupport.h"

#include "DataFolderLock.h"
#include "FolderJournal.h"

#include <QDir>
#include <QFileInfo>

namespace {

QStringList FolderFiles(const QString& folder)
{
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class FolderJournal : public TDataFolderTest {};

} // namespace

TEST_F(FolderJournal, ALeftJournalIsCarriedOutByTheNextLockAndOneNotOursChangesNothing)
{
  const QString other = TestHome() + "/Anderswo/";
  struct {
    const char* what;
    QByteArray journal;
    bool carried; // else the journal is dropped and the files stay
  } cases[] = {
      {"renames and a removal", "Marlevio-Journal 1\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\nEnde\n", true},
      {"one rename was done already",
       "Marlevio-Journal 1\nR Marlevio.gps.~mlvbbbbbbbb.tmp\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\nEnde\n",
       true},
      {"cut short", "Marlevio-Journal 1\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\n", false},
      {"a file that is no data file", "Marlevio-Journal 1\nD Notiz.txt\nEnde\n", false},
      {"a way out of the folder", "Marlevio-Journal 1\nD ../Anderswo/000007.met\nEnde\n", false},
      {"a temporary elsewhere without a link to it",
       "Marlevio-Journal 1\nR " + QFile::encodeName(other) + "Marlevio.tas.~mlvaaaaaaaa.tmp\nEnde\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    QDir(other).removeRecursively();
    QDir().mkpath(other);
    WriteBytes(TaskFileName, "alte Aufgaben");
    WriteBytes(DataDir + "Marlevio.tas.~mlvaaaaaaaa.tmp", "neue Aufgaben");
    WriteBytes(other + "Marlevio.tas.~mlvaaaaaaaa.tmp", "fremd");
    WriteBytes(DataDir + "000007.met", QByteArray(221, 'x'));
    WriteBytes(DataDir + "Notiz.txt", "bleibt");
    WriteBytes(JournalFileName(DataDir), c.journal);
    // A fresh lock of the folder, as any start or any record operation takes it.
    { TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Write); }
    EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
    EXPECT_EQ(FileBytes(TaskFileName), c.carried ? "neue Aufgaben" : "alte Aufgaben");
    EXPECT_EQ(QFileInfo::exists(DataDir + "000007.met"), !c.carried);
    EXPECT_EQ(FileBytes(DataDir + "Notiz.txt"), "bleibt");
    EXPECT_EQ(FileBytes(other + "Marlevio.tas.~mlvaaaaaaaa.tmp"), "fremd");
  }
}

TEST_F(FolderJournal, AContactFileLinkedElsewhereIsReplacedAtItsTargetAndTheLinkStays)
{
  const QString other = TestHome() + "/Verknuepft/";
  QDir(other).removeRecursively();
  QDir().mkpath(other);
  for (const QString id : {"000001", "000002"}) {
    TContactData c;
    c.IDNr = id;
    SaveContactRecord(c, id);
  }
  ASSERT_TRUE(QFile::rename(ContactFileName, other + "Marlevio.con"));
  ASSERT_TRUE(QFile::link(other + "Marlevio.con", ContactFileName));
  ASSERT_TRUE(DeleteContactWithData("000001"));
  EXPECT_TRUE(QFileInfo(ContactFileName).isSymLink());
  EXPECT_EQ(QFileInfo(other + "Marlevio.con").size(), PasswordHeaderSize + TContactData::Size);
  EXPECT_FALSE(ContactExists("000001"));
  EXPECT_TRUE(ContactExists("000002"));
  for (const QString& name : FolderFiles(DataDir) + FolderFiles(other))
    EXPECT_FALSE(IsReplacementName(name) || name == "Marlevio.jnl") << name.toStdString();
}
