// What a fresh lock finishes and sweeps acts in the folder the lock walked: a name above it
// swapped afterwards (the folder renamed away and a link of the user's own or another
// folder put in its place, as anyone who may write the folder above can do) never turns a
// replay, a roll forward or a sweep to the other folder.
#include "CoreTestSupport.h"

#include "DataFolderLock.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "InPlaceRedo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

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

class HeldFolder : public TDataFolderTest {
protected:
  void TearDown() override { SetFileFaultHook({}); }
};

} // namespace

TEST_F(HeldFolder, AFolderSwappedAfterTheLockWalkedItNeverRedirectsAReplayOrASweep)
{
  const QString home = TestHome() + QStringLiteral("/Getauscht/");
  QDir(home).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(home + "Stick"));
  const QString data = QFileInfo(TermFileName).absolutePath();
  const QString stick = QFileInfo(home + "Stick").canonicalFilePath();
  // The contacts file lives on the stick, reached through a link of the user's own.
  WriteBytes(stick + "/Marlevio.con", "alte Kontakte");
  ASSERT_TRUE(QFile::remove(ContactFileName));
  ASSERT_TRUE(QFile::link(stick + "/Marlevio.con", ContactFileName));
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
    TDataFolderLock lock(TermFileName); // the walk: the data folder and where its links lead
    row.leave(swapped);
    // The user's other folder, a copy of the swapped one that any write by its path would hit.
    QDir(other).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(other));
    for (const QString& name : HeldFolderFiles(swapped).keys())
      ASSERT_TRUE(QFile::copy(swapped + QLatin1Char('/') + name, other + QLatin1Char('/') + name));
    const QMap<QString, QByteArray> otherBefore = HeldFolderFiles(other);
    ASSERT_EQ(::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(held).constData()), 0);
    ASSERT_TRUE(QFile::link(other, swapped));

    QString reason;
    EXPECT_TRUE(row.run(&reason)) << reason.toStdString();
    row.check(held);
    EXPECT_EQ(HeldFolderFiles(other), otherBefore);

    ASSERT_EQ(::unlink(QFile::encodeName(swapped).constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(held).constData(), QFile::encodeName(swapped).constData()), 0);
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
