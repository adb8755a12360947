// An in-place save under a power cut: the disk keeps one sector whole, so a record that
// crosses one may come back half new. The redo record written before the overwrite makes
// the next lock write it whole; a redo record cut itself was written before the overwrite
// began and changes nothing.
#include "CoreTestSupport.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "RecordFields.h"
#include "RecordFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <functional>

namespace {

// Thrown from the step observer: the process "dies" at that step, the files stay as the
// disk has them.
struct TPowerCut {};

const QString RedoName = QStringLiteral("Marlevio.redo");

// A cleared redo record begins with a zero byte; none at all is cleared too.
bool RedoCleared()
{
  const QByteArray redo = FileBytes(DataDir + RedoName);
  return redo.isEmpty() || redo[0] == '\0';
}

class InPlaceRedo : public TDataFolderTest {
protected:
  void TearDown() override
  {
    SetRecordStepObserver({});
    SetFileFaultHook({});
  }

  // Runs save up to the step, where the power goes.
  static void CutAt(const char* stop, const std::function<void()>& save)
  {
    SetRecordStepObserver([stop](const char* step) {
      if (QByteArray(step) == stop)
        throw TPowerCut();
    });
    EXPECT_THROW(save(), TPowerCut);
    SetRecordStepObserver({});
  }

  // What a torn overwrite leaves: the new bytes up to the first 4 KiB boundary inside the
  // changed stretch, the old ones behind it (or the first half, where none lies inside).
  static QByteArray Torn(const QByteArray& before, const QByteArray& after)
  {
    qsizetype first = 0;
    while (first < before.size() && first < after.size() && before[first] == after[first])
      ++first;
    qsizetype end = std::max(before.size(), after.size());
    while (end > first && end <= before.size() && end <= after.size() && before[end - 1] == after[end - 1])
      --end;
    qsizetype cut = (first / 4096 + 1) * 4096;
    if (cut >= end)
      cut = first + (end - first) / 2;
    QByteArray torn = after.left(cut);
    if (before.size() > cut)
      torn += before.mid(cut, std::min(before.size(), after.size()) - cut);
    return torn;
  }
};

void SaveTenTerms()
{
  for (int i = 1; i <= 10; ++i)
    StoreTerm(Term(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))));
}

} // namespace

TEST_F(InPlaceRedo, ATornInPlaceSaveIsWrittenWholeByTheNextLock)
{
  struct {
    const char* what;
    QString file;
    std::function<void()> prepare;
    std::function<void()> save;
  } rows[] = {
      // The ninth appointment lies across the first 4 KiB page.
      {"an appointment", TermFileName, SaveTenTerms,
       [] {
         ASSERT_TRUE(LoadTerm("000009"));
         CurrentTerm.Description = QString(250, QLatin1Char('n'));
         CurrentTerm.Contact = QStringLiteral("Neu");
         SaveTerm("000009");
       }},
      {"a contact", ContactFileName,
       [] {
         TContactData c;
         c.IDNr = "000001";
         c.LastName = "Alt";
         SaveContactRecord(c, c.IDNr);
       },
       [] {
         TContactData c;
         c.IDNr = "000001";
         c.LastName = "Neu";
         c.Description = QString(1000, QLatin1Char('d'));
         c.SelfDef[4] = QStringLiteral("hinten");
         SaveContactRecord(c, c.IDNr);
       }},
      {"an appointment appended", TermFileName, SaveTenTerms, [] { StoreTerm(Term("000011")); }},
      {"the contacts file's header", ContactFileName, [] {},
       [] { TRecordFile(ContactFileName, {PasswordHeaderSize, TContactData::Size}).WriteHeader(QByteArray(21, 'k')); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    row.prepare();
    const QByteArray before = FileBytes(row.file);
    row.save();
    const QByteArray after = FileBytes(row.file);
    ASSERT_NE(after, before);
    WriteBytes(row.file, before);

    CutAt("in-place-redo-written", row.save);
    ASSERT_EQ(FileBytes(row.file), before) << "the overwrite had not begun";
    // The power went during the overwrite: part of the record is new.
    const QByteArray torn = Torn(before, after);
    WriteBytes(row.file, torn);
    ASSERT_NE(torn, after);

    { TDataFolderLock lock(row.file); }
    EXPECT_EQ(FileBytes(row.file), after);
    EXPECT_TRUE(UnfinishedChangeNotice(row.file).isEmpty());
    EXPECT_TRUE(RedoCleared()) << "cleared";
    // Carried out once: a later save is not undone by it.
    StoreTerm(Term("000012"));
    const QByteArray later = FileBytes(row.file);
    { TDataFolderLock lock(row.file); }
    EXPECT_EQ(FileBytes(row.file), later);
  }
}

TEST_F(InPlaceRedo, ARedoRecordCutOrNotOursChangesNothingAndIsCleared)
{
  SaveTenTerms();
  const QByteArray before = FileBytes(TermFileName);
  CutAt("in-place-redo-written", [] {
    CurrentTerm = Term("000009", "15.03.2016");
    SaveTerm("000009");
  });
  const QByteArray redo = FileBytes(DataDir + RedoName);
  ASSERT_GT(redo.size(), TTermData::Size);
  for (const QByteArray& damaged :
       {redo.left(redo.size() / 2), redo.left(redo.size() - 1), QByteArray(redo).replace(40, 1, "x"), QByteArray("Notiz")}) {
    WriteBytes(DataDir + RedoName, damaged);
    { TDataFolderLock lock(TermFileName); }
    EXPECT_EQ(FileBytes(TermFileName), before);
    EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty());
    EXPECT_TRUE(RedoCleared());
  }
}

TEST_F(InPlaceRedo, TheAcknowledgementWritesOnlyItsByteAndASaveWritesItsRedoRecordFirst)
{
  SaveTenTerms();
  QStringList steps;
  SetRecordStepObserver([&](const char* step) { steps << QString::fromLatin1(step); });
  CurrentTerm = Term("000009");
  CurrentTerm.Remind = true;
  SaveTerm("000009");
  EXPECT_EQ(steps, QStringList({"in-place-redo-written", "in-place-written", "in-place-flushed", "in-place-redo-cleared"}));
  const QByteArray before = FileBytes(TermFileName);
  steps.clear();
  ASSERT_TRUE(ClearTermRemind("000009"));
  EXPECT_EQ(steps, QStringList({"in-place-redo-settled", "in-place-written", "in-place-flushed"}));
  const QByteArray after = FileBytes(TermFileName);
  int differing = 0;
  for (qsizetype i = 0; i < after.size(); ++i)
    differing += after[i] != before[i] ? 1 : 0;
  EXPECT_EQ(differing, 1);
  EXPECT_EQ(after.size(), before.size());
}

TEST_F(InPlaceRedo, AFailedRedoRecordOrOverwriteLeavesTheFileAsItWas)
{
  SaveTenTerms();
  const QByteArray before = FileBytes(TermFileName);
  struct {
    const char* what;
    std::function<int(const char*, const QByteArray&)> fault;
  } rows[] = {
      {"the redo record", [](const char* call, const QByteArray&) { return QByteArray(call) == "write-redo" ? ENOSPC : 0; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetFileFaultHook(row.fault);
    CurrentTerm = Term("000009", "15.03.2016");
    EXPECT_THROW(SaveTerm("000009"), EWriteError);
    SetFileFaultHook({});
    { TDataFolderLock lock(TermFileName); }
    EXPECT_EQ(FileBytes(TermFileName), before);
    EXPECT_TRUE(RedoCleared());
  }
}

TEST_F(InPlaceRedo, ARedoWhoseFileIsAwayWaitsAndOneWhoseFileIsGoneIsDropped)
{
  const QString away = TestHome() + "/Wechseldatentraeger/";
  QDir(away).removeRecursively();
  QDir().mkpath(away);
  SaveTenTerms();
  // The appointment file lives on another disk, reached through a link.
  ASSERT_TRUE(QFile::rename(TermFileName, away + "Termine.dat"));
  ASSERT_TRUE(QFile::link(away + "Termine.dat", TermFileName));
  const QByteArray before = FileBytes(TermFileName);
  const auto save = [] {
    CurrentTerm = Term("000009", "15.03.2016");
    SaveTerm("000009");
  };
  save();
  const QByteArray after = FileBytes(TermFileName);
  WriteBytes(away + "Termine.dat", before);
  CutAt("in-place-redo-written", save);

  // The disk is away at the next start: the redo waits, reading goes on, nothing is written.
  ASSERT_TRUE(QFile::rename(away, TestHome() + "/Weg"));
  { TDataFolderLock lock(TaskFileName); }
  const QString notice = UnfinishedChangeNotice(TaskFileName);
  EXPECT_TRUE(notice.contains("das Speichern eines Datensatzes in Marlevio.ter")) << notice.toStdString();
  EXPECT_TRUE(notice.contains("nicht erreichbar")) << notice.toStdString();
  CurrentTask = TTaskData();
  CurrentTask.TaskID = "000001";
  EXPECT_THROW(SaveTask("000001"), EWriteError);
  EXPECT_NO_THROW(ReadTasks());

  // Back: the next lock writes it.
  ASSERT_TRUE(QFile::rename(TestHome() + "/Weg", away));
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty());
  EXPECT_EQ(FileBytes(TermFileName), after);
  EXPECT_TRUE(QFileInfo(TermFileName).isSymLink());

  // A file removed since (not a link): there is nothing to finish.
  CutAt("in-place-redo-written", save);
  ASSERT_TRUE(QFile::remove(TermFileName));
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(TermFileName));
  EXPECT_TRUE(RedoCleared());
}

// A redo record carried out but not cleared would be carried out again at a later lock,
// over what was saved since: the folder waits (reads go on, writes refuse) until a lock
// can clear it.
TEST_F(InPlaceRedo, ARedoRecordThatCannotBeClearedAfterItsReplayKeepsTheFolderWaiting)
{
  SaveTenTerms();
  const auto save = [] {
    ASSERT_TRUE(LoadTerm("000009"));
    CurrentTerm.Contact = QStringLiteral("Neu");
    SaveTerm("000009");
  };
  const QByteArray before = FileBytes(TermFileName);
  save();
  const QByteArray after = FileBytes(TermFileName);
  WriteBytes(TermFileName, before);
  CutAt("in-place-redo-written", save);

  SetFileFaultHook([](const char* call, const QByteArray&) { return QByteArray(call) == "clear-redo" ? EIO : 0; });
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_EQ(FileBytes(TermFileName), after) << "carried out";
  const QString notice = UnfinishedChangeNotice(TaskFileName);
  EXPECT_TRUE(notice.contains("kann nicht geleert werden")) << notice.toStdString();
  EXPECT_FALSE(RedoCleared());
  CurrentTask = TTaskData();
  CurrentTask.TaskID = "000001";
  EXPECT_THROW(SaveTask("000001"), EWriteError);
  EXPECT_NO_THROW(ReadTasks());

  SetFileFaultHook({});
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty());
  EXPECT_TRUE(RedoCleared());
  EXPECT_EQ(FileBytes(TermFileName), after);
  EXPECT_NO_THROW(SaveTask("000001"));
}

TEST_F(InPlaceRedo, ARedoRecordIsNeverReadThroughALinkAndNamesOnlyDataFiles)
{
  const QString outside = TestHome() + "/Draussen/";
  QDir(outside).removeRecursively();
  QDir().mkpath(outside);
  SaveTenTerms();
  const QByteArray terms = FileBytes(TermFileName);
  // A whole record of the right form that names a file no save writes in place.
  QByteArray crafted = "Marlevio-Redo 1\nNotiz.txt\n0\n5\nfremd";
  crafted += QCryptographicHash::hash(crafted, QCryptographicHash::Sha256);
  WriteBytes(outside + "Datei", crafted);
  struct {
    const char* what;
    std::function<void()> plant;
  } rows[] = {
      {"a link", [&] { ASSERT_TRUE(QFile::link(outside + "Datei", DataDir + RedoName)); }},
      {"another file named", [&] { WriteBytes(DataDir + RedoName, crafted); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QFile::remove(DataDir + RedoName);
    WriteBytes(DataDir + "Notiz.txt", "bleibt");
    row.plant();
    EXPECT_THROW(StoreTerm(Term("000010", "16.03.2016")), EWriteError);
    EXPECT_EQ(FileBytes(outside + "Datei"), crafted);
    EXPECT_EQ(FileBytes(TermFileName), terms);
    EXPECT_EQ(FileBytes(DataDir + "Notiz.txt"), "bleibt");
    const QString notice = UnfinishedChangeNotice(TermFileName);
    EXPECT_TRUE(notice.contains(DataDir + RedoName)) << notice.toStdString();
  }
}
