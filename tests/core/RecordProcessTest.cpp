// Two real processes on one data folder: the folder lock between them, and a process
// killed in the middle of a whole-file rewrite.
#include "CoreTestSupport.h"
#include "RecordChildProcess.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "FuncUnit.h"
#include "FolderWait.h"
#include "RecordFields.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RecordProcess : public TDataFolderTest {
protected:
  const QString Second = TestHome() + QStringLiteral("/Documents/Marlevio/Zweitdaten/");
  const QString Stick = TestHome() + QStringLiteral("/Stick/");

  // The contacts file moved to a stick and linked from this data folder and from Second,
  // as two data folders share it on a stick or in a synchronised folder.
  void LinkContactsFromTwoFolders()
  {
    const QString first = DataDir;
    for (const QString& folder : {Second, Stick}) {
      QDir(folder).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(folder));
    }
    ASSERT_TRUE(QFile::rename(ContactFileName, Stick + "Marlevio.con"));
    ASSERT_TRUE(QFile::link(Stick + "Marlevio.con", ContactFileName));
    SetDataFolder(Second);
    ASSERT_TRUE(QFile::link(Stick + "Marlevio.con", ContactFileName));
    CreateMissingDataFiles();
    SetDataFolder(first);
  }
};

QByteArray PhotoEntry(const QString& id)
{
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  QByteArray entry(4 + 263, '\0');
  PutInt32(entry.data(), 263 + jpeg.size());
  PutShortString(entry.data() + 4, 6, id);
  return entry + jpeg;
}

// What another program's open of the folder's lock file gets now, tried once: LOCK_SH
// for a reader, LOCK_EX for a writer.
bool AnotherGetsTheLock(const QString& folder, int operation)
{
  const int fd = ::open(QFile::encodeName(folder + "/Marlevio.lck").constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return true;
  const bool got = ::flock(fd, operation | LOCK_NB) == 0;
  ::close(fd);
  return got;
}

} // namespace

TEST_F(RecordProcess, SaveFailsWithTheOpenFailureWhileAnotherProcessHoldsTheFolder)
{
  StoreTerm(Term("000001"));
  const QByteArray before = FileBytes(TermFileName);

  TRecordChild holder({"hold", "0"});
  ASSERT_TRUE(holder.WaitFor("LOCKED")) << holder.Output().constData();
  EXPECT_TRUE(IsFileUnavailable(TermFileName));

  CurrentTerm = Term("000002");
  QElapsedTimer waited;
  waited.start();
  try {
    SaveTerm("000002");
    FAIL() << "the save went through";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(TermFileName, FolderBusyReason()));
  }
  // It tried again before giving up (a lower bound only: no timing target here).
  EXPECT_GE(waited.elapsed(), (TDataFolderLock::Attempts - 1) * TDataFolderLock::RetryMs * 8 / 10);
  EXPECT_EQ(FileBytes(TermFileName), before);
}

TEST_F(RecordProcess, HolderThatLetsGoWithinTheRetryDoesNotMakeASaveFail)
{
  TRecordChild holder({"hold", "60"});
  ASSERT_TRUE(holder.WaitFor("LOCKED"));
  StoreTerm(Term("000001"));
  EXPECT_EQ(ReadTerms().size(), 1);
  EXPECT_TRUE(holder.Finish());
}

// Two data folders whose contacts file is one file elsewhere (each folder holds a link
// to it, on a stick or in a synchronised folder): two programs saving through them at the
// same time keep every save either reports as done.
TEST_F(RecordProcess, TwoDataFoldersLinkingOneFileKeepEverySaveOfBoth)
{
  const QString first = DataDir;
  ASSERT_NO_FATAL_FAILURE(LinkContactsFromTwoFolders());

  constexpr int Each = 200;
  SetDataFolder(first);
  TRecordChild one({"add-contacts", QStringLiteral("1+%1").arg(Each)});
  SetDataFolder(Second);
  TRecordChild two({"add-contacts", QStringLiteral("%1+%2").arg(Each + 1).arg(Each)});
  SetDataFolder(first);
  EXPECT_TRUE(one.WaitFor("DONE")) << one.Output().constData();
  EXPECT_TRUE(two.WaitFor("DONE")) << two.Output().constData();

  QSet<QString> ids;
  ScanContactListFields([&](const TContactData& c) { ids.insert(c.IDNr); });
  EXPECT_EQ(ids.size(), 2 * Each);
  EXPECT_EQ(QFileInfo(Stick + "Marlevio.con").size(), PasswordHeaderSize + 2 * Each * TContactData::Size);
  EXPECT_TRUE(QFileInfo(ContactFileName).isSymLink());
}

// A program killed in the middle of a save through its data folder's link leaves the
// redo record in its own folder. A save through the other folder comes after it: the
// killed save is finished first, and its replay at the first folder's next start never
// undoes the later one.
TEST_F(RecordProcess, ASaveThroughAnotherFolderIsNotUndoneByTheKilledSavesRedoRecord)
{
  const QString first = DataDir;
  TContactData c;
  c.IDNr = QStringLiteral("000001");
  c.LastName = QStringLiteral("Vorher");
  SaveContactRecord(c, c.IDNr);
  ASSERT_NO_FATAL_FAILURE(LinkContactsFromTwoFolders());

  SetDataFolder(first);
  {
    TRecordChild killed({"add-contacts", "1+1", "in-place-redo-written"});
    ASSERT_TRUE(killed.WaitFor("STOPPED")) << killed.Output().constData();
    killed.Kill();
  }
  SetDataFolder(Second);
  c.LastName = QStringLiteral("Danach");
  SaveContactRecord(c, c.IDNr);
  SetDataFolder(first);
  { TDataFolderLock lock(ContactFileName); } // the first folder's next start
  EXPECT_TRUE(UnfinishedChangeNotice(ContactFileName).isEmpty()) << UnfinishedChangeNotice(ContactFileName).toStdString();
  const std::optional<TContactData> stored = FindContact(c.IDNr);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->LastName, QStringLiteral("Danach"));
}

// Readers share the folder: while another program reads (holding its reader's lock for
// as long as it likes), this one reads too, its look before a read finds the folder free,
// and only a writer waits; a write nested in a read of this process takes the folder for
// itself once the other reader is done, instead of refusing as if it were write-protected.
TEST_F(RecordProcess, ReadersShareTheFolderAndAWriteNestedInAReadWaitsForTheOtherReader)
{
  StoreTerm(Term("000001"));
  {
    TRecordChild reader({"hold-read", "0"});
    ASSERT_TRUE(reader.WaitFor("LOCKED")) << reader.Output().constData();
    EXPECT_FALSE(IsFileUnavailable(TermFileName));
    try {
      EXPECT_EQ(ReadTerms().size(), 1);
      EXPECT_EQ(TermsBetween(QDate(2016, 3, 14), QDate(2016, 3, 20)).size(), 1);
    } catch (const Exception& e) {
      ADD_FAILURE() << "refused beside another reader: " << e.Message().toStdString();
    }
    EXPECT_TRUE(AnotherGetsTheLock(DataDir, LOCK_SH));
    EXPECT_FALSE(AnotherGetsTheLock(DataDir, LOCK_EX));
  }
  TRecordChild reader({"hold-read", "300"});
  ASSERT_TRUE(reader.WaitFor("LOCKED")) << reader.Output().constData();
  {
    const TDataFolderLock read(TermFileName);
    EXPECT_FALSE(read.ReadOnly());
    EXPECT_EQ(ReadTerms().size(), 1);
    StoreTerm(Term("000002"));
    EXPECT_FALSE(AnotherGetsTheLock(DataDir, LOCK_SH)) << "the write nested in the read holds the folder alone";
  }
  EXPECT_TRUE(reader.Finish()) << reader.Output().constData();
  EXPECT_EQ(ReadTerms().size(), 2);
}

// A reader that finds what a killed writer left (an in-place save's redo record, a
// journal of a change over several files) finishes it under the exclusive lock, which no
// other program shares meanwhile, and reads the finished data.
TEST_F(RecordProcess, AReaderFinishesWhatAKilledWriterLeftUnderTheExclusiveLockAndReadsItFinished)
{
  const struct {
    const char* left;
    QStringList killedAt;  // the child's operation, stopped where it leaves the change
    const char* finishing; // the step of the finish
    QString waitingFile;
    std::function<bool()> readsFinished;
  } rows[] = {
      {"a redo record", {"save-term", "000001", "in-place-redo-written"}, "in-place-redo-replayed", "Marlevio.redo",
       [] {
         const QList<TTermData> week = TermsBetween(QDate(2016, 3, 14), QDate(2016, 3, 20));
         return week.size() == 2 && (week[0].Contact == QStringLiteral("Neuer Kontakt") ||
                                     week[1].Contact == QStringLiteral("Neuer Kontakt"));
       }},
      {"a journal", {"delete-contact", "000001", "journal-written"}, "journal-done", "Marlevio.jnl",
       [] { return ContactListRows(QString()).size() == 1 && !FindContact(QStringLiteral("000001")); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.left);
    SetUp();
    StoreTerm(Term("000001"));
    StoreTerm(Term("000002"));
    for (const char* id : {"000001", "000002"}) {
      TContactData c;
      c.IDNr = QString::fromLatin1(id);
      c.LastName = QStringLiteral("Kontakt ") + c.IDNr;
      SaveContactRecord(c, c.IDNr);
    }
    {
      TRecordChild killed(row.killedAt);
      ASSERT_TRUE(killed.WaitFor("STOPPED")) << killed.Output().constData();
      killed.Kill();
    }
    ASSERT_GT(QFileInfo(DataDir + row.waitingFile).size(), 0);
    int finishes = 0;
    bool shared = false;
    SetRecordStepObserver([&](const char* step) {
      if (std::string(step) != row.finishing)
        return;
      ++finishes;
      shared = shared || AnotherGetsTheLock(DataDir, LOCK_SH);
    });
    bool finished = false;
    try {
      finished = row.readsFinished();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
    SetRecordStepObserver({});
    EXPECT_TRUE(finished);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(shared) << "another reader shared the folder while the change was finished";
    EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty()) << UnfinishedChangeNotice(TermFileName).toStdString();
    EXPECT_FALSE(QFile::exists(DataDir + "Marlevio.jnl"));
    const QByteArray redo = QFile::exists(DataDir + "Marlevio.redo") ? FileBytes(DataDir + "Marlevio.redo") : QByteArray();
    EXPECT_TRUE(redo.isEmpty() || redo.at(0) == '\0') << "a whole redo record is left";
  }
}

TEST_F(RecordProcess, KilledHolderDoesNotBlockTheNext)
{
  TRecordChild holder({"hold", "0"});
  ASSERT_TRUE(holder.WaitFor("LOCKED"));
  holder.Kill();
  EXPECT_FALSE(IsFileUnavailable(TermFileName));
  StoreTerm(Term("000001"));
  EXPECT_EQ(ReadTerms().size(), 1);
}

TEST_F(RecordProcess, KilledInTheMiddleOfARewriteLeavesOldOrNewContent)
{
  const QStringList oldIds{"000001", "000002", "000003"};
  QStringList withSeries = oldIds;
  for (int i = 0; i < 500; ++i)
    withSeries.append(QString::number(100000 + i));
  struct {
    const char* name;
    QStringList args;
    bool expectNew;
    QStringList newIds; // of the appointment file
  } rows[] = {
      {"delete, half written", {"delete-term", "000002", "rewrite-half"}, false, {}},
      {"delete, before the rename", {"delete-term", "000002", "rewrite-before-commit"}, false, {}},
      {"delete, after the rename", {"delete-term", "000002", "rewrite-committed"}, true, {"000001", "000003"}},
      {"replace, half written", {"replace-term", "000001", "rewrite-half"}, false, {}},
      {"replace, before the rename", {"replace-term", "000001", "rewrite-before-commit"}, false, {}},
      {"replace, after the rename", {"replace-term", "000001", "rewrite-committed"}, true, {"000002", "000003", "000001"}},
      {"series, half written", {"append-series", "500", "rewrite-half"}, false, {}},
      {"series, before the rename", {"append-series", "500", "rewrite-before-commit"}, false, {}},
      {"series, after the rename", {"append-series", "500", "rewrite-committed"}, true, withSeries},
      {"own data, half written", {"save-own", "Neu GmbH", "rewrite-half"}, false, {}},
      {"own data, after the rename", {"save-own", "Neu GmbH", "rewrite-committed"}, true, {}},
      {"photo delete, before the rename", {"delete-photo", "000002", "rewrite-before-commit"}, false, {}},
      {"photo delete, after the rename", {"delete-photo", "000002", "rewrite-committed"}, true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    for (const QString& id : oldIds)
      StoreTerm(Term(id));
    OwnData = TOwnData();
    OwnData.Firma = "Alt GmbH";
    SaveOwnData();
    WriteBytes(PhotoFileName, PhotoEntry("000001") + PhotoEntry("000002"));
    const QString file = row.args[0] == "save-own"       ? OwnDataFileName
                         : row.args[0] == "delete-photo" ? PhotoFileName
                                                         : TermFileName;
    const QByteArray before = FileBytes(file);

    TRecordChild child(row.args);
    ASSERT_TRUE(child.WaitFor("STOPPED")) << child.Output().constData();
    child.Kill();

    const QByteArray after = FileBytes(file);
    if (!row.expectNew) {
      EXPECT_EQ(after, before);
    } else if (file == TermFileName) {
      QStringList ids;
      GetTermIDs(&ids);
      EXPECT_EQ(ids, row.newIds);
    } else if (file == OwnDataFileName) {
      ASSERT_TRUE(LoadOwnData());
      EXPECT_EQ(OwnData.Firma, "Neu GmbH");
    } else {
      EXPECT_EQ(after, PhotoEntry("000001"));
    }
    // The folder is free again for the next operation.
    StoreTerm(Term("000009"));
  }
}

namespace {

// The test's own reading of the files, from their layouts alone: the IDs of the contacts
// file (21-byte header, 3196-byte records, the ID a string[6] at 0) and of the photo store
// (entries of a 32-bit length, then the ID as string[6], the link, the picture).
QStringList RawContactIDs(const QByteArray& file)
{
  QStringList ids;
  for (qsizetype at = 21; at + 3196 <= file.size(); at += 3196)
    ids << QString::fromLatin1(file.mid(at + 1, std::min<int>(quint8(file[at]), 6)));
  return ids;
}

QStringList RawPhotoIDs(const QByteArray& file)
{
  QStringList ids;
  for (qsizetype at = 0; at + 4 + 7 <= file.size();) {
    const qint32 length = GetInt32(file.constData() + at);
    if (length < 263 || at + 4 + length > file.size())
      return ids << QStringLiteral("(damaged)");
    ids << QString::fromLatin1(file.mid(at + 5, std::min<int>(quint8(file[at + 4]), 6)));
    at += 4 + length;
  }
  return ids;
}

TMeetData LogEntry(const QString& date, const QString& note)
{
  TMeetData m;
  m.Date = date;
  m.Time = QStringLiteral("09:00");
  m.Typ = QStringLiteral("Telefonat");
  m.Note = note;
  return m;
}

class KillTest : public TDataFolderTest {
protected:
  // Puts the folder back to the bytes of files (nothing else left in it).
  void Restore(const QMap<QString, QByteArray>& files)
  {
    QDir dir(DataDir);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
      dir.remove(name);
    for (auto it = files.begin(); it != files.end(); ++it)
      WriteBytes(DataDir + it.key(), it.value());
  }

  // Contacts 000001 to 000003, each with a photo and a log of entries entries.
  static void SaveThreeContacts(int entries)
  {
    for (const QString id : {"000001", "000002", "000003"}) {
      TContactData c;
      c.IDNr = id;
      c.LastName = QStringLiteral("Person ") + id;
      SaveContactRecord(c, id);
      for (int day = 1; day <= entries; ++day)
        ASSERT_TRUE(AddMeet(id, LogEntry(QStringLiteral("%1.03.2016").arg(day, 2, 10, QLatin1Char('0')), id)));
    }
    WriteBytes(PhotoFileName, PhotoEntry("000001") + PhotoEntry("000002") + PhotoEntry("000003"));
  }

  // The next start in a process of its own, then the folder as it is.
  QMap<QString, QByteArray> AfterNextStart()
  {
    TRecordChild start({"start", "-"});
    EXPECT_TRUE(start.Finish()) << start.Output().constData();
    return FolderBytes(DataDir);
  }
};

} // namespace

TEST_F(KillTest, DeletingAContactLeavesItWithPhotoAndLogOrNoneOfThemAndNothingForTheNextContact)
{
  ASSERT_NO_FATAL_FAILURE(SaveThreeContacts(2));
  const auto before = FolderBytes(DataDir);

  // The whole delete once, read back by the test's own reader.
  ASSERT_TRUE(DeleteContactWithData("000002"));
  const auto after = FolderBytes(DataDir);
  ASSERT_EQ(RawContactIDs(after["Marlevio.con"]), QStringList({"000001", "000003"}));
  ASSERT_EQ(RawPhotoIDs(after["Marlevio.pcs"]), QStringList({"000001", "000003"}));
  ASSERT_FALSE(after.contains("000002.met"));
  ASSERT_EQ(after["000001.met"], before["000001.met"]);
  ASSERT_EQ(after["000003.met"], before["000003.met"]);

  TKillTally tally;
  KillSweep({"delete-contact", "000002"}, 20, QStringLiteral(RECORD_CHILD), [&] { Restore(before); },
            [&](TKillTally& t) {
              const auto now = AfterNextStart();
              t.Count(now, before, after);
              // What the next new contact would be shown.
              const QString fresh = NewContactID();
              if (RawPhotoIDs(now["Marlevio.pcs"]).contains(fresh) || now.contains(fresh + ".met"))
                ++t.Inherited;
            },
            tally);
  tally.ExpectNoHarm("contact delete");
}

TEST_F(KillTest, TheFirstEntryOfAContactLogIsThereWholeOrNotAtAll)
{
  TContactData c;
  c.IDNr = QStringLiteral("000001");
  SaveContactRecord(c, c.IDNr);
  const auto before = FolderBytes(DataDir);
  TKillTally tally;
  QMap<QString, QByteArray> after;
  {
    TRecordChild whole({"add-meet", "000001"});
    ASSERT_TRUE(whole.Finish()) << whole.Output().constData();
    after = FolderBytes(DataDir);
    const QByteArray log = after["000001.met"];
    ASSERT_EQ(log.size(), 221);
    ASSERT_EQ(log.mid(0, 11), QByteArray("\x0a" "14.03.2016"));
    ASSERT_EQ(log.mid(11, 6), QByteArray("\x05" "10:30"));
  }
  KillSweep({"add-meet", "000001"}, 20, QStringLiteral(RECORD_CHILD), [&] { Restore(before); },
            [&](TKillTally& t) { t.Count(AfterNextStart(), before, after); }, tally);
  tally.ExpectNoHarm("first contact-log entry");
}

TEST_F(KillTest, AnInPlaceSaveAndAnAcknowledgementAreOldOrNewAtEveryStepAndATornSaveIsMadeWhole)
{
  // The ninth appointment lies across the first 4 KiB page of the file.
  for (int i = 1; i <= 10; ++i) {
    TTermData t = Term(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
    t.Remind = true;
    StoreTerm(t);
  }
  const auto before = FolderBytes(DataDir);
  for (const char* op : {"save-term", "ack-term"}) {
    SCOPED_TRACE(op);
    Restore(before);
    QMap<QString, QByteArray> after;
    {
      TRecordChild whole({op, "000009"});
      ASSERT_TRUE(whole.Finish()) << whole.Output().constData();
      after = FolderBytes(DataDir);
      ASSERT_NE(after, before);
    }
    TKillTally tally;
    KillSweep({op, "000009"}, 20, QStringLiteral(RECORD_CHILD), [&] { Restore(before); },
              [&](TKillTally& t) { t.Count(AfterNextStart(), before, after); }, tally);
    tally.ExpectNoHarm(op);
  }

  // Killed with its redo record on the disk, while the overwrite had put only the first
  // page's part of the record there (what a power cut leaves of it).
  Restore(before);
  const QByteArray oldFile = before["Marlevio.ter"];
  QByteArray newFile;
  {
    TRecordChild whole({"save-term", "000009"});
    ASSERT_TRUE(whole.Finish());
    newFile = FileBytes(TermFileName);
  }
  Restore(before);
  TRecordChild child({"save-term", "000009", "in-place-redo-written"});
  ASSERT_TRUE(child.WaitFor("STOPPED")) << child.Output().constData();
  child.Kill();
  ASSERT_EQ(FileBytes(TermFileName), oldFile);
  WriteBytes(TermFileName, newFile.left(4096) + oldFile.mid(4096));
  ASSERT_NE(FileBytes(TermFileName), newFile);
  const auto now = AfterNextStart();
  EXPECT_EQ(now["Marlevio.ter"], newFile);
  EXPECT_EQ(LeftoverCount(now), 0);
}

TEST_F(KillTest, APhotoOrLogThatOutlivedItsContactIsNotHandedToTheNextNewContact)
{
  // Left by a version that removed them one after the other, or put there by hand.
  TContactData c;
  c.IDNr = QStringLiteral("000002");
  SaveContactRecord(c, c.IDNr);
  WriteBytes(PhotoFileName, PhotoEntry("000001"));
  ASSERT_TRUE(AddMeet("000003", LogEntry(QStringLiteral("01.03.2016"), "alt")));
  EXPECT_EQ(NewContactID(), "000004");
  QFile::remove(DataDir + "000003.met");
  EXPECT_EQ(NewContactID(), "000003");
}

TEST_F(RecordProcess, EverySaveHasReachedTheDiskWhenItReturns)
{
  // A power cut right after "Speichern" must not lose what the user saw saved: a write in
  // place is flushed like a replaced file, before the save returns.
  StoreTerm(Term("000001"));
  TContactData contact;
  contact.IDNr = "000001";
  SaveContactRecord(contact, contact.IDNr);
  ASSERT_TRUE(AddMeet("000001", LogEntry("01.03.2016", "alt")));
  struct {
    const char* what;
    std::function<void()> save;
  } saves[] = {
      {"appointment edited", [] { StoreTerm(Term("000001", "15.03.2016")); }},
      {"appointment added", [] { StoreTerm(Term("000002")); }},
      {"contact edited", [&] { contact.LastName = "Neu"; SaveContactRecord(contact, contact.IDNr); }},
      {"task added", [] { CurrentTask = TTaskData(); CurrentTask.TaskID = "000001"; SaveTask("000001"); }},
      {"log entry edited", [] { ChangeMeet("000001", "01.03.2016", "09:00", LogEntry("01.03.2016", "neu")); }},
      {"log entry added", [] { AddMeet("000001", LogEntry("02.03.2016", "neu")); }},
      {"first entry of a log", [] { AddMeet("000002", LogEntry("02.03.2016", "neu")); }},
      {"password header", [] { SetStartPassword("geheim"); WritePasswordHeader(); }},
  };
  for (const auto& s : saves) {
    SCOPED_TRACE(s.what);
    QStringList steps;
    SetRecordStepObserver([&](const char* step) { steps << step; });
    s.save();
    SetRecordStepObserver({});
    // Only the clearing of the redo record may follow the flush: it needs none of its own.
    steps.removeAll("in-place-redo-cleared");
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_TRUE(steps.last() == "in-place-flushed" || steps.last() == "rewrite-committed") << steps.join(' ').toStdString();
  }
}

TEST_F(KillTest, ADeleteThatFailsKeepsTheContactWithItsPhotoAndLog)
{
  TContactData c;
  c.IDNr = QStringLiteral("000001");
  SaveContactRecord(c, c.IDNr);
  ASSERT_TRUE(AddMeet("000001", LogEntry(QStringLiteral("01.03.2016"), "bleibt")));
  WriteBytes(PhotoFileName, PhotoEntry("000001"));
  const auto before = FolderBytes(DataDir);
  struct {
    const char* what;
    QString blocker; // a folder where the step needs a file
  } cases[] = {
      {"the photo store cannot be read", PhotoFileName},
      {"the journal cannot be written", DataDir + "Marlevio.jnl"},
  };
  for (const auto& f : cases) {
    SCOPED_TRACE(f.what);
    const QString moved = f.blocker + ".weg";
    if (QFile::exists(f.blocker)) {
      ASSERT_TRUE(QFile::rename(f.blocker, moved));
    }
    ASSERT_TRUE(QDir().mkdir(f.blocker));
    EXPECT_THROW(DeleteContactWithData("000001"), Exception);
    QDir().rmdir(f.blocker);
    if (QFile::exists(moved)) {
      ASSERT_TRUE(QFile::rename(moved, f.blocker));
    }
    EXPECT_EQ(FolderBytes(DataDir), before);
  }
}

// A contact delete whose contacts file is a link into another folder: the rename there is
// that folder's own journal, the photo store's and the log's this folder's. Killed once
// both are on the disk, with the linked folder away at the next lock: this folder's part
// is finished, the linked file's waits in its folder, every save to it refuses, and the
// first lock after it is back finishes it there, and then this folder's journal.
TEST_F(KillTest, ADeleteThroughALinkedContactsFileWaitsWhileTheLinksFolderIsAwayAndEndsWhenItIsBack)
{
  const QString other = TestHome() + "/Verknuepft";
  const QString away = TestHome() + "/Verknuepft.weg";
  QDir(other).removeRecursively();
  QDir(away).removeRecursively();
  QDir().mkpath(other);
  for (const QString id : {"000001", "000002"}) {
    TContactData c;
    c.IDNr = id;
    SaveContactRecord(c, id);
    ASSERT_TRUE(AddMeet(id, LogEntry(QStringLiteral("01.03.2016"), id)));
  }
  WriteBytes(PhotoFileName, PhotoEntry("000001") + PhotoEntry("000002"));
  // A link into another folder, to a file of another name.
  ASSERT_TRUE(QFile::rename(ContactFileName, other + "/Kontakte.dat"));
  ASSERT_TRUE(QFile::link(other + "/Kontakte.dat", ContactFileName));
  const QByteArray contactsBefore = FileBytes(other + "/Kontakte.dat");
  const QString linkedPath = QFileInfo(other).canonicalFilePath();
  {
    TRecordChild child({"delete-contact", "000001", "journal-written"});
    ASSERT_TRUE(child.WaitFor("STOPPED")) << child.Output().constData();
    child.Kill();
  }
  ASSERT_TRUE(QFileInfo::exists(JournalFileName(DataDir)));
  ASSERT_TRUE(QFileInfo::exists(JournalFileName(other)));
  ASSERT_EQ(QDir(other).entryList(QDir::Files).filter(".~mlv").size(), 1) << "the contacts file's";

  // The linked folder away (a medium not mounted) when the next lock comes: Chimewell's
  // first poll, or a start.
  ASSERT_TRUE(QDir().rename(other, away));
  { TDataFolderLock lock(TermFileName); }
  // This folder's part is done; its journal stays, without steps, as the commit the linked
  // folder's journal waits for.
  ASSERT_TRUE(QFileInfo::exists(JournalFileName(DataDir)));
  EXPECT_FALSE(FileBytes(JournalFileName(DataDir)).contains("\nR ")) << FileBytes(JournalFileName(DataDir)).constData();
  EXPECT_FALSE(FileBytes(JournalFileName(DataDir)).contains("\nD "));
  // Told, naming what waits for which folder, without keeping the folder from being written.
  EXPECT_TRUE(UnfinishedChangeNotice(TermFileName)
                  .contains(QStringLiteral("(das Löschen eines Kontakts) wartet auf den Ordner %1:").arg(linkedPath)))
      << UnfinishedChangeNotice(TermFileName).toStdString();
  EXPECT_FALSE(QFileInfo::exists(DataDir + "000001.met"));
  EXPECT_EQ(RawPhotoIDs(FileBytes(PhotoFileName)), QStringList{"000002"});
  EXPECT_TRUE(QFileInfo::exists(JournalFileName(away)));
  EXPECT_EQ(FileBytes(away + "/Kontakte.dat"), contactsBefore);
  EXPECT_THROW(SaveContactRecord(TContactData(), QStringLiteral("000002")), EWriteError);
  EXPECT_NO_THROW(StoreTerm(Term("000008")));

  // Back again: the next lock finishes the delete.
  ASSERT_TRUE(QDir().rename(away, other));
  { TDataFolderLock lock(TermFileName); }
  EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
  EXPECT_FALSE(QFileInfo::exists(JournalFileName(other)));
  EXPECT_TRUE(UnfinishedChangeNotice(TermFileName).isEmpty());
  const auto now = FolderBytes(DataDir);
  EXPECT_EQ(LeftoverCount(now), 0);
  EXPECT_TRUE(QFileInfo(ContactFileName).isSymLink());
  EXPECT_EQ(RawContactIDs(FileBytes(other + "/Kontakte.dat")), QStringList{"000002"});
  EXPECT_EQ(RawPhotoIDs(now["Marlevio.pcs"]), QStringList{"000002"});
  EXPECT_FALSE(now.contains("000001.met"));
  EXPECT_TRUE(now.contains("000002.met"));
  const QString fresh = NewContactID();
  EXPECT_FALSE(RawPhotoIDs(now["Marlevio.pcs"]).contains(fresh) || now.contains(fresh + ".met")) << fresh.toStdString();
  EXPECT_NO_THROW(StoreTerm(Term("000009")));
}

// A change over several files of which some are links into another folder (a stick): the
// data folder's journal commits the whole change, so a kill at any step, the next start
// after it, leaves every file old or every file new, in both folders, and no temporary or
// journal in either.
TEST_F(KillTest, AChangeOverLinkedFilesIsOldOrNewInBothFoldersAtEveryStep)
{
  const QString stick = TestHome() + "/StickKill/";
  struct {
    const char* what;
    QStringList op;
    QStringList linked; // the data files that are links into the stick
  } rows[] = {
      {"contact delete, groups linked", {"delete-contact-groups", "000002"}, {"Marlevio.gps"}},
      {"contact delete, contacts and groups linked", {"delete-contact-groups", "000002"}, {"Marlevio.con", "Marlevio.gps"}},
      {"contact saved with a new photo, contacts linked", {"save-contact-photo", "000002"}, {"Marlevio.con"}},
      {"contact saved with a new photo, photos linked", {"save-contact-photo", "000002"}, {"Marlevio.pcs"}},
      // Nothing of the change in the data folder itself: its journal only commits.
      {"contact saved with a new photo, both linked", {"save-contact-photo", "000002"}, {"Marlevio.con", "Marlevio.pcs"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    ASSERT_NO_FATAL_FAILURE(SaveThreeContacts(1));
    WriteBytes(GroupsFileName, "Kunden\n000001\n000002\n");
    QDir(stick).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(stick));
    for (const QString& name : row.linked) {
      ASSERT_TRUE(QFile::rename(DataDir + name, stick + name));
      ASSERT_TRUE(QFile::link(stick + name, DataDir + name));
    }
    const auto here = FolderBytes(DataDir);
    const auto there = FolderBytes(stick);
    // Both folders as one, the links as links.
    const auto both = [&] {
      QMap<QString, QByteArray> files = FolderBytes(DataDir);
      for (auto it = files.begin(); it != files.end(); ++it)
        if (QFileInfo(DataDir + it.key()).isSymLink())
          it.value().prepend("(link) ");
      const auto linkedFolder = FolderBytes(stick);
      for (auto it = linkedFolder.begin(); it != linkedFolder.end(); ++it)
        files["Stick/" + it.key()] = it.value();
      return files;
    };
    const auto prepare = [&] {
      for (const QString& folder : {DataDir, stick}) {
        QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
          dir.remove(name);
      }
      for (auto it = there.begin(); it != there.end(); ++it)
        WriteBytes(stick + it.key(), it.value());
      for (auto it = here.begin(); it != here.end(); ++it)
        if (row.linked.contains(it.key()))
          QFile::link(stick + it.key(), DataDir + it.key());
        else
          WriteBytes(DataDir + it.key(), it.value());
    };
    prepare();
    const auto before = both();
    {
      TRecordChild whole(row.op);
      ASSERT_TRUE(whole.Finish()) << whole.Output().constData();
    }
    const auto after = both();
    ASSERT_NE(after, before);
    TKillTally tally;
    KillSweep(row.op, 10, QStringLiteral(RECORD_CHILD), prepare,
              [&](TKillTally& t) {
                TRecordChild start({"start", "-"});
                EXPECT_TRUE(start.Finish()) << start.Output().constData();
                t.Count(both(), before, after);
                t.Temporaries += LeftoverCount(FolderBytes(stick));
              },
              tally);
    tally.ExpectNoHarm(row.what);
  }
}

// A build in a folder the second user cannot enter (the test's HOME, as a clone in a
// private temporary folder): that user's child still starts and does its work, from a
// copy of its own, so a two-user test runs wherever the build lies.
TEST(SecondUserChild, StartsFromABuildInAFolderOnlyRootMayEnter)
{
  const TSecondUser user = TSecondUser::Nobody();
  if (const std::string why = user.WhyNotHere(QStringLiteral(RECORD_CHILD)); !why.empty())
    GTEST_SKIP() << why;
  const QString build = TestHome() + QStringLiteral("/Bau/");
  ASSERT_TRUE(QDir().mkpath(build));
  struct stat home {};
  ASSERT_EQ(::stat(QFile::encodeName(TestHome()).constData(), &home), 0);
  ASSERT_EQ(home.st_mode & 0007, 0u) << "the test's HOME must be closed to other users";
  const QString program = build + QStringLiteral("tests_core_child");
  ASSERT_TRUE(QFile::copy(QStringLiteral(RECORD_CHILD), program));
  ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadOther | QFile::ExeOther));
  EXPECT_EQ(user.WhyNotHere(program), std::string());

  const TSharedScratch scratch;
  ASSERT_FALSE(scratch.Path().isEmpty());
  const QString folder = scratch.Path() + QStringLiteral("Daten/");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(user.Owns(folder));
  SetDataFolder(folder);
  TRecordChild child({QStringLiteral("hold"), QStringLiteral("1")}, program, user.Become());
  EXPECT_TRUE(child.WaitFor("DONE")) << child.Output().constData();
  EXPECT_TRUE(child.Finish());
  struct stat lock {};
  ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("Marlevio.lck")).constData(), &lock), 0);
  EXPECT_EQ(lock.st_uid, user.Uid) << "the lock file is the second user's own";
  SetDataFolder(TestHome() + QStringLiteral("/Documents/Marlevio/Daten"));
}
