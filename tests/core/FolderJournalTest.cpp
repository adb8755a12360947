// The journal of changes over several files: what a killed process left is carried out by
// the next lock of the folder, and a journal that is none of ours changes nothing.
#include "CoreTestSupport.h"
#include "RecordChildProcess.h"

#include "DataBackup.h"
#include "DataFolderLock.h"
#include "ErrorReasons.h"
#include "Errors.h"
#include "FolderJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

QStringList FolderFiles(const QString& folder)
{
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class FolderJournal : public TDataFolderTest {
protected:
  void TearDown() override
  {
    SetFileFaultHook({});
    SetRecordStepObserver({});
  }
  // Two empty contacts, 000001 and 000002.
  static void SaveTwoContacts()
  {
    for (const QString id : {"000001", "000002"}) {
      TContactData c;
      c.IDNr = id;
      SaveContactRecord(c, id);
    }
  }

  // The contacts file moved to target and reached through a link in its place.
  static bool LinkContactFileTo(const QString& target)
  {
    return QFile::rename(ContactFileName, target) && QFile::link(target, ContactFileName);
  }
};

// The German text a write refused with; empty when it was not refused.
QString WriteRefusal(const std::function<void()>& write)
{
  try {
    write();
  } catch (const EWriteError& e) {
    return e.Message().section(QStringLiteral("kann nicht geschrieben werden. "), 1);
  }
  return {};
}

} // namespace

TEST_F(FolderJournal, ALeftJournalIsCarriedOutByTheNextLockAndOneNotOursChangesNothing)
{
  const QString other = TestHome() + "/Anderswo/";
  const QByteArray data = QFile::encodeName(DataDir);
  enum TOutcome {
    Carried,  // the changes done, the journal gone
    Waits,    // ours but not to be carried out: it stays, nothing changes, writes refused
    SetAside, // none of ours: renamed aside, nothing changes
  };
  struct {
    const char* what;
    QByteArray journal;
    TOutcome outcome;
  } cases[] = {
      {"renames and a removal", "Marlevio-Journal 1\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\nEnde\n", Carried},
      {"one rename was done already",
       "Marlevio-Journal 1\nR Marlevio.gps.~mlvbbbbbbbb.tmp\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\nEnde\n",
       Carried},
      {"with the change's kind", "Marlevio-Journal 2\nArt Kontakt\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\nEnde\n",
       Carried},
      // A backup into "./Sich" wrote its temporaries so; it names the same files.
      {"the folder spelled unclean",
       "Marlevio-Journal 1\nR " + data + "./Marlevio.tas.~mlvaaaaaaaa.tmp\nD " + data + "/000007.met\nEnde\n", Carried},
      {"cut short", "Marlevio-Journal 1\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\n", SetAside},
      {"no head line", "R Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\nEnde\n", SetAside},
      {"a file that is no data file", "Marlevio-Journal 1\nD Notiz.txt\nEnde\n", Waits},
      {"a way out of the folder", "Marlevio-Journal 2\nD ../Anderswo/000007.met\nEnde\n", Waits},
      // Only a backup replaces the file a redo record names; elsewhere it may be that
      // file's one repair.
      {"the redo record removed by a change that is no backup",
       "Marlevio-Journal 2\nArt Kontakt\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\nD Marlevio.redo\nEnde\n", Waits},
      {"a temporary elsewhere without a link to it",
       "Marlevio-Journal 1\nR " + QFile::encodeName(other) + "Marlevio.tas.~mlvaaaaaaaa.tmp\nEnde\n", Waits},
      // Neither the temporary nor its file: the rename cannot be told done from lost.
      {"a rename neither done nor to be done",
       "Marlevio-Journal 1\nR Marlevio.pns.~mlvcccccccc.tmp\nD 000007.met\nEnde\n", Waits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    QDir(other).removeRecursively();
    QDir().mkpath(other);
    WriteBytes(TaskFileName, "alte Aufgaben");
    WriteBytes(DataDir + "Marlevio.gps", "Gruppen");
    WriteBytes(DataDir + "Marlevio.tas.~mlvaaaaaaaa.tmp", "neue Aufgaben");
    WriteBytes(other + "Marlevio.tas.~mlvaaaaaaaa.tmp", "fremd");
    WriteBytes(DataDir + "000007.met", QByteArray(221, 'x'));
    WriteBytes(DataDir + "Notiz.txt", "bleibt");
    WriteBytes(JournalFileName(DataDir), c.journal);
    // A fresh lock of the folder, as any start or any record operation takes it.
    { TDataFolderLock lock(TermFileName); }
    const bool carried = c.outcome == Carried;
    EXPECT_EQ(QFileInfo::exists(JournalFileName(DataDir)), c.outcome == Waits);
    if (c.outcome == Waits) {
      EXPECT_EQ(FileBytes(JournalFileName(DataDir)), c.journal);
    }
    const QStringList aside = FolderFiles(DataDir).filter("Marlevio.jnl.unbrauchbar-");
    ASSERT_EQ(aside.size(), c.outcome == SetAside ? 1 : 0);
    if (c.outcome == SetAside) {
      EXPECT_EQ(FileBytes(DataDir + aside[0]), c.journal);
    }
    EXPECT_EQ(FileBytes(TaskFileName), carried ? "neue Aufgaben" : "alte Aufgaben");
    EXPECT_EQ(QFileInfo::exists(DataDir + "000007.met"), !carried);
    EXPECT_EQ(FileBytes(DataDir + "Notiz.txt"), "bleibt");
    EXPECT_EQ(FileBytes(other + "Marlevio.tas.~mlvaaaaaaaa.tmp"), "fremd");
    // While one waits its temporaries stay, and nothing is written to the folder.
    const QString notice = UnfinishedChangeNotice(TermFileName);
    EXPECT_EQ(notice.isEmpty(), c.outcome != Waits) << notice.toStdString();
    if (c.outcome == Waits) {
      EXPECT_TRUE(QFileInfo::exists(DataDir + "Marlevio.tas.~mlvaaaaaaaa.tmp"));
      EXPECT_TRUE(notice.contains(DataDir)) << notice.toStdString();
      EXPECT_EQ(WriteRefusal([] { StoreTerm(Term("000009")); }), notice);
      EXPECT_EQ(ReadTerms().size(), 0) << "reading goes on";
    } else {
      EXPECT_NO_THROW(StoreTerm(Term("000009")));
    }
  }
}

TEST_F(FolderJournal, ALinkWhereATemporaryOrTheJournalShouldBeIsRefusedAndNothingOutsideChanges)
{
  const QString outside = TestHome() + "/Draussen/";
  struct {
    const char* what;
    QString link;     // made a link to the file outside
    QByteArray there; // the outside file's bytes
  } cases[] = {
      {"a temporary", DataDir + "Marlevio.tas.~mlvaaaaaaaa.tmp", "fremde Aufgaben"},
      {"the journal", JournalFileName(DataDir), "Marlevio-Journal 1\nD 000007.met\nEnde\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    QDir(outside).removeRecursively();
    QDir().mkpath(outside);
    WriteBytes(outside + "Datei", c.there);
    WriteBytes(TaskFileName, "alte Aufgaben");
    WriteBytes(DataDir + "000007.met", QByteArray(221, 'x'));
    if (!QFileInfo::exists(JournalFileName(DataDir)) && c.link != JournalFileName(DataDir))
      WriteBytes(JournalFileName(DataDir), "Marlevio-Journal 1\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nEnde\n");
    ASSERT_TRUE(QFile::link(outside + "Datei", c.link));
    { TDataFolderLock lock(TermFileName); }
    const QString notice = UnfinishedChangeNotice(TermFileName);
    EXPECT_TRUE(notice.contains(c.link)) << notice.toStdString();
    // In the words every file of the program's own is refused with.
    EXPECT_TRUE(notice.contains("Die Datei ist eine symbolische Verknüpfung, keine gewöhnliche Datei."))
        << notice.toStdString();
    EXPECT_TRUE(QFileInfo(c.link).isSymLink());
    EXPECT_FALSE(QFileInfo(TaskFileName).isSymLink());
    EXPECT_EQ(FileBytes(TaskFileName), "alte Aufgaben");
    EXPECT_TRUE(QFileInfo::exists(DataDir + "000007.met"));
    // The ordinary save that would have written through a link put in place.
    EXPECT_FALSE(WriteRefusal([] { CurrentTask = TTaskData(); CurrentTask.TaskID = "000001"; SaveTask("000001"); })
                     .isEmpty());
    EXPECT_EQ(FileBytes(outside + "Datei"), c.there);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"Datei"});
  }
}

TEST_F(FolderJournal, ARenameThatFailsStopsEveryWriteUntilItIsDoneAndNoSaveIsLost)
{
  for (const QString id : {"000001", "000002"}) {
    TContactData c;
    c.IDNr = id;
    c.LastName = "Alt " + id;
    SaveContactRecord(c, id);
  }
  for (const QString id : {"000001", "000002"})
    SavePhoto(id, QImage(8, 8, QImage::Format_RGB32));
  // The disk refuses the contacts file's rename, as a failing medium would.
  bool failing = true;
  SetFileFaultHook([&](const char* call, const QByteArray& path) {
    return failing && QByteArray(call) == "rename" && path.contains("Marlevio.con.~mlv") ? EIO : 0;
  });
  // The journal stands: the delete is no plain failure, and says that it will be finished.
  try {
    DeleteContactWithData("000001");
    ADD_FAILURE() << "the failed rename was taken for done";
  } catch (const EWriteError& e) {
    EXPECT_TRUE(e.Message().contains(SystemErrorText(EIO))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains("Die Änderung (das Löschen eines Kontakts) ist festgehalten: Marlevio führt sie "
                                     "beim nächsten Zugriff auf den Datenordner zu Ende"))
        << e.Message().toStdString();
  }
  ASSERT_TRUE(QFileInfo::exists(JournalFileName(DataDir)));

  TContactData changed;
  changed.IDNr = "000002";
  changed.LastName = "Neu";
  const QString refusal = WriteRefusal([&] { SaveContactRecord(changed, changed.IDNr); });
  EXPECT_TRUE(refusal.contains("das Löschen eines Kontakts")) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains("Marlevio.con")) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(SystemErrorText(EIO))) << refusal.toStdString();
  // Reading goes on, on the folder as it is.
  EXPECT_EQ(FindContact("000002")->LastName, "Alt 000002");

  failing = false;
  SetFileFaultHook({});
  { TDataFolderLock lock(ContactFileName); }
  EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
  EXPECT_TRUE(UnfinishedChangeNotice(ContactFileName).isEmpty());
  EXPECT_FALSE(ContactExists("000001"));
  EXPECT_EQ(FindContact("000002")->LastName, "Alt 000002");
  SaveContactRecord(changed, changed.IDNr);
  EXPECT_EQ(FindContact("000002")->LastName, "Neu");
}

TEST_F(FolderJournal, AJournalTheDiskFailsToReadWaitsAndIsNeverSetAside)
{
  SaveTwoContacts();
  SetFileFaultHook([](const char* call, const QByteArray& path) {
    return QByteArray(call) == "rename" && path.contains("Marlevio.con.~mlv") ? EIO : 0;
  });
  EXPECT_THROW(DeleteContactWithData("000001"), EWriteError);
  const QString journal = JournalFileName(DataDir);
  ASSERT_TRUE(QFileInfo::exists(journal));
  const QByteArray written = FileBytes(journal);

  // The next lock cannot read the journal back: it waits, whole, and nothing is written.
  SetFileFaultHook([](const char* call, const QByteArray&) { return QByteArray(call) == "read" ? EIO : 0; });
  { TDataFolderLock lock(ContactFileName); }
  SetFileFaultHook({});
  EXPECT_EQ(FileBytes(journal), written);
  EXPECT_EQ(FolderFiles(DataDir).filter("unbrauchbar"), QStringList());
  const QString notice = UnfinishedChangeNotice(ContactFileName);
  EXPECT_TRUE(notice.contains(SystemErrorText(EIO))) << notice.toStdString();

  { TDataFolderLock lock(ContactFileName); }
  EXPECT_FALSE(QFileInfo::exists(journal));
  EXPECT_FALSE(ContactExists("000001"));
  EXPECT_TRUE(ContactExists("000002"));
}

// A journal counts on its temporaries, and the data folder's journal, the commit, on the
// linked folder's journal: each is on the disk before what counts on it is renamed in. A
// file system that writes one folder's names in any order (FAT) could else bring back,
// after a power cut, a journal without what it counts on: the linked part carried out
// and the data folder's part waiting for ever.
TEST_F(FolderJournal, EachFoldersTemporariesAreOnTheDiskBeforeTheJournalCountingOnThem)
{
  const QString other = TestHome() + "/VerknuepftFlush/";
  const struct {
    const char* what;
    bool linkedFolder; // the folder where the linked contacts file lives, else the data folder
  } rows[] = {
      {"the linked file's folder", true},
      {"the data folder", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    QDir(other).removeRecursively();
    QDir().mkpath(other);
    SaveTwoContacts();
    // A photo for the contact: its removal is a temporary of the data folder's own.
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    CurrentContact.IDNr = "000001";
    SavePhoto("000001", photo);
    ASSERT_TRUE(LinkContactFileTo(other + "Kontakte.dat"));
    const QByteArray linkedFolder = QFile::encodeName(QFileInfo(other).canonicalFilePath());
    const QByteArray folder = row.linkedFolder ? linkedFolder : QFile::encodeName(QDir::cleanPath(DataDir));
    const QString linkedJournal = QFile::decodeName(linkedFolder) + "/Marlevio.jnl";
    // What happened, in order: "made" (a temporary written, under its name), "flushed"
    // (folder), "linked journal flushed", "journal" (folder's journal about to be renamed
    // in; "+linked": the linked folder's journal stands then).
    QStringList events;
    bool linkedWritten = false;
    bool journalWritten = false;
    SetFileFaultHook([&](const char* call, const QByteArray& path) {
      if (QByteArray(call) != "fsync-folder" || journalWritten)
        return 0;
      if (path == folder)
        events << QStringLiteral("flushed");
      if (path == linkedFolder && QFileInfo::exists(linkedJournal))
        events << QStringLiteral("linked journal flushed");
      return 0;
    });
    SetRecordStepObserver([&](const char* step) {
      const QByteArray s(step);
      if (s == "replacement-flushed")
        events << QStringLiteral("made");
      // The linked folder's journal is the first renamed in, the data folder's the next.
      if (s == "rewrite-before-commit" && !journalWritten && linkedWritten != row.linkedFolder)
        events << (QStringLiteral("journal") + (QFileInfo::exists(linkedJournal) ? "+linked" : ""));
      if (s == "journal-linked-written")
        linkedWritten = true;
      journalWritten = journalWritten || s == "journal-written";
    });
    ASSERT_TRUE(DeleteContactWithData("000001"));
    SetRecordStepObserver({});
    SetFileFaultHook({});
    EXPECT_TRUE(journalWritten);
    const qsizetype journal = std::max(events.indexOf(QStringLiteral("journal")),
                                       events.indexOf(QStringLiteral("journal+linked")));
    ASSERT_GE(journal, 0) << events.join(' ').toStdString();
    EXPECT_GE(events.lastIndexOf(QStringLiteral("made")), 0) << events.join(' ').toStdString();
    // Every temporary made, then the folder flushed, then its journal.
    EXPECT_LT(events.lastIndexOf(QStringLiteral("made")), events.lastIndexOf(QStringLiteral("flushed"), journal))
        << events.join(' ').toStdString();
    if (!row.linkedFolder) {
      EXPECT_EQ(events[journal], QStringLiteral("journal+linked")) << "the commit after the linked journal";
      EXPECT_GE(events.lastIndexOf(QStringLiteral("linked journal flushed"), journal), 0)
          << events.join(' ').toStdString();
    }
  }
}

TEST_F(FolderJournal, AFolderFlushThatFailsIsAnErrorAndTheJournalStays)
{
  TContactData c;
  c.IDNr = "000001";
  SaveContactRecord(c, c.IDNr);
  bool failing = true;
  SetFileFaultHook([&](const char* call, const QByteArray&) { return failing && QByteArray(call) == "fsync-folder" ? EIO : 0; });
  // A single rewrite: its rename may not be on the disk, so the save is no success.
  OwnData = TOwnData();
  OwnData.Firma = "Neu GmbH";
  try {
    SaveOwnData();
    ADD_FAILURE() << "a failed folder flush was taken for a save";
  } catch (const EWriteError& e) {
    EXPECT_TRUE(e.Message().contains(SystemErrorText(EIO))) << e.Message().toStdString();
  }
  // A step over several files: the journal stays for the next lock.
  failing = false;
  SetFileFaultHook([&](const char* call, const QByteArray& path) {
    return failing && QByteArray(call) == "fsync-folder" && !path.isEmpty() ? EIO : 0;
  });
  bool journalWritten = false;
  SetRecordStepObserver([&](const char* step) {
    if (QByteArray(step) == "journal-written") {
      journalWritten = true;
      failing = true;
    }
  });
  EXPECT_THROW(DeleteContactWithData("000001"), EWriteError);
  SetRecordStepObserver({});
  EXPECT_TRUE(journalWritten);
  EXPECT_TRUE(QFileInfo::exists(JournalFileName(DataDir)));
  failing = false;
  SetFileFaultHook({});
  { TDataFolderLock lock(ContactFileName); }
  EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
  EXPECT_FALSE(ContactExists("000001"));
}

TEST_F(FolderJournal, AContactFileLinkedElsewhereIsReplacedAtItsTargetAndTheLinkStays)
{
  const QString other = TestHome() + "/Verknuepft/";
  // The link's target may have a name of its own: the step names the file by its name in
  // the data folder.
  for (const QString target : {"Marlevio.con", "Kontakte.dat"}) {
    SCOPED_TRACE(target.toStdString());
    SetUp();
    QDir(other).removeRecursively();
    QDir().mkpath(other);
    SaveTwoContacts();
    ASSERT_TRUE(LinkContactFileTo(other + target));
    ASSERT_TRUE(DeleteContactWithData("000001"));
    EXPECT_TRUE(QFileInfo(ContactFileName).isSymLink());
    EXPECT_EQ(QFileInfo(other + target).size(), PasswordHeaderSize + TContactData::Size);
    EXPECT_FALSE(ContactExists("000001"));
    EXPECT_TRUE(ContactExists("000002"));
    for (const QString& name : FolderFiles(DataDir) + FolderFiles(other))
      EXPECT_FALSE(IsReplacementName(name) || name == "Marlevio.jnl") << name.toStdString();
  }
}

namespace {

// Thrown from the step observer: the process ends there, the files stay as they are.
struct TStopHere {};

} // namespace

TEST_F(FolderJournal, AJournalBackWithoutItsTemporariesIsNeverTakenForDone)
{
  const auto meet = [] {
    TMeetData m;
    m.Date = "14.03.2016";
    m.Time = "10:00";
    return m;
  };
  struct {
    const char* what;
    const char* stop;   // the step the delete ends at
    int renamesDone;    // the journal's renames carried out before it
    bool waits;         // the journal stays (else: gone, the folder old)
  } rows[] = {
      // A power cut took the temporaries' names but not the journal's.
      {"no rename done, every temporary lost", "journal-written", 0, false},
      {"the contacts file renamed, the photo store's temporary lost", "journal-renamed", 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    SaveTwoContacts();
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    // The photo store takes the current contact's number.
    for (const QString id : {"000001", "000002"}) {
      CurrentContact.IDNr = id;
      SavePhoto(id, photo);
    }
    ASSERT_TRUE(AddMeet("000001", meet()));
    const QByteArray contacts = FileBytes(ContactFileName);
    const QByteArray photos = FileBytes(PhotoFileName);
    SetRecordStepObserver([&](const char* step) {
      if (QByteArray(step) == row.stop)
        throw TStopHere();
    });
    EXPECT_THROW(DeleteContactWithData("000001"), TStopHere);
    SetRecordStepObserver({});
    ASSERT_TRUE(QFileInfo::exists(JournalFileName(DataDir)));
    ASSERT_TRUE(FileBytes(JournalFileName(DataDir)).contains("R Marlevio.pcs.~mlv")) << "the photo goes too";
    for (const QString& name : FolderFiles(DataDir))
      if (IsReplacementName(name)) {
        ASSERT_TRUE(QFile::remove(DataDir + name));
      }

    { TDataFolderLock lock(ContactFileName); }
    EXPECT_TRUE(QFileInfo::exists(DataDir + "000001.met")) << "the log outlived the journal's replay";
    EXPECT_EQ(FileBytes(PhotoFileName), photos);
    EXPECT_EQ(QFileInfo::exists(JournalFileName(DataDir)), row.waits);
    const QString notice = UnfinishedChangeNotice(ContactFileName);
    if (row.waits) {
      EXPECT_TRUE(notice.contains("verloren")) << notice.toStdString();
      EXPECT_TRUE(notice.contains("Marlevio.pcs")) << notice.toStdString();
    } else {
      EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
      EXPECT_EQ(FileBytes(ContactFileName), contacts);
      EXPECT_TRUE(ContactExists("000001"));
    }
  }
}

// A contact delete over a contacts file linked onto a stick, ended once both journals
// stood; the stick never comes back (lost, the link replaced by a copy). The next lock
// does the data folder's part, and its journal shrinks to the tie the stick's part waits
// for: single records are saved on, and the notice names the change, the stick and how
// the wait ends. Every later change over several files is refused in those same words,
// changing nothing; removed as the notice says, the journal lets them through again.
TEST_F(FolderJournal, AChangeWaitingForALinkedFolderThatNeverComesBackIsNamedWithItsWayOut)
{
  const QString stick = TestHome() + "/StickVerloren/";
  const QString backup = TestHome() + "/SicherungVorher/";
  const QString lost = TestHome() + "/StickVerloren.weg";
  for (const QString& folder : {stick, lost, backup})
    QDir(folder).removeRecursively();
  QDir().mkpath(stick);
  QDir().mkpath(backup);
  SaveTwoContacts();
  QImage photo(8, 8, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  for (const QString id : {"000001", "000002"}) {
    CurrentContact.IDNr = id;
    SavePhoto(id, photo);
  }
  ASSERT_TRUE(LinkContactFileTo(stick + "Marlevio.con"));
  TBackupChoice all;
  all.Kinds = {true, true, true, true};
  ASSERT_TRUE(BackupDataFiles(DataDir, backup, all).Ok);
  SetRecordStepObserver([](const char* step) {
    if (QByteArray(step) == "journal-written")
      throw TStopHere();
  });
  EXPECT_THROW(DeleteContactWithData("000001"), TStopHere);
  SetRecordStepObserver({});
  ASSERT_TRUE(QFileInfo::exists(stick + "Marlevio.jnl"));
  const QByteArray contacts = FileBytes(stick + "Marlevio.con");
  const QString folderAway = QFileInfo(stick).canonicalFilePath();
  ASSERT_TRUE(QDir().rename(stick, lost));
  ASSERT_TRUE(QFile::remove(ContactFileName));
  WriteBytes(ContactFileName, contacts);

  { TDataFolderLock lock(TermFileName); }
  const QString journal = JournalFileName(DataDir);
  ASSERT_TRUE(QFileInfo::exists(journal));
  const QStringList named{QStringLiteral("Eine unvollendete Änderung (das Löschen eines Kontakts) wartet auf den "
                                         "Ordner %1")
                              .arg(folderAway),
                          QStringLiteral("Der Ordner %1 ist nicht erreichbar").arg(folderAway),
                          QStringLiteral("Soll sie verworfen werden, beenden Sie Marlevio und Chimewell und entfernen "
                                         "Sie die Datei %1.")
                              .arg(journal)};
  const QString notice = UnfinishedChangeNotice(TermFileName);
  for (const QString& part : named)
    EXPECT_TRUE(notice.contains(part)) << notice.toStdString();
  EXPECT_NO_THROW(StoreTerm(Term(QStringLiteral("000005"))));

  const struct {
    const char* what;
    std::function<QString()> change; // the message it is refused with
  } rows[] = {
      {"a contact delete",
       [] {
         try {
           DeleteContactWithData("000002");
         } catch (const Exception& e) {
           return e.Message();
         }
         return QString();
       }},
      {"a contact saved with a new photo",
       [&] {
         TContactData c;
         c.IDNr = QStringLiteral("000002");
         c.LastName = QStringLiteral("Neu");
         TPhotoChange change;
         change.Picture = photo;
         try {
           SaveContactWithPhoto(c, change);
         } catch (const Exception& e) {
           return e.Message();
         }
         return QString();
       }},
      {"a restore", [&] { return RestoreDataFiles(backup, DataDir, all).Message; }},
  };
  const auto before = FolderBytes(DataDir);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const QString message = row.change();
    for (const QString& part : named)
      EXPECT_TRUE(message.contains(part)) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Mögliche Ursachen"))) << message.toStdString();
    EXPECT_EQ(FolderBytes(DataDir), before);
  }

  ASSERT_TRUE(QFile::remove(journal));
  { TDataFolderLock lock(TermFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty()) << UnfinishedChangeNotice(TermFileName).toStdString();
  EXPECT_TRUE(DeleteContactWithData("000002"));
  EXPECT_FALSE(ContactExists("000002"));
  QDir(lost).removeRecursively();
  QDir(backup).removeRecursively();
}

TEST_F(FolderJournal, AJournalWhoseFolderFlushFailsIsTakenBackOnTheDiskOrKeepsItsTemporaries)
{
  // The journal's own flush fails; then the flush after taking it back works, or fails too.
  for (const bool secondFails : {false, true}) {
    SCOPED_TRACE(secondFails ? "the second flush fails too" : "the second flush works");
    SetUp();
    SaveTwoContacts();
    const QByteArray contacts = FileBytes(ContactFileName);
    int flushes = 0;
    bool renamed = false;
    SetFileFaultHook([&](const char* call, const QByteArray&) {
      if (QByteArray(call) != "fsync-folder" || !renamed)
        return 0;
      ++flushes;
      return flushes == 1 || secondFails ? EIO : 0;
    });
    SetRecordStepObserver([&](const char* step) {
      // The journal is about to be renamed into place.
      if (QByteArray(step) == "rewrite-before-commit")
        renamed = true;
    });
    EXPECT_THROW(DeleteContactWithData("000001"), EWriteError);
    SetFileFaultHook({});
    SetRecordStepObserver({});
    EXPECT_EQ(flushes, 2) << "the removal of the journal is flushed as well";
    EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
    EXPECT_EQ(FileBytes(ContactFileName), contacts);
    const QStringList temporaries = FolderFiles(DataDir).filter(".~mlv");
    EXPECT_EQ(temporaries.isEmpty(), !secondFails) << temporaries.join(' ').toStdString();
  }
}

// A rename whose temporary is gone counts as done only when its file is that temporary:
// the same inode where a file system keeps inodes (here), never an older file that a
// copy gave the temporary's size and time stamp.
TEST_F(FolderJournal, ARenameIsTakenForDoneByItsInodeWhereInodesLastNotByTheTimeStamp)
{
  const QString temporary = DataDir + "Marlevio.tas.~mlvaaaaaaaa.tmp";
  struct {
    const char* what;
    bool renamed; // the temporary became the file; else another file takes its size and time
    bool carried;
  } cases[] = {
      {"renamed before the process ended", true, true},
      {"the rename lost, an old file of the same size and time stamp there", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    WriteBytes(TaskFileName, "alte Aufgaben, mehr davon");
    WriteBytes(DataDir + "000007.met", QByteArray(221, 'x'));
    WriteBytes(temporary, "neue Aufgaben");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &st), 0);
    const qint64 ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const QByteArray proof = QByteArray::number(quint64(st.st_ino)) + '-' + QByteArray::number(qint64(st.st_size)) +
                             '-' + QByteArray::number(ns);
    if (c.renamed) {
      ASSERT_TRUE(QFile::remove(TaskFileName));
      ASSERT_TRUE(QFile::rename(temporary, TaskFileName));
    } else {
      ASSERT_TRUE(QFile::remove(temporary));
      WriteBytes(TaskFileName, "alte Aufgabe!");
      const timespec times[2] = {st.st_atim, st.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(TaskFileName).constData(), times, 0), 0);
    }
    WriteBytes(JournalFileName(DataDir),
               "Marlevio-Journal 3\nArt Kontakt\nR Marlevio.tas.~mlvaaaaaaaa.tmp " + proof + "\nD 000007.met\nEnde\n");
    { TDataFolderLock lock(TermFileName); }
    EXPECT_EQ(QFileInfo::exists(DataDir + "000007.met"), !c.carried) << "the log goes only with the change";
    EXPECT_EQ(FileBytes(TaskFileName), c.carried ? "neue Aufgaben" : "alte Aufgabe!");
    // Lost before any step was done, the change never began: the old files stand.
    EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
    EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty()) << UnfinishedChangeNotice(TermFileName).toStdString();
  }
}

// Every step done and on the disk: a journal that then cannot be removed is no failure of
// the change, and it is never carried out again over what was saved since.
TEST_F(FolderJournal, AJournalThatCannotBeRemovedAfterItsChangeIsDoneIsNoFailure)
{
  struct {
    const char* what;
    bool renameFails; // the journal cannot be put aside either
  } cases[] = {
      {"put aside", false},
      {"neither removed nor put aside", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SaveTwoContacts();
    TMeetData m;
    m.Date = "14.03.2016";
    m.Time = "10:00";
    ASSERT_TRUE(AddMeet("000001", m));
    const QByteArray journal = QFile::encodeName(JournalFileName(DataDir));
    SetFileFaultHook([&](const char* call, const QByteArray& path) {
      return path == journal && (QByteArray(call) == "unlink" || (c.renameFails && QByteArray(call) == "rename")) ? EIO
                                                                                                                  : 0;
    });
    EXPECT_NO_THROW(EXPECT_TRUE(DeleteContactWithData("000001")));
    EXPECT_EQ(QFileInfo::exists(JournalFileName(DataDir)), c.renameFails);
    EXPECT_EQ(FolderFiles(DataDir).filter("Marlevio.jnl.erledigt-").size(), c.renameFails ? 0 : 1);
    EXPECT_FALSE(ContactExists("000001"));
    EXPECT_FALSE(QFileInfo::exists(DataDir + "000001.met"));
    // Never read again, the journal put aside goes at the next lock.
    EXPECT_EQ(FolderFiles(DataDir).filter("Marlevio.jnl.erledigt-"), QStringList());
    // Saved since: a contact in the contacts file, a new log under the freed number.
    TContactData added;
    added.IDNr = "000001";
    SaveContactRecord(added, added.IDNr);
    ASSERT_TRUE(AddMeet("000001", m));
    SetFileFaultHook({});
    { TDataFolderLock lock(TermFileName); }
    EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty()) << UnfinishedChangeNotice(TermFileName).toStdString();
    EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
    EXPECT_TRUE(ContactExists("000001"));
    EXPECT_TRUE(QFileInfo::exists(DataDir + "000001.met")) << "the new log was taken by the old change";
  }
}

// What an earlier run left beside a linked file goes at the next start, as in the data
// folder: a killed rewrite's or journal's temporary, a done journal put aside because its
// removal failed. What concerns another file there is that file's data folder's.
TEST_F(FolderJournal, WhatAnEarlierRunLeftBesideALinkedFileGoesAtTheNextStart)
{
  const QString stick = TestHome() + "/StickReste/";
  QDir(stick).removeRecursively();
  QDir().mkpath(stick);
  SaveTwoContacts();
  ASSERT_TRUE(LinkContactFileTo(stick + "Marlevio.con"));
  const QByteArray ours = "Marlevio-Journal 3\nArt Kontakt\nR Marlevio.con.~mlvaaaaaaaa.tmp 1-2-3\nEnde\n";
  const QByteArray theirs = "Marlevio-Journal 3\nArt Kontakt\nR Marlevio.tas.~mlvaaaaaaaa.tmp 1-2-3\nEnde\n";
  WriteBytes(DataDir + "Marlevio.jnl.erledigt-20260301-101500-123", ours);
  WriteBytes(DataDir + "Marlevio.jnl.erledigt-Notiz", "bleibt");
  WriteBytes(stick + "Marlevio.jnl.erledigt-20260301-101500-123", ours);
  WriteBytes(stick + "Marlevio.con.~mlvbbbbbbbb.tmp", "halbe Kontakte");
  WriteBytes(stick + "Marlevio.jnl.~mlvcccccccc.tmp", "Marlevio-Journal 3\nArt");
  const QStringList kept{"Marlevio.con", "Marlevio.jnl.erledigt-20260301-101501-000", "Marlevio.lck",
                         "Marlevio.tas.~mlvdddddddd.tmp", "Notiz.txt"};
  WriteBytes(stick + kept[1], theirs);
  WriteBytes(stick + kept[3], "fremde Aufgaben");
  WriteBytes(stick + kept[4], "bleibt");
  TRecordChild start({"start", "-"});
  ASSERT_TRUE(start.Finish()) << start.Output().constData();
  EXPECT_EQ(FolderFiles(DataDir).filter("erledigt"), QStringList{"Marlevio.jnl.erledigt-Notiz"});
  EXPECT_EQ(FolderFiles(stick), kept);
}

// A journal is writable by its owner alone, whatever the umask: a user whose umask gives
// the group write access, in a folder whose data files it does not, still finds the
// journal of a save cut short as its own, and the next lock carries it out.
TEST_F(FolderJournal, TheUsersOwnJournalUnderAWideUmaskIsCarriedOutOverNarrowerFiles)
{
  SaveTwoContacts();
  for (const QString& name : FolderFiles(DataDir))
    ASSERT_EQ(::chmod(QFile::encodeName(DataDir + name).constData(), 0644), 0) << name.toStdString();
  const mode_t mask = ::umask(002);
  struct TCut {};
  SetRecordStepObserver([](const char* step) {
    if (QByteArray(step) == "journal-written")
      throw TCut();
  });
  EXPECT_THROW(DeleteContactWithData("000001"), TCut);
  SetRecordStepObserver({});
  ::umask(mask);
  struct stat journal {};
  ASSERT_EQ(::stat(QFile::encodeName(JournalFileName(DataDir)).constData(), &journal), 0);
  EXPECT_EQ(journal.st_mode & 0777, mode_t(0644));

  { TDataFolderLock lock(ContactFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(ContactFileName).isEmpty()) << UnfinishedChangeNotice(ContactFileName).toStdString();
  EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
  EXPECT_FALSE(ContactExists("000001"));
  EXPECT_TRUE(ContactExists("000002"));
}

// A contact delete whose contacts file is a link to a stick: the stick's journal is written
// first, then this folder's own one. When the own one never gets into place (the home disk
// fails, the stick does not), the delete is reported as failed, and so it changed nothing:
// the stick's journal goes with it, and no later lock takes the contact from the contacts
// file while its log and photo stay.
TEST_F(FolderJournal, AChangeWhoseOwnJournalFailsLeavesNoJournalOfALinkedFileBehind)
{
  const QString stick = TestHome() + "/StickJournal/";
  const struct {
    const char* what;
    const char* call; // fails once, on a path of this folder, while the stick's journal is there
    bool redo;        // on the folder's redo record (else on the folder itself)
  } rows[] = {
      {"the flush after the journal's rename fails, and the journal is taken back", "fsync-folder", false},
      {"the redo record beside the journal cannot be read", "settle-read", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    QDir(stick).removeRecursively();
    QDir().mkpath(stick);
    ASSERT_TRUE(LinkContactFileTo(stick + "Marlevio.con"));
    SaveTwoContacts();
    TMeetData m;
    m.Date = "14.03.2016";
    m.Time = "10:00";
    ASSERT_TRUE(AddMeet("000001", m));
    // An in-place save in this folder leaves its (cleared) redo record there.
    StoreTerm(Term(QStringLiteral("000001")));
    StoreTerm(Term(QStringLiteral("000001"), QStringLiteral("15.03.2016")));
    ASSERT_GT(QFileInfo(DataDir + "Marlevio.redo").size(), 0);
    const QByteArray contacts = FileBytes(stick + "Marlevio.con");
    const QByteArray log = FileBytes(DataDir + "000001.met");
    const QByteArray here = QFile::encodeName(row.redo ? DataDir + "Marlevio.redo" : QDir::cleanPath(DataDir));
    bool failed = false;
    SetFileFaultHook([&](const char* call, const QByteArray& path) {
      if (failed || QByteArray(call) != row.call || path != here || !QFileInfo::exists(stick + "Marlevio.jnl"))
        return 0;
      failed = true;
      return EIO;
    });
    EXPECT_THROW(DeleteContactWithData("000001"), EWriteError);
    SetFileFaultHook({});
    EXPECT_TRUE(failed) << "the fault never came";
    for (const QString& folder : {DataDir, stick})
      for (const QString& name : FolderFiles(folder))
        EXPECT_FALSE(IsReplacementName(name) || name == "Marlevio.jnl") << (folder + name).toStdString();
    EXPECT_EQ(FileBytes(stick + "Marlevio.con"), contacts);

    { TDataFolderLock lock(ContactFileName); }
    EXPECT_TRUE(UnfinishedChangeNotice(ContactFileName).isEmpty()) << UnfinishedChangeNotice(ContactFileName).toStdString();
    EXPECT_EQ(FileBytes(stick + "Marlevio.con"), contacts);
    EXPECT_TRUE(ContactExists("000001"));
    EXPECT_EQ(FileBytes(DataDir + "000001.met"), log);
  }
}

// Two data folders link one contacts file on a stick; the second one links its
// appointments there too. What the second one's program left there, or anything that is
// no file where a redo record or a journal lies, is told by the first one's lock, which
// waits (nothing written) and says for whom, never that its own next access ends it; the
// second one's next lock ends its own, and the first one goes on.
TEST_F(FolderJournal, WhatWaitsBesideALinkedFileForAnotherDataFolderIsToldAndWaitsForIt)
{
  const QString first = DataDir;
  const QString second = TestHome() + "/ZweitDaten/";
  const QString stick = TestHome() + "/StickGeteilt/";
  struct {
    const char* what;
    std::function<void()> leave; // in the second data folder
    QString told;                // in the notice
    bool secondEndsIt;           // else removing what stands there does
  } rows[] = {
      {"the redo record of the second folder's save",
       [] {
         StoreTerm(Term("000001", "15.03.2016"));
         SetRecordStepObserver([](const char* step) {
           if (QByteArray(step) == "in-place-redo-written")
             throw TStopHere();
         });
         EXPECT_THROW(StoreTerm(Term("000001", "16.03.2016")), TStopHere);
         SetRecordStepObserver({});
       },
       QStringLiteral("für einen anderen Datenordner, der dort Marlevio.ter verknüpft"), true},
      {"the pending journal of the second folder's contact delete",
       [] {
         SetRecordStepObserver([](const char* step) {
           if (QByteArray(step) == "journal-linked-written")
             throw TStopHere();
         });
         EXPECT_THROW(DeleteContactWithData("000001"), TStopHere);
         SetRecordStepObserver({});
       },
       QStringLiteral("des Datenordners %1").arg(QDir::cleanPath(second)), true},
      {"a folder where the redo record lies", [&] { QDir().mkdir(stick + "Marlevio.redo"); }, stick + "Marlevio.redo",
       false},
      {"a folder where the journal lies", [&] { QDir().mkdir(stick + "Marlevio.jnl"); }, stick + "Marlevio.jnl", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    for (const QString& folder : {second, stick}) {
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
    }
    SaveTwoContacts();
    ASSERT_TRUE(LinkContactFileTo(stick + "Marlevio.con"));
    SetDataFolder(second);
    WriteBytes(stick + "Marlevio.ter", {});
    ASSERT_TRUE(QFile::link(stick + "Marlevio.con", ContactFileName));
    ASSERT_TRUE(QFile::link(stick + "Marlevio.ter", TermFileName));
    CreateMissingDataFiles();
    row.leave();
    SetDataFolder(first);
    const QByteArray contacts = FileBytes(stick + "Marlevio.con");

    { TDataFolderLock lock(ContactFileName); }
    const QString notice = UnfinishedChangeNotice(ContactFileName);
    EXPECT_TRUE(notice.contains(row.told)) << notice.toStdString();
    EXPECT_FALSE(notice.contains("nächste Zugriff")) << notice.toStdString();
    TContactData changed;
    changed.IDNr = "000002";
    changed.LastName = "Neu";
    EXPECT_EQ(WriteRefusal([&] { SaveContactRecord(changed, changed.IDNr); }), notice);
    EXPECT_EQ(FileBytes(stick + "Marlevio.con"), contacts);

    if (row.secondEndsIt) {
      SetDataFolder(second);
      { TDataFolderLock lock(ContactFileName); }
      EXPECT_TRUE(UnfinishedChangeNotice(ContactFileName).isEmpty()) << UnfinishedChangeNotice(ContactFileName).toStdString();
      SetDataFolder(first);
    } else {
      ASSERT_TRUE(QDir().rmdir(row.told));
    }
    EXPECT_EQ(WriteRefusal([&] { SaveContactRecord(changed, changed.IDNr); }), QString());
    EXPECT_TRUE(UnfinishedChangeNotice(ContactFileName).isEmpty()) << UnfinishedChangeNotice(ContactFileName).toStdString();
    EXPECT_TRUE(ContactExists("000001")) << "the delete never committed";
    EXPECT_EQ(FindContact("000002")->LastName, "Neu");
    for (const QString& name : FolderFiles(stick))
      EXPECT_FALSE(IsReplacementName(name) || name == "Marlevio.jnl") << name.toStdString();
  }
}
