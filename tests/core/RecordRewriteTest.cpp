// The record operations that write a replacement file: what stays byte for byte, what a
// refusal or a failed write leaves behind, and a damaged ID length byte read alike by the
// lists, the key search and the new-ID scan.
#include "CoreTestSupport.h"

#include "Errors.h"
#include "RecordFields.h"
#include "RecordFile.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class RecordRewrite : public TDataFolderTest {};

// Records of 12 bytes behind a 5-byte header. Every byte behind a key's text is filler
// that means nothing, so a rewrite that decoded and encoded the records again (or copied
// them from the wrong place) would show.
constexpr TRecordLayout Layout{5, 12};
const QByteArray Header("HEAD!");

QByteArray Rec(const char* id, char filler)
{
  QByteArray r(Layout.Size, filler);
  r[0] = char(std::strlen(id));
  std::memcpy(r.data() + 1, id, std::strlen(id));
  return r;
}

TRecordKey Key(const char* id)
{
  return TRecordKey().Field(0, 6, QString::fromLatin1(id));
}

QStringList RewriteFolderEntries()
{
  return QDir(DataDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString SmallFile()
{
  return DataDir + QStringLiteral("Klein.dat");
}

} // namespace

TEST_F(RecordRewrite, OldBytesStayAsTheyAreAndOnlyTheChangeIsWritten)
{
  const QByteArray r1 = Rec("r1", 'a'), r2 = Rec("r2", 'b'), r3 = Rec("r3", 'c');
  const QByteArray damagedTail("zz");
  const QByteArray original = Header + r1 + r2 + r3 + damagedTail;
  QByteArray r1Changed = r1;
  r1Changed[11] = 'Q';

  struct {
    const char* name;
    std::function<int(const TRecordFile&)> run;
    int result;
    QByteArray expected;
  } rows[] = {
      {"append behind the last whole record",
       [](const TRecordFile& f) { f.Append(Rec("r4", 'd')); return 0; }, 0,
       Header + r1 + r2 + r3 + Rec("r4", 'd')},
      {"replace moves the record to the end",
       [](const TRecordFile& f) { return int(f.Replace(Key("r2"), Rec("r2", 'x').constData())); }, 1,
       Header + r1 + r3 + Rec("r2", 'x')},
      {"remove the first record", [](const TRecordFile& f) { return int(f.Remove(Key("r1"))); }, 1,
       Header + r2 + r3},
      {"remove the last record", [](const TRecordFile& f) { return int(f.Remove(Key("r3"))); }, 1,
       Header + r1 + r2},
      {"replace of a missing key writes nothing",
       [](const TRecordFile& f) { return int(f.Replace(Key("r9"), Rec("r9", 'x').constData())); }, 0,
       original},
      {"rewrite drops one and changes one",
       [](const TRecordFile& f) {
         return f.Rewrite([](char* r) {
           if (r[2] == '3')
             return false;
           if (r[2] == '1')
             r[11] = 'Q';
           return true;
         });
       },
       1, Header + r1Changed + r2},
      {"rewrite without a change writes nothing",
       [](const TRecordFile& f) { return f.Rewrite([](char*) { return true; }); }, 0, original},
      {"rewrite that only appends",
       [](const TRecordFile& f) { return f.Rewrite([](char*) { return true; }, Rec("r4", 'd')); }, 0,
       Header + r1 + r2 + r3 + Rec("r4", 'd')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(SmallFile(), original);
    const QStringList entries = RewriteFolderEntries();
    const TRecordFile file(SmallFile(), Layout);
    EXPECT_EQ(row.run(file), row.result);
    EXPECT_EQ(FileBytes(SmallFile()), row.expected);
    // A write that leaves the cut tail out keeps its bytes beside the file first.
    const QStringList kept = QDir(DataDir).entryList({QStringLiteral("Klein.dat.rest-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), row.expected == original ? 0 : 1);
    for (const QString& rest : kept) {
      EXPECT_EQ(FileBytes(DataDir + rest), damagedTail);
      QFile::remove(DataDir + rest);
    }
    EXPECT_EQ(RewriteFolderEntries(), entries) << "a replacement file was left behind";
  }
}

TEST_F(RecordRewrite, RefusedAppendLeavesTheFileAndNothingElse)
{
  const QByteArray original = Header + Rec("r1", 'a') + Rec("r2", 'b');
  WriteBytes(SmallFile(), original);
  const QStringList entries = RewriteFolderEntries();
  int seen = 0;
  EXPECT_THROW(TRecordFile(SmallFile(), Layout).Append(Rec("r3", 'c'), [&](const char* r, qsizetype) {
    ++seen;
    if (Key("r2").Matches(r))
      throw Exception(QStringLiteral("vergeben"));
    return true;
  }),
               Exception);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(FileBytes(SmallFile()), original);
  EXPECT_EQ(RewriteFolderEntries(), entries);
}

TEST_F(RecordRewrite, ReplacementKeepsTheModeAndALinkedFileStaysLinked)
{
  WriteBytes(SmallFile(), Header + Rec("r1", 'a'));
  ASSERT_EQ(::chmod(QFile::encodeName(SmallFile()).constData(), 0640), 0);
  TRecordFile(SmallFile(), Layout).Append(Rec("r2", 'b'));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(SmallFile()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A data file kept elsewhere behind a link: the content changes there, the link stays.
  const QString elsewhere = TestHome() + QStringLiteral("/Woanders");
  QDir().mkpath(elsewhere);
  const QString target = elsewhere + QStringLiteral("/Klein.dat");
  WriteBytes(target, Header + Rec("r1", 'a') + Rec("r2", 'b'));
  const QString link = DataDir + QStringLiteral("Verweis.dat");
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_TRUE(TRecordFile(link, Layout).Remove(Key("r1")));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(FileBytes(target), Header + Rec("r2", 'b'));
  // Nothing left there but the lock file that guards the file where it lives.
  EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), (QStringList{"Klein.dat", "Marlevio.lck"}));
}

TEST_F(RecordRewrite, FailedWriteIsReportedInGermanAndChangesNothing)
{
  // A file size limit makes the disk refuse the replacement part way, as a full disk would.
  const QByteArray original = Header + Rec("r1", 'a') + Rec("r2", 'b');
  struct {
    const char* name;
    std::function<void()> run;
  } rows[] = {
      {"append", [] { TRecordFile(SmallFile(), Layout).Append(Rec("r3", 'c') + Rec("r4", 'd')); }},
      {"whole file", [&] { WriteFileAtomically(SmallFile(), original + original); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(SmallFile(), original);
    const QStringList entries = RewriteFolderEntries();
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = rlim_t(original.size() + 4);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString message;
    try {
      row.run();
    } catch (const EWriteError& e) {
      message = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Datei %1 kann nicht geschrieben werden. ").arg(SmallFile())))
        << message.toStdString();
    EXPECT_EQ(FileBytes(SmallFile()), original);
    EXPECT_EQ(RewriteFolderEntries(), entries);
  }
}

// A length byte beyond the ID's six places: the lists show the six places, so the key
// search finds that record by them and the new-ID scan counts them as taken.
TEST_F(RecordRewrite, DamagedIdLengthByteReadsAlikeEverywhere)
{
  for (const int damagedLength : {7, 200, 255}) {
    SCOPED_TRACE(damagedLength);
    SetUp();
    {
      SCOPED_TRACE("appointments");
      QByteArray damaged = EncodeRecord(Term("000001"));
      damaged[0] = char(damagedLength);
      WriteBytes(TermFileName, EncodeRecord(Term("000002", "14.03.2016", "12:00")) + damaged);
      QStringList ids;
      GetTermIDs(&ids);
      EXPECT_EQ(ids, (QStringList{"000002", "000001"}));
      EXPECT_EQ(NewTermID(), "000003");
      EXPECT_TRUE(LoadTerm("000001"));
      EXPECT_THROW(AppendTerms({Term("000001")}), Exception);
      // The edited appointment is not its own overlap.
      EXPECT_EQ(CheckTermConflict("000001", "14.03.2016", "09:30", 60), QString());
      EXPECT_NE(CheckTermConflict("000009", "14.03.2016", "09:30", 60), QString());
      EXPECT_EQ(DeleteTerms({"000001"}), 1);
      EXPECT_EQ(NewTermID(), "000001");
    }
    {
      SCOPED_TRACE("tasks");
      TTaskData task{"000001", "Aufgabe", "1", "0 %", "31.05.2016", ""};
      QByteArray damaged = EncodeRecord(task);
      damaged[0] = char(damagedLength);
      task.TaskID = "000002";
      WriteBytes(TaskFileName, EncodeRecord(task) + damaged);
      EXPECT_EQ(ReadTasks().at(1).TaskID, "000001");
      EXPECT_EQ(NewTaskID(), "000003");
      EXPECT_TRUE(LoadTask("000001"));
      EXPECT_TRUE(DeleteTask("000001"));
      EXPECT_EQ(NewTaskID(), "000001");
    }
    {
      SCOPED_TRACE("contacts");
      TContactData contact;
      contact.IDNr = "000001";
      QByteArray damaged = EncodeRecord(contact);
      damaged[0] = char(damagedLength);
      contact.IDNr = "000002";
      WriteBytes(ContactFileName, FileBytes(ContactFileName).left(PasswordHeaderSize) +
                                      EncodeRecord(contact) + damaged);
      EXPECT_EQ(ReadContacts().at(1).IDNr, "000001");
      EXPECT_EQ(NewContactID(), "000003");
      EXPECT_TRUE(ContactExists("000001"));
      bool found = false;
      EXPECT_TRUE(LoadContact("000001", &found));
      EXPECT_TRUE(found);
    }
    {
      SCOPED_TRACE("contact log");
      TMeetData meet{"14.03.2016", "09:30", "Telefonat", "Eingang", "Anna", "alt"};
      QByteArray damaged = EncodeRecord(meet);
      damaged[0] = char(std::max(damagedLength, 11)); // beyond the date's ten places
      const QString log = DataDir + "000001.met";
      WriteBytes(log, damaged);
      ASSERT_EQ(MeetListRows("000001").size(), 1);
      EXPECT_EQ(MeetListRows("000001")[0][0], "14.03.2016");
      CurrentMeet = TMeetData{"14.03.2016", "09:30", "", "", "", ""};
      EXPECT_TRUE(LoadMeet("000001"));
      EXPECT_EQ(CurrentMeet.Note, "alt");
      // Saving the same key overwrites that record instead of adding a second one.
      CurrentMeet.Note = "neu";
      SaveMeet("000001");
      EXPECT_EQ(FileBytes(log).size(), TMeetData::Size);
      EXPECT_EQ(MeetListRows("000001")[0][5], "neu");
    }
  }
}
