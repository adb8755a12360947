// What a fresh lock finishes and sweeps, and what is removed under it, acts in the folder
// the lock walked: a name above it swapped afterwards (the folder renamed away and a link
// of the user's own or another folder put in its place, as anyone who may write the
// folder above can do) never turns a replay, a roll forward, a sweep or the removal of a
// contact log to the other folder.
#include "CoreTestSupport.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "FuncUnit.h"
#include "InPlaceRedo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every regular file of folder and its bytes.
QMap<QString, QByteArray> HeldFolderFiles(const QString& folder)
{
  QMap<QString, QByteArray> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    files[name] = FileBytes(folder + QLatin1Char('/') + name);
  return files;
}

// A whole redo record of the current version that writes fresh over the first bytes of
// the data file name in folder, which holds old there now.
QByteArray HeldFolderRedo(const QString& folder, const QString& name, const QByteArray& fresh, const QByteArray& old)
{
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st), 0);
  QByteArray text = "Marlevio-Redo 3\n" + name.toUtf8() + '\n' + QByteArray::number(quint64(st.st_dev)) + '-' +
                    QByteArray::number(quint64(st.st_ino)) + '-' + QByteArray::number(qint64(st.st_size)) + "\n0\n" +
                    QByteArray::number(fresh.size()) + '\n' + fresh + old;
  return text + QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

// A fresh home with a stick folder that holds the contacts file, reached from the data
// folder through a link of the user's own; the stick's path without links.
QString HeldFolderStickIn(const QString& home)
{
  QDir(home).removeRecursively();
  EXPECT_TRUE(QDir().mkpath(home + "Stick"));
  const QString stick = QFileInfo(home + "Stick").canonicalFilePath();
  WriteBytes(stick + "/Marlevio.con", "alte Kontakte");
  EXPECT_TRUE(QFile::remove(ContactFileName));
  EXPECT_TRUE(QFile::link(stick + "/Marlevio.con", ContactFileName));
  return stick;
}

// The swap behind the lock's back: swapped renamed away to held, and in its place a link
// to other, the user's other folder, a fresh copy of swapped that any write by its path
// would hit. Returns other's files as copied.
QMap<QString, QByteArray> HeldFolderSwap(const QString& swapped, const QString& held, const QString& other)
{
  QDir(other).removeRecursively();
  EXPECT_TRUE(QDir().mkpath(other));
  for (const QString& name : HeldFolderFiles(swapped).keys())
    EXPECT_TRUE(QFile::copy(swapped + QLatin1Char('/') + name, other + QLatin1Char('/') + name));
  const QMap<QString, QByteArray> before = HeldFolderFiles(other);
  EXPECT_EQ(::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(held).constData()), 0);
  EXPECT_TRUE(QFile::link(other, swapped));
  return before;
}

void HeldFolderSwapBack(const QString& swapped, const QString& held)
{
  EXPECT_EQ(::unlink(QFile::encodeName(swapped).constData()), 0);
  EXPECT_EQ(::rename(QFile::encodeName(held).constData(), QFile::encodeName(swapped).constData()), 0);
}

class HeldFolder : public TDataFolderTest {
protected:
  void TearDown() override { SetFileFaultHook({}); }
};

} // namespace

TEST_F(HeldFolder, AFolderSwappedAfterTheLockWalkedItNeverRedirectsAReplayOrASweep)
{
  const QString home = TestHome() + QStringLiteral("/Getauscht/");
  const QString data = QFileInfo(TermFileName).absolutePath();
  // The contacts file lives on the stick, reached through a link of the user's own.
  const QString stick = HeldFolderStickIn(home);
  WriteBytes(TaskFileName, "alte Aufgaben");

  const struct {
    const char* what;
    bool onStick; // the linked files' folder is swapped, else the data folder
    // What a killed process left, written while the lock is held (folder: the one swapped).
    std::function<void(const QString& folder)> leave;
    std::function<bool(QString* reason)> run;
    // The held folder afterwards: the change done there, or the leftover gone.
    std::function<void(const QString& held)> check;
  } rows[] = {
      {"redo record", false,
       [](const QString& folder) {
         WriteBytes(folder + "/Marlevio.redo", HeldFolderRedo(folder, "Marlevio.tas", "neue", "alte"));
       },
       [&](QString* reason) { return ReplayRedoRecord(data, reason); },
       [](const QString& held) {
         EXPECT_EQ(FileBytes(held + "/Marlevio.tas"), "neue Aufgaben");
         EXPECT_EQ(FileBytes(held + "/Marlevio.redo").left(1), QByteArray(1, '\0'));
       }},
      {"journal", false,
       [](const QString& folder) {
         WriteBytes(folder + "/Marlevio.tas.~mlvaaaaaaaa.tmp", "neue Aufgaben");
         WriteBytes(folder + "/Marlevio.jnl", "Marlevio-Journal 1\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nEnde\n");
       },
       [&](QString* reason) { return RollForwardJournal(data, reason); },
       [](const QString& held) {
         EXPECT_EQ(FileBytes(held + "/Marlevio.tas"), "neue Aufgaben");
         EXPECT_FALSE(QFileInfo::exists(held + "/Marlevio.jnl"));
         EXPECT_FALSE(QFileInfo::exists(held + "/Marlevio.tas.~mlvaaaaaaaa.tmp"));
       }},
      {"journal of a linked file", true,
       [](const QString& folder) {
         WriteBytes(folder + "/Marlevio.con.~mlvaaaaaaaa.tmp", "neue Kontakte");
         WriteBytes(folder + "/Marlevio.jnl",
                    "Marlevio-Journal 3\nArt Kontakt\nR Marlevio.con.~mlvaaaaaaaa.tmp 1-2-3\nEnde\n");
       },
       [&](QString* reason) { return RollForwardLinkedFile(stick, {QStringLiteral("Marlevio.con")}, reason, data); },
       [](const QString& held) {
         EXPECT_EQ(FileBytes(held + "/Marlevio.con"), "neue Kontakte");
         EXPECT_FALSE(QFileInfo::exists(held + "/Marlevio.jnl"));
       }},
      {"sweep of leftovers", false,
       [](const QString& folder) { WriteBytes(folder + "/Marlevio.tas.~mlvbbbbbbbb.tmp", "halbe Aufgaben"); },
       [&](QString*) { return RemoveLeftoverReplacements(data) == 1; },
       [](const QString& held) { EXPECT_FALSE(QFileInfo::exists(held + "/Marlevio.tas.~mlvbbbbbbbb.tmp")); }},
      {"a contact log removed", false,
       [](const QString& folder) { WriteBytes(folder + "/000012.met", QByteArray(221, 'm')); },
       [](QString*) { return DeleteMeetFile(QStringLiteral("000012")); },
       [](const QString& held) { EXPECT_FALSE(QFileInfo::exists(held + "/000012.met")); }},
      {"an emptied contact log removed", false,
       [](const QString& folder) { WriteBytes(folder + "/000013.met", QByteArray()); },
       [](QString*) { return DeleteMeetFileIfEmpty(QStringLiteral("000013")); },
       [](const QString& held) { EXPECT_FALSE(QFileInfo::exists(held + "/000013.met")); }},
      {"sweep beside a linked file", true,
       [](const QString& folder) { WriteBytes(folder + "/Marlevio.con.~mlvbbbbbbbb.tmp", "halbe Kontakte"); },
       [&](QString*) { return RemoveLinkedLeftovers(stick, {QStringLiteral("Marlevio.con")}) == 1; },
       [](const QString& held) { EXPECT_FALSE(QFileInfo::exists(held + "/Marlevio.con.~mlvbbbbbbbb.tmp")); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const QString swapped = row.onStick ? stick : data;
    const QString held = swapped + QStringLiteral(".gehalten");
    const QString other = home + QStringLiteral("Privat");
    // The walk: the data folder and where its links lead.
    TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Write);
    row.leave(swapped);
    const QMap<QString, QByteArray> otherBefore = HeldFolderSwap(swapped, held, other);

    QString reason;
    EXPECT_TRUE(row.run(&reason)) << reason.toStdString();
    row.check(held);
    EXPECT_EQ(HeldFolderFiles(other), otherBefore);

    HeldFolderSwapBack(swapped, held);
  }
  QDir(home).removeRecursively();
}

// A done journal that could neither be removed nor put aside is known by its folder, not by
// one spelling of its path: a later lock through a link of the user's own to the same
// folder only removes it, and never carries it out again over what was saved since.
TEST_F(HeldFolder, ADoneJournalIsKnownUnderEverySpellingOfItsFolder)
{
  for (const QString id : {"000001", "000002"}) {
    TContactData c;
    c.IDNr = id;
    SaveContactRecord(c, id);
  }
  TMeetData m;
  m.Date = "14.03.2016";
  m.Time = "10:00";
  ASSERT_TRUE(AddMeet("000001", m));
  const QString detour = TestHome() + QStringLiteral("/Umweg");
  QFile::remove(detour);
  ASSERT_TRUE(QFile::link(QFileInfo(TermFileName).absolutePath(), detour));
  const QByteArray journal = QFile::encodeName(JournalFileName(DataDir));
  SetFileFaultHook([&](const char* call, const QByteArray& path) {
    return path == journal && (QByteArray(call) == "unlink" || QByteArray(call) == "rename") ? EIO : 0;
  });
  EXPECT_NO_THROW(EXPECT_TRUE(DeleteContactWithData("000001")));
  ASSERT_TRUE(QFileInfo::exists(JournalFileName(DataDir)));
  SetFileFaultHook({});
  // Made since: a log under the freed number, while the contacts file is the one the
  // journal's rename put in place (its proof holds: carried out again, the rename counts
  // as done and the removal goes on).
  const QByteArray log(221, 'x');
  WriteBytes(DataDir + "000001.met", log);

  const QString there = detour + QStringLiteral("/Marlevio.ter");
  { TDataFolderLock lock(there); }
  EXPECT_TRUE(UnfinishedChangeNotice(there).isEmpty()) << UnfinishedChangeNotice(there).toStdString();
  EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
  EXPECT_EQ(FileBytes(DataDir + "000001.met"), log) << "the new log was taken by the old change";
  QFile::remove(detour);
}

// The commit of a change over the data folder and a linked file's folder looks, writes its
// journals, flushes and takes back in the folders the lock walked: the data folder or the
// linked one swapped for a link to a copy after the lock, the copy stays as it was, and
// the change is done (or, failed or dropped, leaves nothing behind) in the held folders.
TEST_F(HeldFolder, TheCommitOfAChangeStaysInTheFoldersTheLockWalked)
{
  const QString home = TestHome() + QStringLiteral("/Festgehalten/");
  const QString data = QFileInfo(TermFileName).absolutePath();
  const QString stick = HeldFolderStickIn(home);
  const QByteArray dataFolder = QFile::encodeName(data);

  enum TOutcome { Done, Dropped, FlushFails };
  const struct {
    const char* what;
    bool onStick; // the linked file's folder is swapped, else the data folder
    TOutcome outcome;
  } rows[] = {
      {"commit, data folder swapped", false, Done},
      {"commit, linked folder swapped", true, Done},
      {"dropped, data folder swapped", false, Dropped},
      {"dropped, linked folder swapped", true, Dropped},
      {"journal's flush fails, data folder swapped", false, FlushFails},
      {"journal's flush fails, linked folder swapped", true, FlushFails},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes(stick + "/Marlevio.con", "alte Kontakte");
    WriteBytes(TaskFileName, "alte Aufgaben");
    const QString swapped = row.onStick ? stick : data;
    const QString held = swapped + QStringLiteral(".gehalten");
    const QString other = home + QStringLiteral("Privat");
    {
      TDataFolderLock lock(TermFileName);
      const QByteArray tasks = QFile::encodeName(data + "/Marlevio.tas.~mlvcccccccc.tmp");
      const QByteArray contacts = QFile::encodeName(stick + "/Marlevio.con.~mlvcccccccc.tmp");
      WriteBytes(QFile::decodeName(tasks), "neue Aufgaben");
      WriteBytes(QFile::decodeName(contacts), "neue Kontakte");
      const QMap<QString, QByteArray> otherBefore = HeldFolderSwap(swapped, held, other);
      {
        TFolderChanges changes(data, TFolderChange::ContactSave);
        changes.Replace(tasks);
        changes.Replace(contacts);
        if (row.outcome == Done) {
          EXPECT_NO_THROW(changes.Commit());
        } else if (row.outcome == FlushFails) {
          bool failed = false;
          SetFileFaultHook([&](const char* call, const QByteArray& path) {
            if (failed || QByteArray(call) != "fsync-folder" || path != dataFolder)
              return 0;
            failed = true;
            return EIO;
          });
          try {
            changes.Commit();
            ADD_FAILURE() << "the commit went through";
          } catch (const EChangeCommitted& e) {
            ADD_FAILURE() << "reported as committed: " << e.Message().toStdString();
          } catch (const EWriteError&) {
          }
          SetFileFaultHook({});
          EXPECT_TRUE(failed);
        }
      }
      EXPECT_EQ(HeldFolderFiles(other), otherBefore);
      const QString heldData = row.onStick ? data : held;
      const QString heldStick = row.onStick ? held : stick;
      const bool done = row.outcome == Done;
      EXPECT_EQ(FileBytes(heldData + "/Marlevio.tas"), done ? "neue Aufgaben" : "alte Aufgaben");
      EXPECT_EQ(FileBytes(heldStick + "/Marlevio.con"), done ? "neue Kontakte" : "alte Kontakte");
      for (const QString& folder : {heldData, heldStick})
        for (const QString& name : HeldFolderFiles(folder).keys())
          EXPECT_FALSE(name.contains(QStringLiteral(".~mlv")) || name.startsWith(QStringLiteral("Marlevio.jnl")))
              << name.toStdString() << " left in " << folder.toStdString();
      HeldFolderSwapBack(swapped, held);
    }
  }
  QDir(home).removeRecursively();
}
