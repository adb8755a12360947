// What real disks leave in a data folder: data files that are links into a place that is
// away (a share, a second disk), a lock file that is a link, record files cut in their
// last record or inside the contacts file's header, and garbage in a contact record.
// Nothing is created or renamed in a link's place, nothing damaged is lost without a
// word: the damaged bytes are kept beside the file, named in the notice.
#include "CoreTestSupport.h"
#include "ScratchMount.h"

#include "DataBackup.h"
#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "RecordFields.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// Every entry of a folder: its kind and, for a regular file, its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
  std::map<QString, QByteArray> files;
  for (const QFileInfo& info :
       QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (info.isSymLink())
      files[info.fileName()] = "-> " + QFile::encodeName(info.symLinkTarget());
    else
      files[info.fileName()] = info.isFile() ? FileBytes(info.filePath()) : QByteArray("<Ordner>");
  }
  return files;
}

// The message a call threw; empty when it did not throw.
QString Thrown(const std::function<void()>& call)
{
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

QStringList RestFiles(const QString& of)
{
  return QDir(DataDir).entryList({QFileInfo(of).fileName() + ".rest-*"}, QDir::Files | QDir::Hidden);
}

TContactData NamedContact(const QString& id, const QString& lastName)
{
  TContactData c;
  c.IDNr = id;
  c.LastName = lastName;
  return c;
}

TTaskData OpenTask(const QString& id)
{
  TTaskData t;
  t.TaskID = id;
  t.Description = QStringLiteral("Angebot schreiben");
  return t;
}

TMeetData LogEntryAt(const QString& time)
{
  TMeetData m;
  m.Date = QStringLiteral("14.03.2016");
  m.Time = time;
  m.Note = QStringLiteral("Anruf");
  return m;
}

// The data files of a folder moved to a share that is not mounted now: each is a link to
// <share>/<name>, and the share is an empty folder (the mount point of a share that is
// away), so a write through a link would land there and a rename would replace the link.
class LinksIntoAShareThatIsAway : public TDataFolderTest {
protected:
  void SetUp() override
  {
    TDataFolderTest::SetUp();
    Share = TestHome() + QStringLiteral("/Freigabe/");
    QDir(Share).removeRecursively();
    QDir().mkpath(Share);
    StoreTerm(Term(QStringLiteral("000001")));
    SaveContactRecord(NamedContact(QStringLiteral("000001"), QStringLiteral("Meier")), QStringLiteral("000001"));
    CurrentTask = OpenTask(QStringLiteral("000001"));
    SaveTask(CurrentTask.TaskID);
    CurrentMeet = LogEntryAt(QStringLiteral("10:00"));
    SaveMeet(QStringLiteral("000001"));
    CurrentContact = NamedContact(QStringLiteral("000001"), QStringLiteral("Meier"));
    SavePhoto(QStringLiteral("000001"), QImage(8, 8, QImage::Format_RGB32));
    OwnData = TOwnData();
    OwnData.Firma = QStringLiteral("Eigen GmbH");
    SaveOwnData();
    for (const QString& name : Linked()) {
      ASSERT_TRUE(QFile::remove(name));
      ASSERT_TRUE(QFile::link(Share + QFileInfo(name).fileName(), name));
    }
    Before = Snapshot(DataDir);
  }

  static QStringList Linked()
  {
    return {TermFileName, ContactFileName, TaskFileName, PhotoFileName, OwnDataFileName,
            DataDir + QStringLiteral("000001.met")};
  }

  // Nothing in the folder changed (every link still leads to the share) and nothing
  // appeared on the empty mount point.
  void ExpectUntouched()
  {
    EXPECT_EQ(Snapshot(DataDir), Before);
    EXPECT_TRUE(QDir(Share).isEmpty()) << QDir(Share).entryList().join(' ').toStdString();
  }

  QString Share;
  std::map<QString, QByteArray> Before;
};

} // namespace

TEST_F(LinksIntoAShareThatIsAway, TheStartCreatesNothingInTheirPlaceAndNamesEachLinkAndItsTarget)
{
  EXPECT_EQ(Thrown([] { CreateMissingDataFiles(); }), QString());
  EXPECT_TRUE(SetAsideDamagedRecordFiles().isEmpty());
  ExpectUntouched();
  const QString notice = UnreachableDataFilesNotice();
  for (const QString& name : Linked())
    EXPECT_TRUE(notice.contains(QStringLiteral("Datei %1 kann nicht gelesen werden. Sie ist eine Verknüpfung, deren "
                                               "Ziel %2 nicht erreichbar ist.")
                                    .arg(name, Share + QFileInfo(name).fileName())))
        << notice.toStdString();
  // Whether to ask for a password cannot be known: the start ends with this reason.
  StartPassword = QStringLiteral("unverändert");
  EXPECT_TRUE(Thrown([] { ReadPasswordHeader(); }).contains("nicht erreichbar"));
  EXPECT_EQ(StartPassword, QStringLiteral("unverändert"));
}

namespace {

// Why a write or read through a link that leads nowhere is refused: the link's target is
// away; a contact log is never opened through a link at all, whether it leads anywhere or not.
bool SaysAwayOrNoLog(const QString& message, const QString& file)
{
  return message.contains("nicht erreichbar") ||
         (IsPerContactFileName(QFileInfo(file).fileName()) && message.contains("nie über eine Verknüpfung"));
}

} // namespace

TEST_F(LinksIntoAShareThatIsAway, EveryReadSaysTheFileCannotBeReachedInsteadOfShowingItEmpty)
{
  const auto id = QStringLiteral("000001");
  struct {
    const char* name;
    QString file;
    std::function<void()> read;
  } reads[] = {
      {"appointments", TermFileName, [] { ReadTerms(); }},
      {"contacts", ContactFileName, [] { ContactListRows(QString()); }},
      {"tasks", TaskFileName, [] { TaskListRows(QString(), false); }},
      {"contact log", DataDir + "000001.met", [&] { MeetListRows(id); }},
      {"one log entry", DataDir + "000001.met", [&] { FindMeet(id, "14.03.2016", "10:00"); }},
      {"own data", OwnDataFileName, [] { LoadOwnData(); }},
      {"photo numbers", PhotoFileName, [] { PhotoEntryIDs(); }},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.name);
    const QString message = Thrown(r.read);
    EXPECT_TRUE(message.contains(r.file) && SaysAwayOrNoLog(message, r.file)) << message.toStdString();
  }
  ExpectUntouched();
}

TEST_F(LinksIntoAShareThatIsAway, EverySaveKindRefusesNamingTheLinkAndChangesNothing)
{
  const auto id = QStringLiteral("000001");
  const QString log = DataDir + "000001.met";
  // A backup of whole files elsewhere; with a log of its own, or without one (the
  // restore would remove the data folder's log).
  const auto restore = [](std::array<bool, 4> kinds, bool withLog) {
    const QString saved = TestHome() + QStringLiteral("/Sicherung/");
    QDir(saved).removeRecursively();
    QDir().mkpath(saved);
    WriteBytes(saved + "Marlevio.ter", EncodeRecord(Term(QStringLiteral("000001"))));
    WriteBytes(saved + "Marlevio.con", QByteArray(PasswordHeaderSize, '\0'));
    WriteBytes(saved + "Marlevio.tas", QByteArray());
    WriteBytes(saved + "Marlevio.adm", QByteArray(TOwnData::Size, '\0'));
    if (withLog)
      WriteBytes(saved + "000001.met", QByteArray(TMeetData::Size, '\0'));
    TBackupChoice choice;
    choice.Kinds = kinds;
    if (const TBackupResult result = RestoreDataFiles(saved, DataDir, choice); !result.Ok)
      throw EWriteError(result.Message);
  };
  const QString restoreFailed = QStringLiteral("Fehler beim Wiederherstellen der Sicherungsdaten!\n\n");
  struct {
    const char* name;
    QString file;
    std::function<void()> write;
    QString head = {}; // before the refusal in the message; then it lists every file it refuses
  } writes[] = {
      {"appointment in place", TermFileName, [&] { StoreTerm(Term(id, "15.03.2016")); }},
      {"appointment appended", TermFileName, [] { StoreTerm(Term(QStringLiteral("000002"))); }},
      {"reminder acknowledged", TermFileName, [&] { ClearTermRemind(id); }},
      {"appointment replaced", TermFileName, [&] { ReplaceTerm(id, Term(id, "16.03.2016")); }},
      {"appointment deleted", TermFileName, [&] { DeleteTerm(id); }},
      {"series appended", TermFileName, [] { AppendTerms({Term(QStringLiteral("100000"))}); }},
      {"clean-up rewrite", TermFileName, [] { RewriteTerms([](TTermData&) { return false; }); }},
      {"password header", ContactFileName, [] { WritePasswordHeader(); }},
      {"contact", ContactFileName, [&] { SaveContactRecord(NamedContact(id, "Schulz"), id); }},
      {"task", TaskFileName, [&] { CurrentTask = OpenTask(id); SaveTask(id); }},
      {"photo", PhotoFileName, [&] { SavePhoto(id, QImage(8, 8, QImage::Format_RGB32)); }},
      {"photo deleted", PhotoFileName, [&] { DeletePhoto(id); }},
      {"own data (whole-file write)", OwnDataFileName, [] { SaveOwnData(); }},
      {"contact log entry", log, [&] { CurrentMeet = LogEntryAt("11:00"); SaveMeet(id); }},
      {"contact log entry added", log, [&] { AddMeet(id, LogEntryAt("12:00")); }},
      {"contact log removed", log, [&] { DeleteMeetFile(id); }},
      {"restore of every kind", TermFileName, [&] { restore({true, true, true, true}, true); }, restoreFailed},
      {"restore of a log", log, [&] { restore({false, true, false, false}, true); }, restoreFailed},
      {"restore removing a log", log, [&] { restore({false, true, false, false}, false); }, restoreFailed},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.name);
    const QString message = Thrown(w.write);
    const QString refusal = QStringLiteral("Datei %1 kann ").arg(w.file);
    EXPECT_TRUE((message.startsWith(w.head + refusal) || (!w.head.isEmpty() && message.startsWith(w.head) &&
                                                          message.contains(QLatin1Char('\n') + refusal))) &&
                SaysAwayOrNoLog(message, w.file))
        << message.toStdString();
    ExpectUntouched();
  }
}

TEST_F(LinksIntoAShareThatIsAway, AContactsFirstLogAndItsDeleteLeaveALogThatIsAwayAlone)
{
  // The contacts file itself is back; only the logs stay on the share.
  ASSERT_TRUE(QFile::remove(ContactFileName));
  CreateMissingDataFiles();
  SaveContactRecord(NamedContact(QStringLiteral("000001"), QStringLiteral("Meier")), QStringLiteral("000001"));
  SaveContactRecord(NamedContact(QStringLiteral("000002"), QStringLiteral("Neu")), QStringLiteral("000002"));
  ASSERT_TRUE(QFile::link(Share + "000002.met", DataDir + "000002.met"));
  Before = Snapshot(DataDir);
  EXPECT_TRUE(SaysAwayOrNoLog(Thrown([] { CurrentMeet = LogEntryAt("09:00"); SaveMeet(QStringLiteral("000002")); }),
                              DataDir + "000002.met"));
  EXPECT_TRUE(SaysAwayOrNoLog(Thrown([] { DeleteContactWithData(QStringLiteral("000001")); }), DataDir + "000001.met"));
  ExpectUntouched();
}

TEST_F(LinksIntoAShareThatIsAway, WhenTheShareIsBackEverythingIsReadAndSavedThereAgain)
{
  const QString away = TestHome() + QStringLiteral("/FreigabeInhalt/");
  QDir(away).removeRecursively();
  QDir().mkpath(away);
  // The user's files as the share holds them: written before the links were made.
  for (const QString& name : Linked())
    ASSERT_TRUE(QFile::link(away + QFileInfo(name).fileName(), Share + QFileInfo(name).fileName()));
  // Still away: the share's links lead to nothing yet.
  EXPECT_TRUE(Thrown([] { StoreTerm(Term(QStringLiteral("000002"))); }).contains("nicht erreichbar"));
  TTermData t = Term(QStringLiteral("000001"));
  WriteBytes(away + "Marlevio.ter", EncodeRecord(t));
  StoreTerm(Term(QStringLiteral("000002")));
  EXPECT_EQ(ReadTerms().size(), 2);
  EXPECT_EQ(FileBytes(away + "Marlevio.ter").size(), 2 * TTermData::Size);
  EXPECT_TRUE(QFileInfo(TermFileName).isSymLink());
}

// Something in the lock file's place that is no file: the notice names the lock file, not
// the data file asked for, and nothing else is locked in its stead.
TEST_F(TDataFolderTest, ALockFileThatIsNoFileIsNamedInTheNotice)
{
  const QString lockFile = TDataFolderLock::LockFileName(TermFileName);
  const QByteArray lock8 = QFile::encodeName(lockFile);
  const struct {
    const char* name;
    std::function<bool()> put;
    const char* reason;
  } cases[] = {
      {"a folder", [&] { return QDir().mkdir(lockFile); }, "Die Datei ist ein Ordner."},
      {"a named pipe", [&] { return ::mkfifo(lock8.constData(), 0666) == 0; },
       "Die Datei ist eine benannte Pipe, keine gewöhnliche Datei."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(lockFile);
    ASSERT_TRUE(c.put());
    const QString message = EFOpenError(lockFile, QString::fromUtf8(c.reason)).Message();
    EXPECT_EQ(Thrown([] { ReadTerms(); }), message);
    EXPECT_EQ(Thrown([] { StoreTerm(Term(QStringLiteral("000001"))); }), message);
    EXPECT_EQ(TDataFolderLock::TryLockNow(TermFileName).FileName, lockFile);
    QDir().rmdir(lockFile);
    QFile::remove(lockFile);
  }
  EXPECT_EQ(Thrown([] { ReadTerms(); }), QString());
}

// A link in the lock file's place: the lock never creates or locks a file where it leads.
TEST_F(TDataFolderTest, ALinkInTheLockFilesPlaceIsRefusedInGerman)
{
  const QString outside = TestHome() + QStringLiteral("/Fremd/");
  QDir(outside).removeRecursively();
  QDir().mkpath(outside);
  WriteBytes(outside + "vorhanden", "fremde Daten");
  const QString lockFile = TDataFolderLock::LockFileName(TermFileName);
  for (const QString target : {"vorhanden", "fehlt"}) {
    SCOPED_TRACE(target.toStdString());
    QFile::remove(lockFile);
    ASSERT_TRUE(QFile::link(outside + target, lockFile));
    const QString message = Thrown([] { ReadTerms(); });
    EXPECT_TRUE(message.contains(QStringLiteral("Die Sperrdatei %1 ist eine Verknüpfung.").arg(lockFile)))
        << message.toStdString();
    EXPECT_TRUE(Thrown([] { StoreTerm(Term(QStringLiteral("000001"))); }).contains("ist eine Verknüpfung"));
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"vorhanden"});
    EXPECT_EQ(FileBytes(outside + "vorhanden"), "fremde Daten");
    EXPECT_TRUE(QFileInfo(lockFile).isSymLink());
  }
  QFile::remove(lockFile);
  EXPECT_EQ(Thrown([] { ReadTerms(); }), QString());
}

namespace {

// One record file with two whole records and a last one cut after some of its bytes.
struct TCutFile {
  const char* name;
  std::function<QString()> file;
  qint64 header;
  qint64 size;
  const char* notice;
  std::function<void()> writeOverTail; // a save that would overwrite or drop the tail
  std::function<int()> records;        // what the readers see
};

const TCutFile CutFiles[] = {
    {"appointments", [] { return TermFileName; }, 0, TTermData::Size, "1 Termin konnte nicht gelesen werden.",
     [] { StoreTerm(Term(QStringLiteral("000009"))); }, [] { return int(ReadTerms().size()); }},
    {"contacts", [] { return ContactFileName; }, PasswordHeaderSize, TContactData::Size,
     "1 Kontakt konnte nicht gelesen werden.",
     [] { SaveContactRecord(NamedContact(QStringLiteral("000009"), QStringLiteral("Neu")), QStringLiteral("000009")); },
     [] { return int(ContactListRows(QString()).size()); }},
    {"tasks", [] { return TaskFileName; }, 0, TTaskData::Size, "1 Aufgabe konnte nicht gelesen werden.",
     [] { DeleteTask(QStringLiteral("000001")); SaveTask(QStringLiteral("000001")); },
     [] { return int(TaskListRows(QString(), false).size()); }},
    {"contact log", [] { return DataDir + QStringLiteral("000001.met"); }, 0, TMeetData::Size,
     "1 Eintrag der Kontaktdokumentation konnte nicht gelesen werden.",
     [] { AddMeet(QStringLiteral("000001"), LogEntryAt("18:00")); },
     [] { return int(MeetListRows(QStringLiteral("000001")).size()); }},
};

class CutRecordFiles : public TDataFolderTest {
protected:
  // Two whole records, then the first `cut` bytes of a third; answers the tail's bytes.
  QByteArray Cut(const TCutFile& f, qint64 cut)
  {
    StoreTerm(Term(QStringLiteral("000001")));
    StoreTerm(Term(QStringLiteral("000002")));
    SaveContactRecord(NamedContact(QStringLiteral("000001"), QStringLiteral("Meier")), QStringLiteral("000001"));
    SaveContactRecord(NamedContact(QStringLiteral("000002"), QStringLiteral("Schulz")), QStringLiteral("000002"));
    CurrentTask = OpenTask(QStringLiteral("000001"));
    SaveTask(CurrentTask.TaskID);
    CurrentTask = OpenTask(QStringLiteral("000002"));
    SaveTask(CurrentTask.TaskID);
    AddMeet(QStringLiteral("000001"), LogEntryAt("10:00"));
    AddMeet(QStringLiteral("000001"), LogEntryAt("11:00"));
    QByteArray bytes = FileBytes(f.file());
    EXPECT_EQ(bytes.size(), f.header + 2 * f.size);
    QByteArray third = bytes.mid(f.header, f.size);
    third[1] = '7'; // another key than the first record's
    const QByteArray tail = third.left(cut);
    WriteBytes(f.file(), bytes + tail);
    return tail;
  }
};

} // namespace

TEST_F(CutRecordFiles, TheStartTellsOfTheCutRecordAndKeepsItsBytesBesideTheFile)
{
  for (const TCutFile& f : CutFiles) {
    for (const qint64 cut : {qint64(1), f.size / 2, f.size - 1}) {
      SCOPED_TRACE(std::string(f.name) + " cut after " + std::to_string(cut));
      SetUp();
      const QByteArray tail = Cut(f, cut);
      const QByteArray whole = FileBytes(f.file()).left(f.header + 2 * f.size);
      const QStringList notices = SetAsideDamagedRecordFiles();
      ASSERT_EQ(notices.size(), 1) << notices.join('\n').toStdString();
      const QStringList rest = RestFiles(f.file());
      ASSERT_EQ(rest.size(), 1);
      EXPECT_TRUE(notices[0].startsWith(f.notice)) << notices[0].toStdString();
      EXPECT_TRUE(notices[0].contains(f.file()) && notices[0].contains(DataDir + rest[0])) << notices[0].toStdString();
      EXPECT_EQ(FileBytes(DataDir + rest[0]), tail);
      EXPECT_EQ(FileBytes(f.file()), whole);
      EXPECT_EQ(f.records(), 2);
      // Told once: the next start finds the file whole.
      EXPECT_TRUE(SetAsideDamagedRecordFiles().isEmpty());
      f.writeOverTail();
      EXPECT_EQ(FileBytes(DataDir + rest[0]), tail);
    }
  }
}

TEST_F(CutRecordFiles, ASaveThatWouldGoOverTheCutRecordKeepsItsBytesFirst)
{
  for (const TCutFile& f : CutFiles) {
    SCOPED_TRACE(f.name);
    SetUp();
    const QByteArray tail = Cut(f, f.size / 3);
    f.writeOverTail();
    const QStringList rest = RestFiles(f.file());
    ASSERT_EQ(rest.size(), 1);
    EXPECT_EQ(FileBytes(DataDir + rest[0]), tail);
    EXPECT_EQ((FileBytes(f.file()).size() - f.header) % f.size, 0);
  }
  // The rewrites of the appointment file, which leave a cut tail out.
  const std::function<void()> rewrites[] = {
      [] { DeleteTerm(QStringLiteral("000001")); },
      [] { AppendTerms({Term(QStringLiteral("100000"))}); },
      [] { ReplaceTerm(QStringLiteral("000001"), Term(QStringLiteral("000001"), "16.03.2016")); },
      [] { RewriteTerms([](TTermData& t) { t.Stamp = true; return true; }); },
  };
  for (const auto& rewrite : rewrites) {
    SetUp();
    const QByteArray tail = Cut(CutFiles[0], 100);
    rewrite();
    const QStringList rest = RestFiles(TermFileName);
    ASSERT_EQ(rest.size(), 1);
    EXPECT_EQ(FileBytes(DataDir + rest[0]), tail);
  }
}

namespace {

// A folder that cannot be written (a read-only medium), or one whose unfinished change
// waits (a link where the journal's temporary should be).
enum class TNoWrite { ReadOnlyMedium, WaitingJournal };

class UnwritableFolder : public ::testing::TestWithParam<TNoWrite> {
protected:
  void SetUp() override
  {
    const QString dir = TestHome() + QStringLiteral("/Beschaedigt/Daten");
    QDir(dir).removeRecursively();
    Medium = std::make_unique<TScratchMount>(dir, 1024 * 1024);
    SetDataFolder(dir);
    StartPassword.clear();
    CreateMissingDataFiles();
  }
  void TearDown() override
  {
    SetDataFolder(TestHome() + QStringLiteral("/Documents/Marlevio/Daten"));
    Medium.reset();
  }
  // After the damage is written: the folder turns unwritable.
  void Protect()
  {
    if (GetParam() == TNoWrite::ReadOnlyMedium) {
      if (!Medium->MakeUnwritable())
        GTEST_SKIP() << "root without a tmpfs writes into a read-only folder";
      return;
    }
    WriteBytes(DataDir + "Fremd", "fremd");
    ASSERT_TRUE(QFile::link(DataDir + "Fremd", DataDir + "Marlevio.tas.~mlvaaaaaaaa.tmp"));
    WriteBytes(DataDir + "Marlevio.jnl", "Marlevio-Journal 2\nArt Kontakt\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nEnde\n");
    { TDataFolderLock lock(TermFileName); }
    ASSERT_FALSE(UnfinishedChangeNotice(TermFileName).isEmpty());
  }
  std::unique_ptr<TScratchMount> Medium;
};

} // namespace

// The start's steps on the contacts file (set aside, the password header, the missing
// files): a cut or empty file where nothing can be written opens read-only, with the notice.
TEST_P(UnwritableFolder, ACutOrEmptyContactsFileOpensReadOnlyWithTheNotice)
{
  for (const qint64 size : {qint64(0), qint64(1), qint64(20)}) {
    SCOPED_TRACE(size);
    TearDown();
    SetUp();
    WriteBytes(ContactFileName, QByteArray(size, 'k'));
    Protect();
    if (IsSkipped())
      return;
    const auto before = Snapshot(DataDir);
    QStringList notices;
    EXPECT_EQ(Thrown([&] { notices = SetAsideDamagedRecordFiles(); }), QString());
    if (size == 0) {
      EXPECT_TRUE(notices.isEmpty());
    } else {
      ASSERT_EQ(notices.size(), 1);
      EXPECT_TRUE(notices[0].contains(QStringLiteral("Die Kontaktdatei %1 ist beschädigt: Sie ist %2 Bytes lang")
                                          .arg(ContactFileName)
                                          .arg(size)))
          << notices[0].toStdString();
      EXPECT_TRUE(notices[0].contains("kann jetzt nicht geschrieben werden")) << notices[0].toStdString();
    }
    StartPassword = QStringLiteral("x");
    EXPECT_EQ(Thrown([] { ReadPasswordHeader(); }), QString());
    EXPECT_TRUE(StartPassword.isEmpty());
    EXPECT_EQ(Thrown([] { CreateMissingDataFiles(); }), QString());
    EXPECT_EQ(Thrown([] { ContactListRows(QString()); }), QString());
    EXPECT_TRUE(ContactListRows(QString()).isEmpty());
    EXPECT_FALSE(Thrown([] { SaveContactRecord(NamedContact("000001", "Meier"), "000001"); }).isEmpty());
    EXPECT_EQ(Snapshot(DataDir), before);
  }
}

TEST_P(UnwritableFolder, ACutAppointmentFileIsToldAndLeftAsItIs)
{
  StoreTerm(Term(QStringLiteral("000001")));
  WriteBytes(TermFileName, FileBytes(TermFileName) + QByteArray(100, 'r'));
  Protect();
  if (IsSkipped())
    return;
  const auto before = Snapshot(DataDir);
  const QStringList notices = SetAsideDamagedRecordFiles();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].startsWith("1 Termin konnte nicht gelesen werden.")) << notices[0].toStdString();
  EXPECT_TRUE(notices[0].contains("kann jetzt nicht geschrieben werden")) << notices[0].toStdString();
  EXPECT_EQ(ReadTerms().size(), 1);
  EXPECT_EQ(Snapshot(DataDir), before);
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, UnwritableFolder,
                         ::testing::Values(TNoWrite::ReadOnlyMedium, TNoWrite::WaitingJournal),
                         [](const auto& info) {
                           return info.param == TNoWrite::ReadOnlyMedium ? std::string("ReadOnlyMedium")
                                                                         : std::string("WaitingJournal");
                         });

// Where the folder can be written the damaged file is set aside, kept and named, and a new
// header of the empty password takes its place: the start goes on.
TEST_F(TDataFolderTest, ACutContactsFileIsSetAsideAndANewHeaderWritten)
{
  for (const qint64 size : {qint64(1), qint64(20)}) {
    SCOPED_TRACE(size);
    SetUp();
    const QByteArray cut = QByteArray(size, 'k');
    WriteBytes(ContactFileName, cut);
    const QStringList notices = SetAsideDamagedRecordFiles();
    ASSERT_EQ(notices.size(), 1);
    const QStringList rest = RestFiles(ContactFileName);
    ASSERT_EQ(rest.size(), 1);
    EXPECT_TRUE(notices[0].contains(DataDir + rest[0])) << notices[0].toStdString();
    EXPECT_EQ(FileBytes(DataDir + rest[0]), cut);
    EXPECT_EQ(FileBytes(ContactFileName), QByteArray(PasswordHeaderSize, '\0'));
    ReadPasswordHeader();
    EXPECT_TRUE(StartPassword.isEmpty());
    SaveContactRecord(NamedContact("000001", "Meier"), "000001");
    EXPECT_EQ(ContactListRows(QString()).size(), 1);
  }
}

// Garbage in a contact record is left out of the list and counted, as appointments are.
TEST_F(TDataFolderTest, AContactRecordWhoseShapeShowsDamageIsCountedNotListed)
{
  struct {
    const char* name;
    int offset;
    QByteArray bytes;
  } damages[] = {
      {"last name's length past its capacity", 395, QByteArray(1, char(200))},
      {"category's length past its capacity", 8, QByteArray(1, char(61))},
      {"an ID that is no number", 0, QByteArray("\x06" "00A001", 7)},
      {"an empty ID", 0, QByteArray(1, '\0')},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    SetUp();
    SaveContactRecord(NamedContact("000001", "Meier"), "000001");
    SaveContactRecord(NamedContact("000002", "Schulz"), "000002");
    QByteArray bytes = FileBytes(ContactFileName);
    bytes.replace(PasswordHeaderSize + TContactData::Size + d.offset, d.bytes.size(), d.bytes);
    WriteBytes(ContactFileName, bytes);
    const QList<QStringList> rows = ContactListRows(QString());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], QStringLiteral("000001"));
    EXPECT_EQ(DamagedContactCount(), 1);
    EXPECT_EQ(DamagedContactsNotice(1), QStringLiteral("1 Kontakt konnte nicht gelesen werden."));
  }
  SetUp();
  SaveContactRecord(NamedContact("000001", "Meier"), "000001");
  ContactListRows(QString());
  EXPECT_EQ(DamagedContactCount(), 0);
}
