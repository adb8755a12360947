// The save of a whole file that is no data file: where it lands (through the user's own
// link, into the folder walked even when that folder is moved and replaced before the
// commit), the mode it keeps, and that a failure leaves the old file and no temporary.
// Another user's link on the way: tests/core/SharedFolderTest.cpp.
#include "CoreTestSupport.h"

#include "ErrorReasons.h"
#include "FileSteps.h"
#include "SafeSave.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SafeSave : public ::testing::Test {
protected:
  void SetUp() override
  {
    QDir(Base).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Base));
  }
  void TearDown() override
  {
    SetFileFaultHook({});
    QDir(Base).removeRecursively();
  }

  static mode_t ModeOf(const QString& path)
  {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
  }
  // The temporaries a save left anywhere under Base.
  QStringList Temporaries() const
  {
    QStringList found;
    const QFileInfoList entries =
        QDir(Base).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& info : entries) {
      if (info.fileName().contains(QStringLiteral(".~sav")))
        found << info.fileName();
      if (info.isDir() && !info.isSymLink())
        for (const QString& name : QDir(info.filePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
          if (name.contains(QStringLiteral(".~sav")))
            found << info.fileName() + QLatin1Char('/') + name;
    }
    return found;
  }

  const QString Base = TestHome() + QStringLiteral("/Sichern/");
};

// Where the new content lands and with which mode, each as the user would have it.
TEST_F(SafeSave, TheNewContentReplacesTheFileWhereItReallyLivesWithItsMode)
{
  const mode_t umaskWas = ::umask(022);
  const struct {
    const char* What;
    std::function<void(const QString& base)> Before;
    const char* Saved;  // the name saved to, under Base
    const char* Landed; // where the content is afterwards
    mode_t Mode;
  } rows[] = {
      {"a new file gets the usual mode less the umask", [](const QString&) {}, "neu.txt", "neu.txt", 0644},
      {"a replaced file keeps its mode",
       [](const QString& base) {
         WriteBytes(base + "Brief.txt", "alt");
         ::chmod(QFile::encodeName(base + "Brief.txt").constData(), 0640);
       },
       "Brief.txt", "Brief.txt", 0640},
      {"the user's own link is replaced at its end",
       [](const QString& base) {
         QDir().mkpath(base + "echt");
         WriteBytes(base + "echt/Brief.txt", "alt");
         ::chmod(QFile::encodeName(base + "echt/Brief.txt").constData(), 0600);
         ::symlink("echt/Brief.txt", QFile::encodeName(base + "Verknuepfung.txt").constData());
       },
       "Verknuepfung.txt", "echt/Brief.txt", 0600},
      {"a new file in a group's shared folder is the group's whatever the umask",
       [](const QString& base) {
         QDir().mkpath(base + "Buero");
         const QByteArray folder = QFile::encodeName(base + "Buero");
         ::chown(folder.constData(), ::geteuid(), 100);
         ::chmod(folder.constData(), 02770);
       },
       "Buero/Liste.csv", "Buero/Liste.csv", 0664},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    QDir(Base).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Base));
    row.Before(Base);
    EXPECT_EQ(SafeSaveFile(Base + row.Saved, "neu"), QString());
    EXPECT_EQ(FileBytes(Base + row.Landed), "neu");
    EXPECT_EQ(ModeOf(Base + row.Landed), row.Mode);
    if (QByteArray(row.Saved) != row.Landed) {
      EXPECT_TRUE(QFileInfo(Base + row.Saved).isSymLink()) << "the link stays";
    }
    EXPECT_EQ(Temporaries(), QStringList());
  }
  ::umask(umaskWas);
}

// The folder on the way is renamed and a link to another folder put in its place while
// the save is open: the rename happens in the folder that was walked, the other folder
// gets nothing.
TEST_F(SafeSave, AFolderSwappedBeforeTheCommitDoesNotSendTheSaveElsewhere)
{
  ASSERT_TRUE(QDir().mkpath(Base + "Export/Tag"));
  ASSERT_TRUE(QDir().mkpath(Base + "Anderswo/Tag"));
  WriteBytes(Base + "Export/Tag/Liste.txt", "alt");
  WriteBytes(Base + "Anderswo/Tag/Liste.txt", "fremd");
  TSafeSave save(Base + "Export/Tag/Liste.txt");
  ASSERT_TRUE(save.Open()) << save.ErrorText().toStdString();
  ASSERT_TRUE(save.Write("neu"));
  ASSERT_TRUE(QDir().rename(Base + "Export", Base + "Export.weg"));
  ASSERT_EQ(::symlink("Anderswo", QFile::encodeName(Base + "Export").constData()), 0);
  ASSERT_TRUE(save.Commit()) << save.ErrorText().toStdString();
  EXPECT_EQ(FileBytes(Base + "Export.weg/Tag/Liste.txt"), "neu");
  EXPECT_EQ(FileBytes(Base + "Anderswo/Tag/Liste.txt"), "fremd");
  EXPECT_EQ(QDir(Base + "Anderswo/Tag").entryList(QDir::Files | QDir::Hidden), QStringList{"Liste.txt"});
  EXPECT_EQ(Temporaries(), QStringList());
}

// A save that fails on its way, or is refused before, leaves the old file byte for byte
// and no temporary, and says why in German.
TEST_F(SafeSave, AFailedSaveLeavesTheOldFileAndNoTemporary)
{
  const QString file = Base + "Einstellungen.ini";
  const QByteArray big(64 * 1024, 'n');
  const struct {
    const char* What;
    const char* Name;
    std::function<bool(TSafeSave&)> Save;
    QString Reason;
  } rows[] = {
      {"the disk takes no more", "Einstellungen.ini",
       [&](TSafeSave& save) {
         const TWriteLimit limit(4096);
         EXPECT_TRUE(limit.Active());
         return save.Open() && save.Write(big) && save.Commit();
       },
       SystemErrorText(EFBIG)},
      {"the rename fails", "Einstellungen.ini",
       [&](TSafeSave& save) {
         SetFileFaultHook([](const char* call, const QByteArray&) { return QByteArray(call) == "rename" ? EIO : 0; });
         return save.Open() && save.Write(big) && save.Commit();
       },
       SystemErrorText(EIO)},
      {"a folder in the file's place", "Ordner", [&](TSafeSave& save) { return save.Open(); },
       SystemErrorText(EISDIR)},
      {"the folder is missing", "fehlt/Einstellungen.ini", [&](TSafeSave& save) { return save.Open(); },
       SystemErrorText(ENOENT)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    WriteBytes(file, "alt");
    ASSERT_TRUE(QDir().mkpath(Base + "Ordner"));
    {
      TSafeSave save(Base + row.Name);
      EXPECT_FALSE(row.Save(save));
      EXPECT_EQ(save.ErrorText(), row.Reason);
    }
    SetFileFaultHook({});
    EXPECT_EQ(FileBytes(file), "alt");
    EXPECT_EQ(Temporaries(), QStringList());
  }
}

} // namespace
