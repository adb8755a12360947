// Data files under faults of the disk and the folder: a disk that runs full while a record
// is appended or a file rewritten, data files that are no regular files, and a contacts
// file shorter than its header.
#include "CoreTestSupport.h"
#include "ScratchMount.h"

#include "Errors.h"
#include "IniFile.h"
#include "RecordFile.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList FolderEntries()
{
  return QDir(DataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class FullDisk : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString dir = TestHome() + QStringLiteral("/Voll/Daten");
    QDir(dir).removeRecursively();
    Disk = std::make_unique<TScratchMount>(dir, 64 * 1024);
    SetDataFolder(dir);
    StartPassword.clear();
    CreateMissingDataFiles();
    // Eight records end 64 bytes before a page boundary, so the ninth needs a new page
    // and a full disk takes its first 64 bytes only.
    for (int i = 1; i <= 8; ++i)
      StoreTerm(Term(QStringLiteral("00000%1").arg(i)));
    ASSERT_EQ(QFileInfo(TermFileName).size(), 8 * 504);
  }
  void TearDown() override
  {
    SetDataFolder(TestHome() + QStringLiteral("/Documents/Marlevio/Daten"));
    Disk.reset();
  }

  // Full from here on: the tmpfs filled to its last page, else every write refused from
  // byte failAt of its file on.
  std::unique_ptr<TWriteLimit> MakeFull(qint64 failAt)
  {
    if (Disk->Mounted()) {
      EXPECT_TRUE(Disk->Fill(QStringLiteral("Füller.bin")));
      return nullptr;
    }
    auto limit = std::make_unique<TWriteLimit>(failAt);
    EXPECT_TRUE(limit->Active());
    return limit;
  }

  std::unique_ptr<TScratchMount> Disk;
};

} // namespace

TEST_F(FullDisk, FailedAppendOrRewriteLeavesEveryFileAsItWasAndSaysWhyInGerman)
{
  if (!Disk->Mounted())
    std::printf("[ INFO     ] no tmpfs (not root): a file size limit stands in for the full disk\n");
  // failAt: where the stand-in refuses; the append takes its first 64 bytes, as on tmpfs.
  struct {
    const char* name;
    qint64 failAt;
    std::function<void()> run;
  } rows[] = {
      {"a new appointment appended in place", 8 * 504 + 64, [] { StoreTerm(Term(QStringLiteral("000009"))); }},
      {"a delete rewrites the file", 2000, [] { DeleteTerm(QStringLiteral("000003")); }},
      {"a series appended in one step", 2000,
       [] { AppendTerms({Term(QStringLiteral("100000")), Term(QStringLiteral("100001"))}); }},
      {"a replace moves the record to the end", 2000,
       [] { ReplaceTerm(QStringLiteral("000002"), Term("000002", "15.03.2016")); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray before = FileBytes(TermFileName);
    const QStringList entries = FolderEntries();
    QString message;
    {
      const auto limit = MakeFull(row.failAt);
      try {
        row.run();
      } catch (const EWriteError& e) {
        message = e.Message();
      } catch (const Exception& e) {
        message = QStringLiteral("falsche Art: ") + e.Message();
      }
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("Datei %1 kann nicht geschrieben werden. ").arg(TermFileName)))
        << message.toStdString();
    if (Disk->Mounted()) {
      EXPECT_TRUE(message.contains(QStringLiteral("nicht genügend Speicherplatz"))) << message.toStdString();
    }
    // Other readers (the reminder) never see a piece of a record.
    EXPECT_EQ(FileBytes(TermFileName), before);
    QFile::remove(DataDir + QStringLiteral("Füller.bin"));
    EXPECT_EQ(FolderEntries(), entries) << "a replacement or a filler was left behind";
    EXPECT_EQ(ReadTerms().size(), 8);
  }
  // With room again the same append works and lands behind the eighth record.
  StoreTerm(Term(QStringLiteral("000009")));
  EXPECT_EQ(QFileInfo(TermFileName).size(), 9 * 504);
}

namespace {

class OddDataFile : public TDataFolderTest {};

struct TOddKind {
  const char* name;
  std::function<bool(const QString& path)> make;
  const char* reason;
};

const TOddKind OddKinds[] = {
    {"a folder", [](const QString& p) { return QDir().mkdir(p); }, "Die Datei ist ein Ordner."},
    {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
     "Die Datei ist eine benannte Pipe, keine gewöhnliche Datei."},
    {"a device behind a link", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
     "Die Datei ist ein Gerät, keine gewöhnliche Datei."},
};

// Runs fn on a thread of its own; a call that waits on a FIFO is freed by opening the FIFO
// for writing, so a fault shows as a failed check, not a test that hangs.
QString RefusalOf(const QString& path, const std::function<void()>& fn, bool* blocked)
{
  auto done = std::async(std::launch::async, [fn]() -> QString {
    try {
      fn();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QStringLiteral("<keine Fehlermeldung>");
  });
  *blocked = done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
  if (*blocked) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    done.wait();
    if (fd >= 0)
      ::close(fd);
  }
  return done.get();
}

} // namespace

TEST_F(OddDataFile, IsRefusedWithTheGermanOpenFailureAndNeverWaitedOn)
{
  const QString settings = TestHome() + QStringLiteral("/Marlevio.ini");
  struct {
    const char* name;
    QString file;
    std::function<void()> run;
  } uses[] = {
      {"reading the appointments", TermFileName, [] { (void)ReadTerms(); }},
      {"today's list", TermFileName, [] { (void)TodayTermItems(QDate(2016, 3, 14)); }},
      {"saving an appointment", TermFileName, [] { StoreTerm(Term(QStringLiteral("000001"))); }},
      {"the password header at start", ContactFileName, [] { ReadPasswordHeader(); }},
      {"the task list", TaskFileName, [] { (void)TaskListRows(QString(), false); }},
      {"the settings file", settings, [&] { TIniFile ini(settings); }},
  };
  for (const TOddKind& kind : OddKinds) {
    for (const auto& use : uses) {
      SCOPED_TRACE(std::string(kind.name) + ", " + use.name);
      const QString path = use.file;
      QFile::remove(path);
      ASSERT_TRUE(kind.make(path));
      bool blocked = false;
      const QString message = RefusalOf(path, use.run, &blocked);
      EXPECT_FALSE(blocked) << "the open waited on the file";
      EXPECT_EQ(message, QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(path, QString::fromUtf8(kind.reason)));
      EXPECT_FALSE(QFileInfo(path).isFile()) << "the odd file was replaced";
      if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
      else
        QFile::remove(path);
      if (path != settings)
        CreateMissingDataFiles();
    }
  }
}

namespace {

class ShortContactHeader : public TDataFolderTest {};

} // namespace

TEST_F(ShortContactHeader, EmptyFileIsMendedWithAnEmptyHeader)
{
  WriteBytes(ContactFileName, QByteArray());
  StartPassword = QStringLiteral("alt");
  ReadPasswordHeader();
  EXPECT_TRUE(StartPassword.isEmpty());
  EXPECT_EQ(FileBytes(ContactFileName), QByteArray(21, '\0'));
  EXPECT_TRUE(CheckStartPassword([](QString&) { return false; }));

  // A contact saved into an empty file lands behind a header as well.
  WriteBytes(ContactFileName, QByteArray());
  TContactData c;
  c.IDNr = QStringLiteral("000001");
  c.LastName = QStringLiteral("Meier");
  CurrentContact = c;
  SaveContact(c.IDNr);
  EXPECT_EQ(FileBytes(ContactFileName).size(), 21 + 3196);
  EXPECT_EQ(FileBytes(ContactFileName).left(21), QByteArray(21, '\0'));
  EXPECT_EQ(ContactListRows(QString()).size(), 1);
}

TEST_F(ShortContactHeader, FileHoldingFewerBytesIsRefusedByNameAndLeftAlone)
{
  const QByteArray damaged("\x05\x41\x42\x43\x44\x45\x00\x00\x00\x00", 10);
  // Reads find no contact in it (the start sets it aside before, and says so).
  WriteBytes(ContactFileName, damaged);
  EXPECT_TRUE(ContactListRows(QString()).isEmpty());
  EXPECT_EQ(NewContactID(), QStringLiteral("000001"));
  EXPECT_EQ(FileBytes(ContactFileName), damaged);
  struct {
    const char* name;
    std::function<void()> run;
  } uses[] = {
      {"password header read", [] { ReadPasswordHeader(); }},
      {"saving a contact",
       [] {
         CurrentContact = TContactData();
         CurrentContact.IDNr = QStringLiteral("000001");
         SaveContact(CurrentContact.IDNr);
       }},
      {"changing the password", [] { WritePasswordHeader(); }},
      {"deleting a contact", [] { (void)DeleteContact(QStringLiteral("000001")); }},
  };
  for (const auto& use : uses) {
    SCOPED_TRACE(use.name);
    WriteBytes(ContactFileName, damaged);
    QString message;
    try {
      use.run();
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, QStringLiteral("Datei %1 kann nicht gelesen werden. Sie ist beschädigt: Sie ist 10 Bytes "
                                      "lang, ihr Kopf allein braucht 21 Bytes.")
                           .arg(ContactFileName));
    EXPECT_EQ(FileBytes(ContactFileName), damaged);
  }
}
