// An in-place save under a power cut: the disk keeps one sector whole, so a record that
// crosses one may come back half new. The redo record written before the overwrite makes
// the next lock write it whole; a redo record cut itself was written before the overwrite
// began and changes nothing.
#include "CoreTestSupport.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "InPlaceRedo.h"
#include "RecordFields.h"
#include "RecordFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

  // On a fresh folder that prepare filled: the file before save and as the whole save
  // leaves it; then the file is put back.
  void SavedAndPutBack(const std::function<void()>& prepare, const QString& file, const std::function<void()>& save,
                       QByteArray* before, QByteArray* after)
  {
    SetUp();
    prepare();
    *before = FileBytes(file);
    save();
    *after = FileBytes(file);
    WriteBytes(file, *before);
  }

  // What a torn overwrite leaves: the new bytes up to the first sector boundary inside the
  // changed stretch, the old ones behind it. A disk writes each sector whole, so a stretch
  // within one sector comes back old.
  static QByteArray Torn(const QByteArray& before, const QByteArray& after)
  {
    qsizetype first = 0;
    while (first < before.size() && first < after.size() && before[first] == after[first])
      ++first;
    qsizetype end = std::max(before.size(), after.size());
    while (end > first && end <= before.size() && end <= after.size() && before[end - 1] == after[end - 1])
      --end;
    const qsizetype cut = (first / 512 + 1) * 512;
    if (cut >= end)
      return before;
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

void SaveContactOld()
{
  TContactData c;
  c.IDNr = "000001";
  c.LastName = "Alt";
  SaveContactRecord(c, c.IDNr);
}

// The contact of SaveContactOld anew, changed over most of its record.
void SaveContactAnew()
{
  TContactData c;
  c.IDNr = "000001";
  c.LastName = "Neu";
  c.Description = QString(1000, QLatin1Char('d'));
  c.SelfDef[4] = QStringLiteral("hinten");
  SaveContactRecord(c, c.IDNr);
}

// The folder is written again.
void SaveATask()
{
  CurrentTask = TTaskData();
  CurrentTask.TaskID = "000001";
  SaveTask("000001");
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
      {"a contact", ContactFileName, SaveContactOld, SaveContactAnew},
      {"an appointment appended", TermFileName, SaveTenTerms, [] { StoreTerm(Term("000011")); }},
      {"the contacts file's header", ContactFileName, [] {},
       [] { TRecordFile(ContactFileName, {PasswordHeaderSize, TContactData::Size}).WriteHeader(QByteArray(21, 'k')); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QByteArray before, after;
    SavedAndPutBack(row.prepare, row.file, row.save, &before, &after);
    ASSERT_NE(after, before);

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

// A save through a link writes its redo record where the file lives: cut there and the
// disk away at the next start, the record waits with the file, every save to it refuses
// (its link leads nowhere), and the data folder's other files go on; back, the next lock
// of the folder that links it finishes the save there.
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
  ASSERT_TRUE(FileBytes(away + RedoName).contains("Termine.dat")) << "the record lies with the file";
  EXPECT_TRUE(RedoCleared()) << "none in the data folder";

  // The disk is away at the next start: reading goes on, the save to it refuses.
  ASSERT_TRUE(QFile::rename(away, TestHome() + "/Weg"));
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty()) << UnfinishedChangeNotice(TaskFileName).toStdString();
  EXPECT_THROW(save(), EWriteError);
  CurrentTask = TTaskData();
  CurrentTask.TaskID = "000001";
  EXPECT_NO_THROW(SaveTask("000001"));
  EXPECT_NO_THROW(ReadTasks());

  // Back: the next lock writes it.
  ASSERT_TRUE(QFile::rename(TestHome() + "/Weg", away));
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty());
  EXPECT_EQ(FileBytes(TermFileName), after);
  EXPECT_TRUE(QFileInfo(TermFileName).isSymLink());
  EXPECT_EQ(FileBytes(away + RedoName).at(0), '\0');

  // A file removed since: there is nothing to finish.
  ASSERT_TRUE(QFile::remove(TermFileName));
  ASSERT_TRUE(QFile::rename(away + "Termine.dat", TermFileName));
  CutAt("in-place-redo-written", save);
  ASSERT_FALSE(RedoCleared());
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
  const QByteArray redo8 = QFile::encodeName(DataDir + RedoName);
  struct {
    const char* what;
    std::function<void()> plant;
    const char* reason; // the words that tell what stands there, as for every file of ours
  } rows[] = {
      {"a link", [&] { ASSERT_TRUE(QFile::link(outside + "Datei", DataDir + RedoName)); },
       "Die Datei ist eine symbolische Verknüpfung, keine gewöhnliche Datei."},
      {"another file named", [&] { WriteBytes(DataDir + RedoName, crafted); }, ""},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(redo8.constData(), 0600), 0); },
       "Die Datei ist eine benannte Pipe, keine gewöhnliche Datei."},
      {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(DataDir + RedoName)); }, "Die Datei ist ein Ordner."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (::unlink(redo8.constData()) != 0)
      ::rmdir(redo8.constData());
    WriteBytes(DataDir + "Notiz.txt", "bleibt");
    row.plant();
    try {
      StoreTerm(Term("000010", "16.03.2016"));
      ADD_FAILURE() << "written";
    } catch (const EWriteError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(row.reason))) << e.Message().toStdString();
    }
    EXPECT_EQ(FileBytes(outside + "Datei"), crafted);
    EXPECT_EQ(FileBytes(TermFileName), terms);
    EXPECT_EQ(FileBytes(DataDir + "Notiz.txt"), "bleibt");
    const QString notice = UnfinishedChangeNotice(TermFileName);
    EXPECT_TRUE(notice.contains(DataDir + RedoName)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromUtf8(row.reason))) << notice.toStdString();
  }
  if (::unlink(redo8.constData()) != 0)
    ::rmdir(redo8.constData());
}

namespace {

// A redo record of the second version, as an earlier version of the program wrote it,
// built here so that its numbers can be any: the data file's name,
// "<device>-<inode>-<size>", the offset and the length, the new bytes, one digest of the
// old bytes per 512-byte piece, the checksum. An empty file line gives the first
// version's form (name, offset, length, bytes, checksum).
QByteArray CraftedRedo(const QByteArray& name, const QByteArray& file, const QByteArray& offset,
                       const QByteArray& length, const QByteArray& bytes, const QByteArray& oldDigests = {})
{
  QByteArray text = file.isEmpty() ? "Marlevio-Redo 1\n" + name + '\n' + offset + '\n' + length + '\n'
                                   : "Marlevio-Redo 2\n" + name + '\n' + file + '\n' + offset + '\n' + length + '\n';
  text += bytes + oldDigests;
  return text + QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

void SaveNinthAnew()
{
  ASSERT_TRUE(LoadTerm("000009"));
  CurrentTerm.Contact = QStringLiteral("Neu");
  SaveTerm("000009");
}

bool NinthIsNew()
{
  return LoadTerm("000009") && CurrentTerm.Contact == QStringLiteral("Neu");
}

} // namespace

// A save cut after its redo record, then the data file replaced or its link re-pointed:
// the record belongs to a file that is no longer there, and writing its bytes would
// overwrite whatever record now lies at its offset.
TEST_F(InPlaceRedo, ARedoRecordIsCarriedOutOnlyIntoItsOwnFileAndBytes)
{
  const QString away = TestHome() + "/Anderswo/";
  struct {
    const char* what;
    bool linked; // the appointment file is a link to away/Termine.dat
    std::function<void()> change;
    bool inPlace = false; // its own file is put back by writing its bytes into it
  } rows[] = {
      {"an older copy put back whose records lie in another order", false,
       [] {
         QByteArray bytes = FileBytes(TermFileName);
         const QByteArray first = bytes.mid(0, TTermData::Size);
         bytes.replace(0, TTermData::Size, bytes.mid(8 * TTermData::Size, TTermData::Size));
         bytes.replace(8 * TTermData::Size, TTermData::Size, first);
         ASSERT_TRUE(QFile::rename(TermFileName, TermFileName + ".alt"));
         WriteBytes(TermFileName, bytes);
       }},
      {"the records reordered within the same file", false,
       [] {
         QByteArray bytes = FileBytes(TermFileName);
         std::rotate(bytes.begin(), bytes.begin() + TTermData::Size, bytes.end());
         WriteBytes(TermFileName + ".alt", FileBytes(TermFileName));
         WriteBytes(TermFileName, bytes);
       },
       true},
      {"a copy with the very bytes put in its place", false,
       [] {
         const QByteArray bytes = FileBytes(TermFileName);
         ASSERT_TRUE(QFile::rename(TermFileName, TermFileName + ".alt"));
         WriteBytes(TermFileName, bytes);
       }},
      {"the link pointed at another data set's file of the same length", true,
       [&] {
         QByteArray other = FileBytes(away + "Termine.dat");
         other.replace("000001", "900001");
         WriteBytes(away + "Andere.dat", other);
         ASSERT_TRUE(QFile::remove(TermFileName));
         ASSERT_TRUE(QFile::link(away + "Andere.dat", TermFileName));
         WriteBytes(TermFileName + ".alt", "Verknüpfung");
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    QDir(away).removeRecursively();
    QDir().mkpath(away);
    SaveTenTerms();
    if (row.linked) {
      ASSERT_TRUE(QFile::rename(TermFileName, away + "Termine.dat"));
      ASSERT_TRUE(QFile::link(away + "Termine.dat", TermFileName));
    }
    CutAt("in-place-redo-written", SaveNinthAnew);
    row.change();
    const QByteArray there = FileBytes(TermFileName);

    { TDataFolderLock lock(TaskFileName); }
    EXPECT_EQ(FileBytes(TermFileName), there) << "nothing written into a file the record was not written for";
    if (row.linked) {
      // The record lies where the file it was written for lives and names it by its name
      // there: a link pointed elsewhere finds nothing of its own to finish, and a save to
      // its new target refuses while that record waits beside it.
      EXPECT_NE(FileBytes(away + RedoName).at(0), '\0');
      EXPECT_THROW(SaveNinthAnew(), EWriteError);
      EXPECT_EQ(FileBytes(TermFileName), there);
    } else {
      const QString notice = UnfinishedChangeNotice(TaskFileName);
      EXPECT_TRUE(notice.contains("das Speichern eines Datensatzes in Marlevio.ter")) << notice.toStdString();
      EXPECT_TRUE(notice.contains("nicht die Datei, für die sie geschrieben wurde")) << notice.toStdString();
      EXPECT_TRUE(notice.contains("entfernen Sie die Datei " + DataDir + RedoName)) << notice.toStdString();
      EXPECT_FALSE(RedoCleared());
      CurrentTask = TTaskData();
      CurrentTask.TaskID = "000001";
      EXPECT_THROW(SaveTask("000001"), EWriteError);
    }

    // Its own file back: the wait ends with the save finished.
    if (row.inPlace) {
      WriteBytes(TermFileName, FileBytes(TermFileName + ".alt"));
    } else {
      ASSERT_TRUE(QFile::remove(TermFileName));
      if (row.linked)
        ASSERT_TRUE(QFile::link(away + "Termine.dat", TermFileName));
      else
        ASSERT_TRUE(QFile::rename(TermFileName + ".alt", TermFileName));
    }
    { TDataFolderLock lock(TaskFileName); }
    EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty());
    EXPECT_TRUE(NinthIsNew());
    EXPECT_TRUE(RedoCleared());
    EXPECT_TRUE(!row.linked || FileBytes(away + RedoName).at(0) == '\0');
  }
}

// Records whose numbers no save writes: past the file's end, at the 64-bit limit. None
// may grow a file or read past its bytes.
TEST_F(InPlaceRedo, ARedoRecordOutOfRangeIsNotOursAndChangesNothing)
{
  SaveTenTerms();
  const QByteArray terms = FileBytes(TermFileName);
  const QByteArray size = QByteArray::number(terms.size());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(TermFileName).constData(), &st), 0);
  const QByteArray file = QByteArray::number(quint64(st.st_dev)) + '-' + QByteArray::number(quint64(st.st_ino)) + '-' + size;
  const QByteArray max = "9223372036854775807";
  const QByteArray digest = QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256);
  struct {
    const char* what;
    QByteArray redo;
  } rows[] = {
      {"the first version's form, a megabyte past the end", CraftedRedo("Marlevio.ter", {}, "1048576", "4", "neu!")},
      {"past the size it names", CraftedRedo("Marlevio.ter", file, QByteArray::number(terms.size() + 504), "4", "neu!", digest)},
      {"a length at the 64-bit limit", CraftedRedo("Marlevio.ter", {}, "0", max, "neu!")},
      {"an offset at the 64-bit limit", CraftedRedo("Marlevio.ter", {}, max, "4", "neu!")},
      {"an offset that overflows with its length", CraftedRedo("Marlevio.ter", file, "9223372036854775806", "4", "neu!", digest)},
      {"a size at the 64-bit limit", CraftedRedo("Marlevio.ter", file.left(file.lastIndexOf('-') + 1) + max, "0", "4", "neu!", digest)},
      {"a negative offset", CraftedRedo("Marlevio.ter", {}, "-4", "4", "neu!")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes(DataDir + RedoName, row.redo);
    { TDataFolderLock lock(TaskFileName); }
    EXPECT_EQ(FileBytes(TermFileName), terms);
    EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty()) << UnfinishedChangeNotice(TaskFileName).toStdString();
    EXPECT_TRUE(RedoCleared());
  }
}

// The write-protected folder's look at a redo record opens only the data files a record
// may name: nothing else of the folder (a FIFO, a device through a link) is opened.
TEST_F(InPlaceRedo, TheLookOfAWriteProtectedFolderOpensOnlyDataFiles)
{
  WriteBytes(DataDir + "Notiz.txt", "bleibt");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(DataDir + "Notiz.txt").constData(), IN_OPEN), 0);
  WriteBytes(DataDir + RedoName, CraftedRedo("Notiz.txt", {}, "0", "5", "fremd"));
  QString change;
  EXPECT_TRUE(RedoWaiting(DataDir, &change));
  EXPECT_EQ(change, "das Speichern eines Datensatzes in Notiz.txt");
  char events[4096];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "Notiz.txt was opened";
  ::close(watch);
}

// Over a mebibyte no record of ours can be: the lock and every writer judge it alike.
TEST_F(InPlaceRedo, AnOversizedRedoFileIsJudgedOneWayEverywhere)
{
  SaveTenTerms();
  TTermData reminded = Term("000003");
  reminded.Remind = true;
  StoreTerm(reminded);
  const QByteArray terms = FileBytes(TermFileName);
  for (const char first : {'M', '\0'}) {
    SCOPED_TRACE(first ? "a first byte that is not zero" : "a zero first byte");
    QByteArray big((1 << 20) + 1, 'x');
    big[0] = first;
    WriteBytes(DataDir + RedoName, big);
    { TDataFolderLock lock(TaskFileName); }
    const QString notice = UnfinishedChangeNotice(TaskFileName);
    CurrentTask = TTaskData();
    CurrentTask.TaskID = "000001";
    if (first) {
      EXPECT_TRUE(notice.contains(DataDir + RedoName)) << notice.toStdString();
      EXPECT_TRUE(notice.contains("zu groß")) << notice.toStdString();
      try {
        DeleteTerm("000003");
        ADD_FAILURE() << "the delete went through";
      } catch (const EWriteError& e) {
        EXPECT_TRUE(e.Message().contains(RedoName)) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("Ein-/Ausgabefehler")) << e.Message().toStdString();
      }
      EXPECT_EQ(FileBytes(TermFileName), terms);
    } else {
      EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
      EXPECT_NO_THROW(SaveTask("000001"));
      EXPECT_NO_THROW(ClearTermRemind("000003"));
    }
  }
}

// A failed in-place write whose old bytes cannot be put back leaves neither the old record
// nor the new one for certain: its redo record stays whole, and the next lock writes the
// new record whole.
TEST_F(InPlaceRedo, AFailedWriteWhoseOldBytesCannotBePutBackKeepsItsRedoRecord)
{
  SaveTenTerms();
  const QByteArray before = FileBytes(TermFileName);
  SaveNinthAnew();
  const QByteArray after = FileBytes(TermFileName);
  WriteBytes(TermFileName, before);
  SetFileFaultHook([](const char* call, const QByteArray&) {
    const QByteArray c(call);
    return c == "flush-in-place" || c == "put-back" ? EIO : 0;
  });
  EXPECT_THROW(SaveNinthAnew(), EWriteError);
  SetFileFaultHook({});
  EXPECT_FALSE(RedoCleared());
  // The power goes: the disk kept part of the new record.
  WriteBytes(TermFileName, Torn(before, after));
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_EQ(FileBytes(TermFileName), after);
  EXPECT_TRUE(RedoCleared());
  EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty());
}

// The writer's descriptor of the redo record at path made read-only under it, so that
// the record takes no byte more, as on a disk that fails its writes from now on.
void RedoDescriptorTakesNoMoreWrites(const QString& path)
{
  struct stat redo {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &redo), 0);
  const int readOnly = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  int replaced = 0;
  for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
    struct stat st {};
    const int fd = entry.toInt();
    if (fd != readOnly && ::fstat(fd, &st) == 0 && st.st_dev == redo.st_dev && st.st_ino == redo.st_ino &&
        ::dup3(readOnly, fd, O_CLOEXEC) == fd)
      ++replaced;
  }
  ::close(readOnly);
  ASSERT_EQ(replaced, 1);
}

// An in-place write that fails and whose old bytes are put back is reported as not saved:
// no redo record is left that would still write the new bytes at the next access, a read
// too. Its clearing failing, the record goes; where it cannot go for certain, the message
// says the change is still to come, and it comes. The same where the redo record was
// written whole and its own flush failed, before the data file was touched.
TEST_F(InPlaceRedo, AFailedWriteWhoseOldBytesArePutBackComesBackOnlyWhereItsMessageSaysSo)
{
  const struct {
    const char* what;
    const char* fails;        // the flush that fails: the data file's, or the redo record's
    const char* afterPutBack; // the call that fails once the record cannot be cleared, if any
    bool putBackFails;
    const char* told;   // in the message, empty: only that the file cannot be written
    bool comesBack;     // a later access writes the new bytes
  } rows[] = {
      {"the clearing fails, the record is removed", "flush-in-place", nullptr, false, "", false},
      {"neither cleared nor removed", "flush-in-place", "unlink", false,
       "Der nächste Zugriff auf den Datenordner speichert sie doch noch.", true},
      {"removed, the removal not on the disk", "flush-in-place", "fsync-folder", false,
       "Nach einem Stromausfall kann der nächste Zugriff", false},
      {"the old bytes are not put back", "flush-in-place", nullptr, true,
       "Der nächste Zugriff auf den Datenordner speichert sie doch noch.", true},
      {"the record's flush fails, its clearing too, the record is removed", "flush-redo", nullptr, false, "", false},
      {"the record's flush fails, neither cleared nor removed", "flush-redo", "unlink", false,
       "Der nächste Zugriff auf den Datenordner speichert sie doch noch.", true},
      {"the record's flush fails, removed, the removal not on the disk", "flush-redo", "fsync-folder", false,
       "Nach einem Stromausfall kann der nächste Zugriff", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    SaveTenTerms();
    const QByteArray before = FileBytes(TermFileName);
    SaveNinthAnew();
    const QByteArray after = FileBytes(TermFileName);
    WriteBytes(TermFileName, before);
    const bool dataFlush = QByteArray(row.fails) == "flush-in-place";
    bool cornered = false; // the record takes no byte more from here on
    SetFileFaultHook([&](const char* call, const QByteArray&) {
      const QByteArray c(call);
      if (c == row.fails) {
        if (!dataFlush) {
          cornered = true;
          RedoDescriptorTakesNoMoreWrites(DataDir + RedoName);
        }
        return EIO;
      }
      if (c == "put-back") {
        cornered = true;
        if (row.putBackFails)
          return EIO;
        RedoDescriptorTakesNoMoreWrites(DataDir + RedoName);
        return 0;
      }
      return cornered && row.afterPutBack && c == row.afterPutBack ? EIO : 0;
    });
    try {
      SaveNinthAnew();
      ADD_FAILURE() << "saved";
    } catch (const EWriteError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Datei %1 kann nicht geschrieben werden").arg(TermFileName)))
          << e.Message().toStdString();
      if (*row.told) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(row.told))) << e.Message().toStdString();
      } else {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("doch noch"))) << e.Message().toStdString();
      }
    }
    SetFileFaultHook({});
    EXPECT_TRUE(cornered);
    if (!row.putBackFails) {
      EXPECT_EQ(FileBytes(TermFileName), before) << "the old bytes stand (again)";
    }
    // The next access, a read.
    EXPECT_EQ(ReadTerms().size(), 10);
    EXPECT_EQ(FileBytes(TermFileName), row.comesBack ? after : before);
    EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty()) << UnfinishedChangeNotice(TermFileName).toStdString();
    EXPECT_TRUE(!QFileInfo::exists(DataDir + RedoName) || RedoCleared());
    EXPECT_NO_THROW(SaveNinthAnew());
    EXPECT_EQ(FileBytes(TermFileName), after);
  }
}

// The redo record's own failures are told as its own: a redo record that cannot be
// opened for writing, a first byte that cannot be read.
TEST_F(InPlaceRedo, ARedoRecordThatCannotBeWrittenOrReadIsNamed)
{
  SaveTenTerms();
  TTermData reminded = Term("000003");
  reminded.Remind = true;
  StoreTerm(reminded);
  const QByteArray terms = FileBytes(TermFileName);
  struct {
    const char* what;
    const char* call;
    std::function<void()> write;
  } rows[] = {
      {"a redo record that may not be written, under a save", "open-redo", SaveNinthAnew},
      {"a first byte that cannot be read, under a delete", "settle-read", [] { DeleteTerm("000003"); }},
      {"a first byte that cannot be read, under the acknowledgement", "settle-read", [] { ClearTermRemind("000003"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const int err = QByteArray(row.call) == "open-redo" ? EACCES : EIO;
    TDataFolderLock held(TermFileName);
    SetFileFaultHook([&](const char* call, const QByteArray&) { return QByteArray(call) == row.call ? err : 0; });
    try {
      row.write();
      ADD_FAILURE() << "written";
    } catch (const EWriteError& e) {
      EXPECT_TRUE(e.Message().contains(DataDir + RedoName)) << e.Message().toStdString();
    }
    SetFileFaultHook({});
    EXPECT_EQ(FileBytes(TermFileName), terms);
  }
}

// The one rule of every writer: a whole redo record is settled before anything of the
// folder is written (a fresh lock carries it out first), and where it stays whole (its
// old bytes could not be put back, the lock is still held) every writer refuses.
TEST_F(InPlaceRedo, EveryWriterSettlesAWholeRedoRecordOrRefuses)
{
  struct {
    const char* what;
    std::function<void()> write;
    std::function<bool()> written;
  } rows[] = {
      {"an in-place save",
       [] {
         ASSERT_TRUE(LoadTerm("000003"));
         CurrentTerm.Contact = QStringLiteral("Geändert");
         SaveTerm("000003");
       },
       [] { return LoadTerm("000003") && CurrentTerm.Contact == QStringLiteral("Geändert"); }},
      {"an append in place", [] { StoreTerm(Term("000011")); }, [] { return LoadTerm("000011"); }},
      {"the acknowledgement", [] { ASSERT_TRUE(ClearTermRemind("000002")); },
       [] { return LoadTerm("000002") && !CurrentTerm.Remind; }},
      {"a delete", [] { ASSERT_TRUE(DeleteTerm("000004")); }, [] { return !LoadTerm("000004"); }},
      {"a series append", [] { AppendTerms({Term("000020"), Term("000021")}); }, [] { return LoadTerm("000021"); }},
      {"a replacement", [] { ASSERT_TRUE(ReplaceTerm("000005", Term("000005", "20.03.2016"))); },
       [] { return LoadTerm("000005") && CurrentTerm.Termin_Date == QStringLiteral("20.03.2016"); }},
      {"a save in another file of the folder",
       [] {
         CurrentTask = TTaskData();
         CurrentTask.TaskID = "000001";
         SaveTask("000001");
       },
       [] { return LoadTask("000001"); }},
      {"a clean-up rewrite", [] { RewriteTerms([](TTermData& t) { return t.Termin_ID != QStringLiteral("000006"); }); },
       [] { return !LoadTerm("000006"); }},
      {"a photo stored",
       [] {
         CurrentContact = TContactData();
         CurrentContact.IDNr = "000001";
         SavePhoto("000001", QImage(8, 8, QImage::Format_RGB32));
       },
       [] { return PhotoEntryIDs().contains(QStringLiteral("000001")); }},
      {"a log entry added",
       [] {
         TMeetData meet;
         meet.Date = "14.03.2016";
         meet.Time = "12:00";
         ASSERT_TRUE(AddMeet("000001", meet));
       },
       [] { return FindMeet("000001", "14.03.2016", "12:00").has_value(); }},
      {"a contact log removed", [] { ASSERT_TRUE(DeleteMeetFile("000001")); },
       [] { return !QFileInfo::exists(DataDir + "000001.met"); }},
      {"an emptied contact log removed", [] { ASSERT_TRUE(DeleteMeetFileIfEmpty("000002")); },
       [] { return !QFileInfo::exists(DataDir + "000002.met"); }},
      {"a journal (a contact saved with its photo)",
       [] {
         TContactData c;
         c.IDNr = "000001";
         c.LastName = "Neu";
         SaveContactWithPhoto(c, TPhotoChange{false, QStringLiteral("neu"), QImage(8, 8, QImage::Format_RGB32)});
       },
       [] {
         const auto c = FindContact("000001");
         return c && c->LastName == QStringLiteral("Neu") && PhotoEntryIDs().contains(QStringLiteral("000001"));
       }},
      {"a journal (a contact saved, its photo removed)",
       [] {
         TContactData c;
         c.IDNr = "000003";
         c.LastName = "Ohne Foto";
         SaveContactWithPhoto(c, TPhotoChange{true, {}, {}});
       },
       [] {
         const auto c = FindContact("000003");
         return c && c->LastName == QStringLiteral("Ohne Foto") && !PhotoEntryIDs().contains(QStringLiteral("000003"));
       }},
      {"a journal (a contact deleted with its log)", [] { ASSERT_TRUE(DeleteContactWithData("000001")); },
       [] { return !FindContact("000001") && !QFileInfo::exists(DataDir + "000001.met"); }},
      {"a whole-file write (the own data)",
       [] {
         TOwnData own;
         own.Name = QStringLiteral("Eigen");
         SaveOwnDataRecord(own);
       },
       [] {
         const auto own = ReadOwnData();
         return own && own->Name == QStringLiteral("Eigen");
       }},
      {"the contacts file's header in place",
       [] {
         SetStartPassword("geheim");
         WritePasswordHeader();
       },
       [] {
         StartPassword.clear();
         ReadPasswordHeader();
         return VerifyStartPassword("geheim") && !StartPassword.isEmpty();
       }},
  };
  const auto prepare = FillForEveryWriter;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    {
      SCOPED_TRACE("settled by the fresh lock");
      SetUp();
      prepare();
      CutAt("in-place-redo-written", SaveNinthAnew);
      ASSERT_FALSE(RedoCleared());
      row.write();
      EXPECT_TRUE(row.written());
      EXPECT_TRUE(NinthIsNew());
      EXPECT_TRUE(RedoCleared());
    }
    {
      SCOPED_TRACE("refused while it stays whole");
      SetUp();
      prepare();
      TDataFolderLock held(TermFileName);
      SetFileFaultHook([](const char* call, const QByteArray&) {
        const QByteArray c(call);
        return c == "flush-in-place" || c == "put-back" ? EIO : 0;
      });
      EXPECT_THROW(SaveNinthAnew(), EWriteError);
      SetFileFaultHook({});
      ASSERT_FALSE(RedoCleared());
      const QByteArray redo = FileBytes(DataDir + RedoName);
      QMap<QString, QByteArray> files;
      for (const QString& name : QDir(DataDir).entryList(QDir::Files))
        files[name] = FileBytes(DataDir + name);
      try {
        row.write();
        ADD_FAILURE() << "written past a whole redo record";
      } catch (const EWriteError& e) {
        EXPECT_TRUE(e.Message().contains(RedoName)) << e.Message().toStdString();
      }
      EXPECT_EQ(FileBytes(DataDir + RedoName), redo);
      for (auto it = files.begin(); it != files.end(); ++it)
        EXPECT_EQ(FileBytes(DataDir + it.key()), it.value()) << it.key().toStdString();
      EXPECT_EQ(QDir(DataDir).entryList(QDir::Files), files.keys());
    }
  }
}

// Every user who may write the data files of a shared folder writes and replays its redo
// record: a new one gets the mode a new data file gets.
TEST_F(InPlaceRedo, ANewRedoRecordTakesTheModeOfANewDataFile)
{
  const mode_t mask = ::umask(002);
  SetUp();
  SaveTenTerms();
  struct stat redo {};
  struct stat terms {};
  ASSERT_EQ(::stat(QFile::encodeName(DataDir + RedoName).constData(), &redo), 0);
  ASSERT_EQ(::stat(QFile::encodeName(TermFileName).constData(), &terms), 0);
  ::umask(mask);
  EXPECT_EQ(redo.st_mode & 0777, terms.st_mode & 0777);
  EXPECT_EQ(redo.st_mode & 0777, mode_t(0664));
}

// A data folder copied with hard links (cp -al) shares its cleared redo record with the
// copy. A save here gets a record file of its own: the copy's record stays cleared, and
// this folder's power cut is finished here.
TEST_F(InPlaceRedo, ARedoRecordSharedByAHardLinkWithAnotherFolderIsNotWrittenThrough)
{
  SaveTenTerms();
  ASSERT_TRUE(RedoCleared());
  const QString copy = TestHome() + QStringLiteral("/Documents/Marlevio/Kopie/");
  QDir(copy).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(copy));
  ASSERT_EQ(::link(QFile::encodeName(DataDir + RedoName).constData(), QFile::encodeName(copy + RedoName).constData()), 0);
  const QByteArray copied = FileBytes(copy + RedoName);

  CutAt("in-place-redo-written", SaveNinthAnew);
  EXPECT_EQ(FileBytes(copy + RedoName), copied);
  struct stat own {};
  ASSERT_EQ(::stat(QFile::encodeName(DataDir + RedoName).constData(), &own), 0);
  EXPECT_EQ(own.st_nlink, 1u);
  ASSERT_FALSE(RedoCleared());
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty()) << UnfinishedChangeNotice(TermFileName).toStdString();
  EXPECT_TRUE(NinthIsNew());
  EXPECT_TRUE(RedoCleared());
}

// A data file that another data folder links, in a folder that is a data folder itself: a
// save there was cut after its redo record and left its record half new. A write through
// the link holds that folder's lock file, so it finishes that folder's change first, as
// that folder's own next lock would: the half-new record is never copied into a
// replacement, and no replay is left that no longer fits the file.
TEST_F(InPlaceRedo, AWriteThroughALinkFirstFinishesTheChangeWaitingWhereTheFileLives)
{
  const QString home = DataDir;
  SaveTenTerms();
  const QByteArray before = FileBytes(TermFileName);
  SaveNinthAnew();
  const QByteArray after = FileBytes(TermFileName);
  WriteBytes(TermFileName, before);
  CutAt("in-place-redo-written", SaveNinthAnew);
  WriteBytes(TermFileName, Torn(before, after));
  ASSERT_FALSE(RedoCleared());

  const QString other = TestHome() + QStringLiteral("/Documents/Marlevio/Verknuepft/");
  QDir(other).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(QFile::link(home + "Marlevio.ter", other + "Marlevio.ter"));
  SetDataFolder(other);
  CreateMissingDataFiles();
  ASSERT_TRUE(DeleteTerm("000004"));

  SetDataFolder(home);
  EXPECT_TRUE(RedoCleared());
  { TDataFolderLock lock(TermFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty()) << UnfinishedChangeNotice(TermFileName).toStdString();
  EXPECT_TRUE(NinthIsNew());
  EXPECT_FALSE(LoadTerm("000004"));
}

// A data file linked to a file of a long name (a shared folder's own naming): the record
// beside that file names it, and the next lock finishes it like any other.
TEST_F(InPlaceRedo, ARecordNamingALinkedFileOfALongNameIsFinished)
{
  const QString home = DataDir;
  const QString shared = TestHome() + QStringLiteral("/Documents/Marlevio/Gemeinsam/");
  QDir(shared).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(shared));
  const QString target = shared + QString(200, QLatin1Char('t')) + QStringLiteral(".ter");
  ASSERT_TRUE(QFile::rename(TermFileName, target));
  ASSERT_TRUE(QFile::link(target, TermFileName));
  SaveTenTerms();
  const QByteArray before = FileBytes(target);
  SaveNinthAnew();
  const QByteArray after = FileBytes(target);
  WriteBytes(target, before);
  CutAt("in-place-redo-written", SaveNinthAnew);
  WriteBytes(target, Torn(before, after));
  ASSERT_NE(FileBytes(target), after);
  ASSERT_FALSE(FileBytes(shared + RedoName).isEmpty());

  SetDataFolder(home);
  { TDataFolderLock lock(TaskFileName); }
  EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty()) << UnfinishedChangeNotice(TermFileName).toStdString();
  EXPECT_EQ(FileBytes(target), after);
  EXPECT_TRUE(NinthIsNew());
}

// Two data files linked into one folder (a stick): whatever a change of the second one left
// there is this data folder's to finish as much as the first one's. A power cut in the
// contacts file's in-place save, or a contact delete killed after the stick's journal that
// renames both the contacts file and the photo store: the next lock finishes it, and the
// folder is written again.
TEST_F(InPlaceRedo, AChangeLeftForTheSecondFileLinkedIntoOneFolderIsFinishedByTheNextLock)
{
  const QString stick = TestHome() + QStringLiteral("/Stick/");
  const auto photo = [] {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture;
  };
  const struct {
    const char* what;
    QStringList linked; // the data files that live on the stick
    bool journal;       // a killed contact delete (else a torn in-place contact save)
  } rows[] = {
      {"a torn in-place save of the contacts file, after the appointment file", {"Marlevio.ter", "Marlevio.con"}, false},
      {"a killed contact delete over the contacts file and the photo store", {"Marlevio.con", "Marlevio.pcs"}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    QDir(stick).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(stick));
    for (const QString& name : row.linked) {
      ASSERT_TRUE(QFile::rename(DataDir + name, stick + name));
      ASSERT_TRUE(QFile::link(stick + name, DataDir + name));
    }
    SaveContactOld();
    QByteArray after; // the contacts file as the whole in-place save leaves it
    if (row.journal) {
      CurrentContact.IDNr = QStringLiteral("000001");
      SavePhoto(QStringLiteral("000001"), photo());
      CutAt("journal-written", [] { DeleteContactWithData(QStringLiteral("000001")); });
      const QByteArray journal = FileBytes(stick + "Marlevio.jnl");
      ASSERT_TRUE(journal.contains("Marlevio.con.~mlv") && journal.contains("Marlevio.pcs.~mlv")) << journal.constData();
    } else {
      const QByteArray before = FileBytes(ContactFileName);
      SaveContactAnew();
      after = FileBytes(ContactFileName);
      WriteBytes(stick + "Marlevio.con", before);
      CutAt("in-place-redo-written", SaveContactAnew);
      WriteBytes(stick + "Marlevio.con", Torn(before, after));
      ASSERT_NE(FileBytes(stick + "Marlevio.con"), after);
      ASSERT_NE(FileBytes(stick + RedoName).at(0), '\0');
    }

    { TDataFolderLock lock(TaskFileName); }
    EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty()) << UnfinishedChangeNotice(TaskFileName).toStdString();
    if (row.journal) {
      EXPECT_FALSE(QFileInfo::exists(stick + "Marlevio.jnl"));
      EXPECT_FALSE(ContactExists("000001"));
      EXPECT_FALSE(PhotoEntryIDs().contains(QStringLiteral("000001")));
    } else {
      const QByteArray redo = FileBytes(stick + RedoName);
      EXPECT_TRUE(redo.isEmpty() || redo[0] == '\0');
      EXPECT_EQ(FileBytes(stick + "Marlevio.con"), after);
    }
    EXPECT_NO_THROW(SaveATask());
    EXPECT_NO_THROW(SaveContactOld());
    for (const QString& name : row.linked)
      EXPECT_TRUE(QFileInfo(DataDir + name).isSymLink()) << name.toStdString();
  }
}

// A write in place that grows its file and stops part way inside a sector (a full disk, a
// file size limit), whose cut back to the old size fails too: the file holds the new bytes
// up to that byte and nothing behind them. The next lock writes the new record whole, as
// the writer's log says it will, and the folder is written again; the user need not
// remove the redo record.
TEST_F(InPlaceRedo, AGrowingWriteThatStoppedInsideASectorAndWasNotCutBackIsFinishedByTheNextLock)
{
  const auto oneContact = [] {
    TContactData c;
    c.IDNr = "000001";
    c.LastName = "Erster";
    SaveContactRecord(c, c.IDNr);
  };
  const auto secondContact = [] {
    TContactData c;
    c.IDNr = "000002";
    c.LastName = "Zweiter";
    c.Description = QString(1500, QLatin1Char('z'));
    SaveContactRecord(c, c.IDNr);
  };
  struct {
    const char* what;
    QString file;
    std::function<void()> prepare;
    std::function<void()> save;
    qint64 stop; // bytes of the write that reached the file
  } rows[] = {
      {"an appointment appended, stopped in its first sector", TermFileName, SaveTenTerms,
       [] { StoreTerm(Term("000011")); }, 40},
      {"an appointment appended, stopped in its second sector", TermFileName, SaveTenTerms,
       [] { StoreTerm(Term("000011")); }, 300},
      {"a contact appended, stopped in its fourth sector", ContactFileName, oneContact, secondContact, 1700},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QByteArray before, after;
    SavedAndPutBack(row.prepare, row.file, row.save, &before, &after);
    ASSERT_NE((before.size() + row.stop) % 512, 0);
    {
      const TWriteLimit limit(before.size() + row.stop);
      ASSERT_TRUE(limit.Active());
      SetFileFaultHook([](const char* call, const QByteArray&) { return QByteArray(call) == "put-back" ? EIO : 0; });
      EXPECT_THROW(row.save(), EWriteError);
      SetFileFaultHook({});
    }
    ASSERT_EQ(FileBytes(row.file), after.left(before.size() + row.stop)) << "stopped inside a sector, not cut back";
    ASSERT_FALSE(RedoCleared());

    { TDataFolderLock lock(TaskFileName); }
    EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty()) << UnfinishedChangeNotice(TaskFileName).toStdString();
    EXPECT_EQ(FileBytes(row.file), after);
    EXPECT_TRUE(RedoCleared());
    CurrentTask = TTaskData();
    CurrentTask.TaskID = "000001";
    EXPECT_NO_THROW(SaveTask("000001"));
  }
}

namespace {

// The first byte where two versions of a file differ.
qsizetype FirstChange(const QByteArray& before, const QByteArray& after)
{
  qsizetype first = 0;
  while (first < before.size() && first < after.size() && before[first] == after[first])
    ++first;
  return first;
}

// Where a write that stopped inside the old bytes of a 512-byte piece stops: at a changed
// byte of the piece with another changed byte before it, so that the piece holds new bytes
// up to there and old ones from there on, neither all old nor all new. piece counts the
// pieces with two changed bytes or more (-1: the last); -1 when there is none.
qsizetype StopInsideOldBytes(const QByteArray& before, const QByteArray& after, int piece)
{
  QList<QList<qsizetype>> pieces;
  for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i) {
    if (before[i] == after[i])
      continue;
    if (pieces.isEmpty() || pieces.last().first() / 512 != i / 512)
      pieces.append(QList<qsizetype>());
    pieces.last().append(i);
  }
  pieces.removeIf([](const QList<qsizetype>& changed) { return changed.size() < 2; });
  if (pieces.isEmpty() || piece >= pieces.size())
    return -1;
  const QList<qsizetype>& changed = piece < 0 ? pieces.last() : pieces[piece];
  return changed[changed.size() / 2];
}

// A byte that is neither of the two.
char NeitherByte(char a, char b)
{
  for (const char c : {'#', '*', '~'})
    if (c != a && c != b)
      return c;
  return '\0';
}

void EditNinthLong()
{
  ASSERT_TRUE(LoadTerm("000009"));
  CurrentTerm.Description = QString(250, QLatin1Char('n'));
  CurrentTerm.Contact = QStringLiteral("Neu");
  SaveTerm("000009");
}

} // namespace

// An edit written in place over a record whose data write came back short (the disk took
// the new bytes up to a point inside a sector, then failed) and whose old bytes could not
// be put back either: the file holds the new bytes up to that point and the old ones
// behind it. The next lock writes the new record whole, as the writer's log says it will,
// and the folder is written again. Someone else's bytes in that piece (neither new up to
// a point nor old from there on) are not this write's, and the record waits as for a
// file that is not its own.
TEST_F(InPlaceRedo, AnEditWhoseWriteStoppedInsideTheOldBytesAndWasNotPutBackIsFinishedByTheNextLock)
{
  const auto header = [](char c) {
    return [c] { TRecordFile(ContactFileName, {PasswordHeaderSize, TContactData::Size}).WriteHeader(QByteArray(21, c)); };
  };
  struct {
    const char* what;
    QString file;
    std::function<void()> prepare;
    std::function<void()> save;
    int piece; // the write stopped in this piece of its changed ones (StopInsideOldBytes)
  } rows[] = {
      {"an appointment edited, stopped in its first sector", TermFileName, SaveTenTerms, EditNinthLong, 0},
      {"an appointment edited, stopped in its last sector", TermFileName, SaveTenTerms, EditNinthLong, -1},
      {"a contact edited, stopped in a later sector", ContactFileName, SaveContactOld, SaveContactAnew, 2},
      {"the contacts file's header, stopped half way", ContactFileName, header('a'), header('k'), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QByteArray before, after;
    SavedAndPutBack(row.prepare, row.file, row.save, &before, &after);
    ASSERT_EQ(after.size(), before.size());
    const qsizetype stop = StopInsideOldBytes(before, after, row.piece);
    ASSERT_GT(stop, 0);
    const QByteArray stopped = after.left(stop) + before.mid(stop);
    ASSERT_NE(stopped, after) << "new bytes behind the stop";
    ASSERT_NE(stopped, before);
    SetFileFaultHook([&](const char* call, const QByteArray& path) {
      const QByteArray c(call);
      if (c == "put-back")
        return EIO;
      if (c != "write-in-place")
        return 0;
      // The write came back short: the new bytes reached the file up to the stop.
      const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
      const qsizetype first = FirstChange(before, after);
      const bool written = fd >= 0 && ::pwrite(fd, after.constData() + first, size_t(stop - first), first) == stop - first;
      if (fd >= 0)
        ::close(fd);
      return written ? EIO : EBADF;
    });
    EXPECT_THROW(row.save(), EWriteError);
    SetFileFaultHook({});
    ASSERT_EQ(FileBytes(row.file), stopped) << "stopped inside the old bytes, not put back";
    ASSERT_FALSE(RedoCleared());

    {
      SCOPED_TRACE("a byte of someone else's at the stop");
      QByteArray foreign = stopped;
      foreign[stop] = NeitherByte(before[stop], after[stop]);
      WriteBytes(row.file, foreign);
      { TDataFolderLock lock(TaskFileName); }
      const QString notice = UnfinishedChangeNotice(TaskFileName);
      EXPECT_TRUE(notice.contains("stehen weder die alten noch die neuen Bytes")) << notice.toStdString();
      EXPECT_EQ(FileBytes(row.file), foreign);
      EXPECT_FALSE(RedoCleared());
    }

    WriteBytes(row.file, stopped);
    { TDataFolderLock lock(TaskFileName); }
    EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty()) << UnfinishedChangeNotice(TaskFileName).toStdString();
    EXPECT_EQ(FileBytes(row.file), after);
    EXPECT_TRUE(RedoCleared());
    EXPECT_NO_THROW(SaveATask());
    EXPECT_NO_THROW(StoreTerm(Term("000012")));
    EXPECT_TRUE(LoadTerm("000012"));
  }
}

// A redo record of the second version (one digest of the old bytes per sector piece), left
// by an earlier version of the program before an upgrade: it is finished by its own
// rules. A piece torn at a sector boundary or holding its old bytes fits; a stop inside
// the old bytes cannot be told from someone else's bytes by a digest and waits, as it
// always did.
TEST_F(InPlaceRedo, ARedoRecordOfTheSecondVersionIsFinishedByItsOwnRules)
{
  SaveTenTerms();
  const QByteArray before = FileBytes(TermFileName);
  EditNinthLong();
  const QByteArray after = FileBytes(TermFileName);
  const qsizetype offset = 8 * TTermData::Size;
  ASSERT_EQ(before.left(offset), after.left(offset));
  ASSERT_EQ(before.mid(offset + TTermData::Size), after.mid(offset + TTermData::Size));
  ASSERT_LT(offset / 512, (offset + TTermData::Size - 1) / 512) << "across a sector";
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(TermFileName).constData(), &st), 0);
  const QByteArray file = QByteArray::number(quint64(st.st_dev)) + '-' + QByteArray::number(quint64(st.st_ino)) + '-' +
                          QByteArray::number(before.size());
  QByteArray digests;
  for (qsizetype at = offset; at < offset + TTermData::Size; at = (at / 512 + 1) * 512)
    digests += QCryptographicHash::hash(before.mid(at, std::min<qsizetype>((at / 512 + 1) * 512, offset + TTermData::Size) - at),
                                        QCryptographicHash::Sha256);
  const QByteArray redo = CraftedRedo("Marlevio.ter", file, QByteArray::number(offset),
                                      QByteArray::number(TTermData::Size), after.mid(offset, TTermData::Size), digests);
  const qsizetype inside = StopInsideOldBytes(before, after, 0);
  ASSERT_GT(inside, 0);
  struct {
    const char* what;
    QByteArray there;
    bool finished;
  } rows[] = {
      {"torn at the sector boundary", Torn(before, after), true},
      {"the old bytes", before, true},
      {"stopped inside the old bytes", after.left(inside) + before.mid(inside), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes(TermFileName, row.there);
    WriteBytes(DataDir + RedoName, redo);
    { TDataFolderLock lock(TaskFileName); }
    const QString notice = UnfinishedChangeNotice(TaskFileName);
    if (row.finished) {
      EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
      EXPECT_EQ(FileBytes(TermFileName), after);
      EXPECT_TRUE(RedoCleared());
    } else {
      EXPECT_TRUE(notice.contains("stehen weder die alten noch die neuen Bytes")) << notice.toStdString();
      EXPECT_EQ(FileBytes(TermFileName), row.there);
      EXPECT_FALSE(RedoCleared());
    }
  }
}

// A redo record holds the new bytes and the old ones they overwrite and is read back up to a
// mebibyte: every write the writer takes must give a record the next lock reads and
// finishes, and one too long for that is refused before anything is written. Lengths
// about the limit, over old bytes all the way.
TEST_F(InPlaceRedo, EveryInPlaceWriteTakenLeavesARedoRecordTheNextLockFinishes)
{
  const QByteArray old(600000, 'o');
  qint64 longest = 0;
  for (const qint64 size : {500000, 524060, 524070, 524071, 524100, 524288}) {
    SCOPED_TRACE(size);
    WriteBytes(TermFileName, old);
    WriteBytes(DataDir + RedoName, {});
    const QByteArray fresh(qsizetype(size), 'n');
    bool taken = true;
    CutAt("in-place-redo-written", [&] {
      TDataFolderLock held(TermFileName);
      const int fd = ::open(QFile::encodeName(TermFileName).constData(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      try {
        WriteInPlace(fd, TermFileName, 0, fresh.constData(), size);
      } catch (const EWriteError&) {
        taken = false;
      }
      ::close(fd);
      if (!taken)
        throw TPowerCut(); // the cut that never came, for CutAt
    });
    if (!taken) {
      EXPECT_EQ(FileBytes(TermFileName), old);
      EXPECT_TRUE(RedoCleared());
      continue;
    }
    longest = std::max(longest, size);
    ASSERT_FALSE(RedoCleared());
    { TDataFolderLock lock(TaskFileName); }
    EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty()) << UnfinishedChangeNotice(TaskFileName).toStdString();
    EXPECT_EQ(FileBytes(TermFileName), fresh + old.mid(qsizetype(size)));
    EXPECT_TRUE(RedoCleared());
  }
  EXPECT_GE(longest, 500000) << "records of every size a save writes";
}

// A data folder copied (another inode for every file) after a power cut that came once the
// record stood whole in its file, before its redo record was cleared: every byte the
// record names stands already, there is nothing to finish, and it is cleared without a
// write. A copy whose bytes are not all new still waits (ARedoRecordIsCarriedOutOnly...).
TEST_F(InPlaceRedo, ACopiedFolderWhoseNewBytesAllStandClearsItsRedoRecord)
{
  struct {
    const char* what;
    std::function<void()> save;
  } rows[] = {
      {"an appointment edited", SaveNinthAnew},
      {"an appointment appended", [] { StoreTerm(Term("000011")); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    SaveTenTerms();
    CutAt("in-place-flushed", row.save);
    ASSERT_FALSE(RedoCleared());
    const QByteArray after = FileBytes(TermFileName);
    // The copy: the same bytes in another file; the original stays, so that its inode is
    // not handed on to the copy.
    ASSERT_TRUE(QFile::rename(TermFileName, TermFileName + ".alt"));
    WriteBytes(TermFileName, after);

    { TDataFolderLock lock(TaskFileName); }
    EXPECT_TRUE(UnfinishedChangeNotice(TaskFileName).isEmpty()) << UnfinishedChangeNotice(TaskFileName).toStdString();
    EXPECT_TRUE(RedoCleared());
    EXPECT_EQ(FileBytes(TermFileName), after);
    CurrentTask = TTaskData();
    CurrentTask.TaskID = "000001";
    EXPECT_NO_THROW(SaveTask("000001"));
  }
}

// File systems that hand out full 64-bit inode numbers (hashed by a union mount, a share's
// server numbers, FUSE) and device numbers: a record written there names its file with up
// to 20 digits and is read back whole. A number past 64 bits or of more digits than any
// has is none of ours. Seen through the backup's copy, which judges the file by its bytes.
TEST_F(InPlaceRedo, ARecordNamingAFileByA64BitInodeIsReadWhole)
{
  const struct {
    const char* what;
    const char* device; // empty: as written
    const char* inode;
    bool whole;
  } rows[] = {
      {"as written", "", "", true},
      {"an inode of 2^63 + 1", "", "9223372036854775809", true},
      {"device and inode the largest 64-bit number", "18446744073709551615", "18446744073709551615", true},
      {"an inode of 2^64", "", "18446744073709551616", false},
      {"an inode of 21 digits", "", "000000000000000000001", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    SaveTenTerms();
    const QByteArray before = FileBytes(TermFileName);
    CutAt("in-place-redo-written", SaveNinthAnew);
    ASSERT_EQ(FileBytes(TermFileName), before);
    QByteArray redo = FileBytes(DataDir + RedoName);
    const qsizetype start = redo.indexOf('\n', redo.indexOf('\n') + 1) + 1;
    const qsizetype end = redo.indexOf('\n', start);
    QList<QByteArray> file = redo.mid(start, end - start).split('-');
    ASSERT_EQ(file.size(), 3);
    if (*row.device)
      file[0] = row.device;
    if (*row.inode)
      file[1] = row.inode;
    redo = redo.left(start) + file.join('-') + redo.mid(end, redo.size() - 32 - end);
    WriteBytes(DataDir + RedoName, redo + QCryptographicHash::hash(redo, QCryptographicHash::Sha256));
    const QString copy = TestHome() + QStringLiteral("/Kopie.ter");
    WriteBytes(copy, before);

    EXPECT_TRUE(FinishRedoRecordInCopy(DataDir, QFile::encodeName(copy)).isEmpty());
    EXPECT_EQ(FileBytes(copy) != before, row.whole);
    EXPECT_EQ(FindRedoRecord(DataDir).Whole, row.whole);
    QFile::remove(copy);
  }
}

// A data file linked to a file whose name breaks the line: its name in the record would
// read back as a cut record, and a torn write would stay torn. The save is refused before
// anything is written, as a journal refuses such a name.
TEST_F(InPlaceRedo, ASaveIntoALinkedFileWhoseNameBreaksTheLineIsRefused)
{
  const QString shared = TestHome() + QStringLiteral("/Documents/Marlevio/Gemeinsam/");
  QDir(shared).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(shared));
  SaveTenTerms();
  const QString target = shared + QStringLiteral("Ter\nmine.ter");
  ASSERT_TRUE(QFile::rename(TermFileName, target));
  ASSERT_TRUE(QFile::link(target, TermFileName));
  const QByteArray before = FileBytes(target);
  try {
    SaveNinthAnew();
    ADD_FAILURE() << "saved in place";
  } catch (const EWriteError& e) {
    EXPECT_TRUE(e.Message().contains(
        QStringLiteral("Datei %1 kann nicht geschrieben werden: Ihr Pfad enthält einen Zeilenumbruch.").arg(target)))
        << e.Message().toStdString();
  }
  EXPECT_EQ(FileBytes(target), before);
  EXPECT_FALSE(QFileInfo::exists(shared + RedoName));
}
