// The data folder's lock beyond the plain case: a folder that cannot be written is still
// read, and every write refuses in German without changing a byte; the replacement files
// a killed rewrite left behind go at the next start or rewrite, and nothing else goes.
#include "CoreTestSupport.h"
#include "RecordChildProcess.h"
#include "ScratchMount.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "RecordFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <map>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every file of the folder with its bytes: "nothing written" is this before and after.
std::map<QString, QByteArray> FolderSnapshot()
{
  std::map<QString, QByteArray> files;
  for (const QFileInfo& info : QDir(DataDir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    files[info.fileName()] = info.isFile() ? FileBytes(info.filePath()) : QByteArray("<kein Inhalt>");
  return files;
}

class WriteProtectedFolder : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString dir = TestHome() + QStringLiteral("/Schreibgeschuetzt/Daten");
    QDir(dir).removeRecursively();
    Medium = std::make_unique<TScratchMount>(dir, 1024 * 1024);
    SetDataFolder(dir);
    StartPassword.clear();
    CreateMissingDataFiles();
    StoreTerm(Term(QStringLiteral("000001"), QStringLiteral("14.03.2016")));
    StoreTerm(Term(QStringLiteral("000002"), QStringLiteral("14.03.2016"), QStringLiteral("11:00")));
    CurrentContact = TContactData();
    CurrentContact.IDNr = QStringLiteral("000001");
    CurrentContact.LastName = QStringLiteral("Meier");
    SaveContact(CurrentContact.IDNr);
    CurrentTask = TTaskData();
    CurrentTask.TaskID = QStringLiteral("000001");
    CurrentTask.Description = QStringLiteral("Angebot schreiben");
    SaveTask(CurrentTask.TaskID);
    CurrentMeet = TMeetData();
    CurrentMeet.Date = QStringLiteral("14.03.2016");
    CurrentMeet.Time = QStringLiteral("10:00");
    SaveMeet(QStringLiteral("000001"));
    CurrentContact.IDNr = QStringLiteral("000001");
    SavePhoto(CurrentContact.IDNr, QImage(8, 8, QImage::Format_RGB32));
    OwnData = TOwnData();
    OwnData.Firma = QStringLiteral("Eigen GmbH");
    SaveOwnData();
    BeforeProtection();
    // Root writes through chmod 555, so as root the folder becomes a read-only medium.
    if (Medium->Mounted())
      ASSERT_TRUE(Medium->MakeReadOnly());
    else
      ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
  }
  void TearDown() override
  {
    ::chmod(QFile::encodeName(DataDir).constData(), 0755);
    SetDataFolder(TestHome() + QStringLiteral("/Documents/Marlevio/Daten"));
    Medium.reset();
  }

  virtual void BeforeProtection() {}

  std::unique_ptr<TScratchMount> Medium;
};

// Killed in the middle of a contact delete, then the medium turned read-only.
class WriteProtectedFolderWithJournal : public WriteProtectedFolder {
protected:
  void BeforeProtection() override
  {
    WriteBytes(DataDir + "Marlevio.jnl", Journal);
    WriteBytes(DataDir + "Marlevio.pcs.~mlvaaaaaaaa.tmp", QByteArray());
  }
  const QByteArray Journal = "Marlevio-Journal 2\nArt Kontakt\nR Marlevio.pcs.~mlvaaaaaaaa.tmp\nD 000001.met\nEnde\n";
};

// Killed with a redo record on the disk and the appointment half overwritten, then the
// medium turned read-only.
class WriteProtectedFolderWithRedo : public WriteProtectedFolder {
protected:
  void BeforeProtection() override
  {
    const QByteArray before = FileBytes(TermFileName);
    SetRecordStepObserver([](const char* step) {
      if (QByteArray(step) == "in-place-redo-written")
        throw std::runtime_error("cut");
    });
    EXPECT_THROW(StoreTerm(Term(QStringLiteral("000002"), QStringLiteral("15.03.2016"))), std::runtime_error);
    SetRecordStepObserver({});
    QByteArray torn = before;
    torn.replace(TTermData::Size + 8, 10, "15.03.2016");
    WriteBytes(TermFileName, torn);
    Torn = torn;
  }
  QByteArray Torn;
};

} // namespace

TEST_F(WriteProtectedFolderWithRedo, OpensReadOnlyAndSaysTheSaveWaitsForWriteAccess)
{
  const auto before = FolderSnapshot();
  {
    TDataFolderLock lock(TermFileName);
    EXPECT_TRUE(lock.ReadOnly());
  }
  const QString notice = UnfinishedChangeNotice(TermFileName);
  EXPECT_TRUE(notice.contains("das Speichern eines Datensatzes in Marlevio.ter")) << notice.toStdString();
  EXPECT_TRUE(notice.contains("wartet auf Schreibzugriff")) << notice.toStdString();
  EXPECT_EQ(ReadTerms().size(), 2);
  EXPECT_THROW(StoreTerm(Term(QStringLiteral("000003"))), EWriteError);
  EXPECT_EQ(FolderSnapshot(), before);
  EXPECT_EQ(FileBytes(TermFileName), Torn);
}

TEST_F(WriteProtectedFolder, IsReadWithASharedLock)
{
  {
    TDataFolderLock lock(TermFileName);
    EXPECT_TRUE(lock.ReadOnly());
  }
  EXPECT_FALSE(IsFileUnavailable(TermFileName));
  EXPECT_EQ(ReadTerms().size(), 2);
  EXPECT_EQ(TodayTermItems(QDate(2016, 3, 14)).size(), 2);
  EXPECT_EQ(TermDaysOfMonth(2016, 3), QList<int>{14});
  EXPECT_EQ(ContactListRows(QString()).size(), 1);
  EXPECT_EQ(TaskListRows(QString(), false).size(), 1);
  EXPECT_EQ(MeetListRows(QStringLiteral("000001")).size(), 1);
  ReadPasswordHeader();
  EXPECT_TRUE(StartPassword.isEmpty());
  ASSERT_TRUE(LoadOwnData());
  EXPECT_EQ(OwnData.Firma, QStringLiteral("Eigen GmbH"));
  // The start creates nothing there and says nothing.
  EXPECT_NO_THROW(CreateMissingDataFiles());
}

TEST_F(WriteProtectedFolder, EveryWriteSaysSoInGermanAndChangesNothing)
{
  const auto id = QStringLiteral("000001");
  struct {
    const char* name;
    const QString* file;
    std::function<void()> run;
  } writes[] = {
      {"new appointment", &TermFileName, [] { StoreTerm(Term(QStringLiteral("000003"))); }},
      {"changed appointment", &TermFileName, [] { StoreTerm(Term(QStringLiteral("000001"), "15.03.2016")); }},
      {"delete appointment", &TermFileName, [&] { DeleteTerm(id); }},
      {"delete appointments", &TermFileName, [&] { DeleteTerms({id}); }},
      {"replace appointment", &TermFileName, [&] { ReplaceTerm(id, Term(id, "16.03.2016")); }},
      {"series", &TermFileName, [] { AppendTerms({Term(QStringLiteral("100000"))}); }},
      {"clean-up", &TermFileName, [] { RewriteTerms([](TTermData&) { return false; }); }},
      {"reminder acknowledged", &TermFileName, [&] { ClearTermRemind(id); }},
      {"password", &ContactFileName, [] { WritePasswordHeader(); }},
      {"contact", &ContactFileName, [&] { SaveContact(id); }},
      {"delete contact", &ContactFileName, [&] { DeleteContact(id); }},
      {"photo", &PhotoFileName, [&] { SavePhoto(id, QImage(8, 8, QImage::Format_RGB32)); }},
      {"delete photo", &PhotoFileName, [&] { DeletePhoto(id); }},
      {"contact log entry", &MeetFileName, [&] { SaveMeet(id); }},
      {"delete contact log entry", &MeetFileName, [&] { DeleteMeet(id); }},
      {"delete contact log", &MeetFileName, [&] { DeleteMeetFile(id); }},
      {"task", &TaskFileName, [&] { SaveTask(id); }},
      {"delete task", &TaskFileName, [&] { DeleteTask(id); }},
      {"own data", &OwnDataFileName, [] { SaveOwnData(); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.name);
    const auto before = FolderSnapshot();
    QString message;
    try {
      w.run();
    } catch (const Exception& e) {
      message = e.Message();
    }
    const QString file = *w.file == MeetFileName ? DataDir + QStringLiteral("000001.met") : *w.file;
    EXPECT_EQ(message, QStringLiteral("Datei %1 kann nicht geschrieben werden. Der Datenordner ist "
                                      "schreibgeschützt: Änderungen können nicht gespeichert werden.")
                           .arg(file));
    EXPECT_EQ(FolderSnapshot(), before);
  }
}

namespace {

class LeftoverReplacements : public TDataFolderTest {
protected:
  QString Put(const QString& name, const QByteArray& bytes = QByteArray(160, 'R'))
  {
    const QString path = DataDir + name;
    WriteBytes(path, bytes);
    return path;
  }
};

// Names that only look like a replacement, and what is no regular file: they stay.
const char* const Strangers[] = {
    "Marlevio.ter.bak",
    "Marlevio.ter.~mlvABCDEFGH.tmp",
    "Marlevio.ter.~mlv0k3j2h1.tmp",
    "Marlevio.ter.~mlv0k3j2h1a9.tmp",
    "Marlevio.ter.~mlv0k3j2h1a.tmp.txt",
    "Notizen.txt",
};

} // namespace

TEST_F(LeftoverReplacements, AKilledRewriteLeavesOneAndTheNextStartRemovesIt)
{
  for (const char* id : {"000001", "000002", "000003"})
    StoreTerm(Term(QString::fromLatin1(id)));
  for (const char* name : Strangers)
    Put(QString::fromLatin1(name));
  const QString elsewhere = TestHome() + QStringLiteral("/Anderswo.dat");
  WriteBytes(elsewhere, "fremd");
  ASSERT_TRUE(QFile::link(elsewhere, DataDir + QStringLiteral("Marlevio.tas.~mlv00000000.tmp")));
  ASSERT_TRUE(QDir().mkdir(DataDir + QStringLiteral("Marlevio.pcs.~mlv11111111.tmp")));
  const QStringList strangers = QDir(DataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

  {
    TRecordChild killed({QStringLiteral("delete-term"), QStringLiteral("000002"), QStringLiteral("rewrite-before-commit")});
    ASSERT_TRUE(killed.WaitFor("STOPPED")) << killed.Output().constData();
    killed.Kill();
  }
  // One of another data file, from a process killed earlier.
  Put(QStringLiteral("Marlevio.adm.~mlv00zz99aa.tmp"));
  QStringList left = QDir(DataDir).entryList(QDir::Files | QDir::NoDotAndDotDot);
  left.removeIf([&](const QString& n) { return strangers.contains(n); });
  ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
  for (const QString& n : left)
    EXPECT_TRUE(IsReplacementName(n)) << n.toStdString();

  // The next program's first look at the folder.
  TRecordChild next({QStringLiteral("hold"), QStringLiteral("1")});
  ASSERT_TRUE(next.Finish()) << next.Output().constData();
  EXPECT_EQ(QDir(DataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), strangers);
  EXPECT_EQ(FileBytes(elsewhere), "fremd");
  EXPECT_EQ(ReadTerms().size(), 3);
}

TEST_F(LeftoverReplacements, ARewriteRemovesThoseOfItsOwnFile)
{
  StoreTerm(Term(QStringLiteral("000001")));
  StoreTerm(Term(QStringLiteral("000002")));
  const QString ownLeft = Put(QStringLiteral("Marlevio.ter.~mlv0abc1234.tmp"));
  const QString otherLeft = Put(QStringLiteral("Marlevio.tas.~mlv0abc1234.tmp"));
  for (const char* name : Strangers)
    Put(QString::fromLatin1(name));
  EXPECT_TRUE(DeleteTerm(QStringLiteral("000001")));
  EXPECT_FALSE(QFile::exists(ownLeft));
  EXPECT_TRUE(QFile::exists(otherLeft)) << "another file's leftover waits for the next start";
  for (const char* name : Strangers)
    EXPECT_TRUE(QFile::exists(DataDir + QString::fromLatin1(name))) << name;
  EXPECT_EQ(ReadTerms().size(), 1);
}

TEST_F(WriteProtectedFolderWithJournal, OpensReadOnlyAndSaysTheChangeWaitsForWriteAccess)
{
  const auto before = FolderSnapshot();
  {
    TDataFolderLock lock(TermFileName);
    EXPECT_TRUE(lock.ReadOnly());
  }
  const QString notice = UnfinishedChangeNotice(TermFileName);
  EXPECT_TRUE(notice.contains("das Löschen eines Kontakts")) << notice.toStdString();
  EXPECT_TRUE(notice.contains("wartet auf Schreibzugriff")) << notice.toStdString();
  EXPECT_EQ(ReadTerms().size(), 2);
  EXPECT_THROW(StoreTerm(Term(QStringLiteral("000003"))), EWriteError);
  EXPECT_EQ(FolderSnapshot(), before);
}

namespace {

class DataFolderLockFaults : public TDataFolderTest {
protected:
  void TearDown() override { SetFileFaultHook({}); }
};

} // namespace

// Whatever throws while a fresh lock rolls the folder forward, the lock goes with it: a
// descriptor left behind would hold the folder against every later lock.
TEST_F(DataFolderLockFaults, ARollForwardThatThrowsLeavesTheFolderFree)
{
  WriteBytes(JournalFileName(DataDir), "Marlevio-Journal 3\nEnde\n");
  const QByteArray journal = QFile::encodeName(JournalFileName(DataDir));
  SetFileFaultHook([&](const char* call, const QByteArray& path) -> int {
    if (QByteArray(call) == "read" && path == journal)
      throw std::runtime_error("out of memory");
    return 0;
  });
  EXPECT_THROW(TDataFolderLock lock(TermFileName), std::runtime_error);
  SetFileFaultHook({});
  EXPECT_EQ(TDataFolderLock::TryLockNow(TermFileName).State, TDataFolderLock::TTry::TState::Free);
  TRecordChild other({"hold", "1"});
  EXPECT_TRUE(other.WaitFor("LOCKED")) << other.Output().constData();
}

// A contact log removed is removed on the disk when the call returns: the folder's
// entries are flushed, and a flush that fails fails the call.
TEST_F(DataFolderLockFaults, ARemovedContactLogIsGoneOnTheDiskWhenTheCallReturns)
{
  const QString id = QStringLiteral("000001");
  const QByteArray folder = QFile::encodeName(QFileInfo(DataDir + "x").absolutePath());
  struct {
    const char* what;
    QByteArray log; // what the log holds
    std::function<bool()> remove;
  } cases[] = {
      {"the log of a deleted contact", QByteArray(221, 'm'), [&] { return DeleteMeetFile(id); }},
      {"a log emptied of its last entry", QByteArray(), [&] { return DeleteMeetFileIfEmpty(id); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool flushFails : {false, true}) {
      SCOPED_TRACE(flushFails ? "the flush fails" : "the flush works");
      WriteBytes(DataDir + id + ".met", c.log);
      int flushes = 0;
      SetFileFaultHook([&](const char* call, const QByteArray& path) {
        if (QByteArray(call) != "fsync-folder" || path != folder)
          return 0;
        ++flushes;
        return flushFails ? EIO : 0;
      });
      if (flushFails)
        EXPECT_THROW(c.remove(), EWriteError);
      else
        EXPECT_TRUE(c.remove());
      SetFileFaultHook({});
      EXPECT_EQ(flushes, 1);
      EXPECT_FALSE(QFileInfo::exists(DataDir + id + ".met"));
    }
  }
}

namespace {

// Every file of folder (the lock file aside, which any lock may make lockable for all)
// with its bytes, owner and mode: a refused write changed none of them.
std::map<QString, QByteArray> OwnedSnapshot(const QString& folder)
{
  std::map<QString, QByteArray> files;
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (info.fileName() == QLatin1String("Marlevio.lck"))
      continue;
    struct stat st {};
    ::lstat(QFile::encodeName(info.filePath()).constData(), &st);
    files[info.fileName()] = FileBytes(info.filePath()) + " uid " + QByteArray::number(st.st_uid) + " mode " +
                             QByteArray::number(st.st_mode & 07777, 8);
  }
  return files;
}

// One of each data file, as a first session leaves them.
void FillFolderOfTwoUsers(const QString& folder)
{
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  SetDataFolder(folder);
  StartPassword.clear();
  CreateMissingDataFiles();
  StoreTerm(Term(QStringLiteral("000001")));
  CurrentContact = TContactData();
  CurrentContact.IDNr = QStringLiteral("000001");
  CurrentContact.LastName = QStringLiteral("Meier");
  SaveContact(CurrentContact.IDNr);
  SavePhoto(CurrentContact.IDNr, QImage(8, 8, QImage::Format_RGB32));
  CurrentMeet = TMeetData();
  CurrentMeet.Date = QStringLiteral("14.03.2016");
  CurrentMeet.Time = QStringLiteral("10:00");
  SaveMeet(QStringLiteral("000001"));
  OwnData = TOwnData();
  OwnData.Firma = QStringLiteral("Eigen GmbH");
  SaveOwnData();
}

} // namespace

// A data file this user may not write, in a folder the user may write: the save in place
// is refused by its open, and every whole-file rewrite and every removal refuses the same
// way instead of renaming a new file over it or removing it (which a read-only file, or
// another user's file in a shared folder, does not prevent). Root writes any file, so the writer is a second process
// running as an ordinary user; the file that user may write is saved, through the lock
// file the first user made.
TEST(FileTheUserMayNotWrite, EveryWriteRefusesAsTheSaveInPlaceDoesAndChangesNothing)
{
  const TSecondUser user = TSecondUser::Nobody();
  if (const std::string why = user.WhyNotHere(QStringLiteral(RECORD_CHILD)); !why.empty())
    GTEST_SKIP() << why;
  const TSharedScratch scratch;
  ASSERT_FALSE(scratch.Path().isEmpty());
  const QString folder = scratch.Path() + QStringLiteral("Daten/");
  const struct {
    const char* name;
    const char* op;
    const char* arg;
    const char* file;
  } writes[] = {
      {"appointment saved in place", "save-term", "000001", "Marlevio.ter"},
      {"appointment deleted", "delete-term", "000001", "Marlevio.ter"},
      {"appointment replaced", "replace-term", "000001", "Marlevio.ter"},
      {"series appended", "append-series", "3", "Marlevio.ter"},
      {"own data written whole", "save-own", "Andere GmbH", "Marlevio.adm"},
      {"photo deleted", "delete-photo", "000001", "Marlevio.pcs"},
      {"contact deleted with its photo and log", "delete-contact", "000001", "Marlevio.con"},
      {"contact deleted, its log the file", "delete-contact", "000001", "000001.met"},
      {"contact log removed", "delete-meet-file", "000001", "000001.met"},
  };
  const struct {
    const char* name;
    bool theirs; // the folder and its files belong to the second user
    mode_t mode; // of the file written
    bool saved;
  } files[] = {
      {"the user's own file, read-only", true, 0444, false},
      {"another user's file in a shared folder", false, 0644, false},
      {"another user's file the user may write", false, 0666, true},
  };
  for (const auto& f : files) {
    for (const auto& w : writes) {
      SCOPED_TRACE(std::string(f.name) + ", " + w.name);
      FillFolderOfTwoUsers(folder);
      const QString target = folder + QString::fromLatin1(w.file);
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), f.theirs ? 0755 : 0777), 0);
      for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        ASSERT_TRUE(!f.theirs || user.Owns(info.filePath()));
        const mode_t mode = info.filePath() == target ? f.mode : 0666;
        ASSERT_TRUE(info.fileName() == QLatin1String("Marlevio.lck") ||
                    ::chmod(QFile::encodeName(info.filePath()).constData(), mode) == 0);
      }
      ASSERT_TRUE(!f.theirs || user.Owns(folder));
      const auto before = OwnedSnapshot(folder);
      const QByteArray old = FileBytes(target);
      TRecordChild child({QString::fromLatin1(w.op), QString::fromLatin1(w.arg)}, QStringLiteral(RECORD_CHILD),
                         user.Become());
      const bool done = child.WaitFor("DONE");
      child.Finish();
      if (f.saved) {
        EXPECT_TRUE(done) << child.Output().constData();
        EXPECT_NE(FileBytes(target), old);
        continue;
      }
      EXPECT_FALSE(done);
      EXPECT_TRUE(child.Output().contains(
          QStringLiteral("ERROR Datei %1 kann nicht geschrieben werden. Zugriff verweigert.").arg(target).toUtf8()))
          << child.Output().constData();
      EXPECT_EQ(OwnedSnapshot(folder), before);
    }
  }
  SetDataFolder(TestHome() + QStringLiteral("/Documents/Marlevio/Daten"));
}

namespace {

class LinkedFileLockFile : public TDataFolderTest {};

} // namespace

// A data file linked into another folder is guarded by the lock file there. Where
// something that is no regular file stands in the lock file's place (a link, a folder, a
// FIFO), no program can take that lock: a save through the link must refuse, naming the
// lock file, as the data folder's own lock does, instead of writing unguarded beside
// another data folder's program writing the same file.
TEST_F(LinkedFileLockFile, SomethingElseInTheLockFilesPlaceRefusesTheSaveAndChangesNothing)
{
  const QString stick = TestHome() + QStringLiteral("/Stick/");
  const QString lockFile = stick + QStringLiteral("Marlevio.lck");
  const QString elsewhere = TestHome() + QStringLiteral("/Anderswo");
  const struct {
    const char* what;
    std::function<bool()> make;
  } places[] = {
      {"a link", [&] { return QFile::link(elsewhere, lockFile); }},
      {"a folder", [&] { return QDir().mkpath(lockFile); }},
      {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(lockFile).constData(), 0666) == 0; }},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.what);
    SetUp();
    QDir(stick).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(stick));
    WriteBytes(elsewhere, "fremd");
    ASSERT_TRUE(QFile::rename(TermFileName, stick + "termine.dat"));
    ASSERT_TRUE(QFile::link(stick + "termine.dat", TermFileName));
    ASSERT_TRUE(place.make());
    const QByteArray before = FileBytes(stick + "termine.dat");
    try {
      StoreTerm(Term("000001"));
      ADD_FAILURE() << "saved without the lock of the linked file's folder";
    } catch (const EFOpenError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(lockFile)))
          << e.Message().toStdString();
    }
    EXPECT_EQ(FileBytes(stick + "termine.dat"), before);
    EXPECT_EQ(FileBytes(elsewhere), QByteArray("fremd"));
    QFile::remove(lockFile);
    QDir(lockFile).removeRecursively();
    QFile::remove(elsewhere);
  }
}

namespace {

// The data folder's path spelled other ways than the program spells it. from: where a
// relative spelling starts (the current folder for a name, the link's folder for a link).
struct TFolderSpelling {
  const char* what;
  std::function<QString(const QString& from)> folder;
};

class FolderSpelledAnotherWay : public TDataFolderTest {
protected:
  void SetUp() override
  {
    TDataFolderTest::SetUp();
    StoreTerm(Term(QStringLiteral("000001")));
    QFile::remove(OwnLink);
    ASSERT_TRUE(QFile::link(QDir::cleanPath(DataDir), OwnLink));
    FormerFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(TestHome()));
  }
  void TearDown() override
  {
    SetFileFaultHook({});
    QDir::setCurrent(FormerFolder);
    QFile::remove(OwnLink);
  }

  static std::vector<TFolderSpelling> Spellings()
  {
    return {
        {"a trailing /.", [](const QString&) { return DataDir + QStringLiteral("."); }},
        {"x/../x", [](const QString&) { return DataDir + QStringLiteral("../Daten"); }},
        {"a link of the user's own to it", [](const QString&) { return TestHome() + QStringLiteral("/Verknüpft"); }},
        {"a relative path", [](const QString& from) { return QDir(from).relativeFilePath(QDir::cleanPath(DataDir)); }},
    };
  }
  // The appointment file by a spelling, from the current folder.
  static QString TermFileAs(const TFolderSpelling& spelling)
  {
    return spelling.folder(QDir::currentPath()) + QStringLiteral("/Marlevio.ter");
  }

  // This process's descriptors of the data folder's lock file: a second one would wait
  // for the first (flock belongs to the open file description) and then throw busy.
  static int LockFileDescriptors(const QString& folder = DataDir)
  {
    const QString lockFile = QFileInfo(folder + QStringLiteral("/Marlevio.lck")).canonicalFilePath();
    int n = 0;
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System))
      n += QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd) == lockFile;
    return n;
  }

  // A journal the lock cannot read back: the folder then waits with the notice.
  static QString LockWithAJournalWaiting(std::optional<TDataFolderLock>& lock)
  {
    WriteBytes(JournalFileName(DataDir), "Marlevio-Journal 3\nEnde\n");
    SetFileFaultHook([](const char* call, const QByteArray&) { return QByteArray(call) == "read" ? EIO : 0; });
    lock.emplace(TermFileName);
    SetFileFaultHook({});
    return UnfinishedChangeNotice(TermFileName);
  }

  const QString OwnLink = TestHome() + QStringLiteral("/Verknüpft");
  QString FormerFolder;
};

} // namespace

// An operation inside another one may name the data folder another way: it is the same
// folder, so it shares the lock that holds it, and takes no second descriptor whose flock
// would wait for this process's own lock and then report the folder busy.
TEST_F(FolderSpelledAnotherWay, ANestedLockSharesTheFirstAndTryLockNowFindsItHeld)
{
  for (const TFolderSpelling& spelling : Spellings()) {
    SCOPED_TRACE(spelling.what);
    const QString spelled = TermFileAs(spelling);
    TDataFolderLock outer(TermFileName, TDataFolderLock::TAccess::Write);
    ASSERT_EQ(LockFileDescriptors(), 1);
    try {
      TDataFolderLock nested(spelled, TDataFolderLock::TAccess::Write);
      EXPECT_FALSE(nested.ReadOnly());
      EXPECT_EQ(TRecordFile(spelled, {0, TTermData::Size}).ReadRecords().size(), TTermData::Size);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
    EXPECT_EQ(LockFileDescriptors(), 1);
    EXPECT_EQ(TDataFolderLock::TryLockNow(spelled).State, TDataFolderLock::TTry::TState::Free);
    EXPECT_EQ(LockFileDescriptors(), 1);
  }
  EXPECT_EQ(LockFileDescriptors(), 0);
}

// A change left waiting keeps the folder from being written, whatever name a writer uses
// for it, and the notice is the same for every name, also once the lock is gone.
TEST_F(FolderSpelledAnotherWay, AWaitingChangeRefusesWritesByEveryNameAndEveryNameGetsItsNotice)
{
  for (const TFolderSpelling& spelling : Spellings()) {
    SCOPED_TRACE(spelling.what);
    const QString spelled = TermFileAs(spelling);
    std::optional<TDataFolderLock> lock;
    const QString notice = LockWithAJournalWaiting(lock);
    ASSERT_FALSE(notice.isEmpty());
    try {
      TDataFolderLock nested(spelled, TDataFolderLock::TAccess::Write);
      ADD_FAILURE() << "a write began while a change waits";
    } catch (const EWriteError& e) {
      EXPECT_TRUE(e.Message().contains(notice)) << e.Message().toStdString();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
    try {
      TDataFolderLock::RequireWritable(spelled);
      ADD_FAILURE() << "a whole-file write under the lock would begin while a change waits";
    } catch (const EWriteError& e) {
      EXPECT_TRUE(e.Message().contains(notice)) << e.Message().toStdString();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
    EXPECT_EQ(UnfinishedChangeNotice(spelled), notice);
    lock.reset();
    EXPECT_EQ(UnfinishedChangeNotice(spelled), notice);
    QFile::remove(JournalFileName(DataDir));
    { TDataFolderLock next(TermFileName); }
    EXPECT_EQ(UnfinishedChangeNotice(spelled), QString());
  }
}

// What a killed run left goes at the first lock of the program's run; a later lock by
// another name is no new start.
TEST_F(FolderSpelledAnotherWay, TheFolderIsSweptOncePerProcessWhateverItsName)
{
  { TDataFolderLock first(TermFileName); }
  for (const TFolderSpelling& spelling : Spellings()) {
    SCOPED_TRACE(spelling.what);
    const QString left = DataDir + QStringLiteral("Marlevio.tas.~mlv0abc1234.tmp");
    WriteBytes(left, "halb");
    { TDataFolderLock again(TermFileAs(spelling)); }
    EXPECT_TRUE(QFile::exists(left));
  }
}

// A second data folder whose file links into the data folder this process holds, by any
// name of it: that folder's lock is this process's already, no second descriptor is
// opened there (it would wait for the first), and a try of the second folder finds it free.
TEST_F(FolderSpelledAnotherWay, ALinkedFileIntoTheHeldDataFolderIsCoveredByItsLock)
{
  const QString second = TestHome() + QStringLiteral("/Zweiter/");
  for (const TFolderSpelling& spelling : Spellings()) {
    SCOPED_TRACE(spelling.what);
    QDir(second).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(second));
    ASSERT_TRUE(QFile::link(spelling.folder(second) + QStringLiteral("/Marlevio.tas"), second + "Marlevio.tas"));
    ASSERT_TRUE(QFileInfo::exists(second + "Marlevio.tas"));
    TDataFolderLock outer(TermFileName, TDataFolderLock::TAccess::Write);
    EXPECT_EQ(TDataFolderLock::TryLockNow(second + "Marlevio.ter").State, TDataFolderLock::TTry::TState::Free);
    try {
      TDataFolderLock other(second + "Marlevio.ter", TDataFolderLock::TAccess::Write);
      EXPECT_EQ(LockFileDescriptors(), 1);
      EXPECT_FALSE(other.ReadOnly());
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
  }
  QDir(second).removeRecursively();
}

// The reverse: a name that only reads like the data folder once cleaned ("link/.." where
// the link leads elsewhere) is the folder it leads to, and that folder is what is locked,
// never the data folder whose text it resembles.
TEST_F(FolderSpelledAnotherWay, ANameThatOnlyReadsLikeTheDataFolderLocksTheFolderItLeadsTo)
{
  const QString elsewhere = TestHome() + QStringLiteral("/Anderswo/");
  QDir(elsewhere).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(elsewhere + "Innen"));
  ASSERT_TRUE(QFile::link(elsewhere + "Innen", DataDir + "Weg"));
  TDataFolderLock outer(TermFileName, TDataFolderLock::TAccess::Write);
  {
    TDataFolderLock there(DataDir + QStringLiteral("Weg/../Marlevio.ter"));
    const int fd = ::open(QFile::encodeName(elsewhere + "Marlevio.lck").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << "the folder the name leads to was not locked";
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
  }
  EXPECT_EQ(LockFileDescriptors(), 1);
  QFile::remove(DataDir + "Weg");
  QDir(elsewhere).removeRecursively();
}

// The start tells once of a data file whose link leads nowhere now; from then on its reads
// find nothing instead of failing at every list and view, by whatever name they come.
TEST_F(FolderSpelledAnotherWay, ALinkToldAtTheStartToLeadNowhereReadsAsEmptyByEveryName)
{
  ASSERT_TRUE(QFile::remove(TaskFileName));
  ASSERT_TRUE(QFile::link(TestHome() + QStringLiteral("/Weg/Marlevio.tas"), TaskFileName));
  MarkUnreachableLinksTold({TaskFileName});
  for (const TFolderSpelling& spelling : Spellings()) {
    SCOPED_TRACE(spelling.what);
    const QString spelled = spelling.folder(QDir::currentPath()) + QStringLiteral("/Marlevio.tas");
    EXPECT_TRUE(UnreachableLinkTold(spelled));
    try {
      EXPECT_TRUE(TRecordFile(spelled, {0, TTaskData::Size}).ReadRecords().isEmpty());
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
  }
  QFile::remove(TaskFileName);
}
