#include "CoreTestSupport.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "PhotoEntries.h"
#include "RecordFields.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>

namespace {

class PhotoStore : public TDataFolderTest {
protected:
  void TearDown() override
  {
    SetFileFaultHook({});
    SetRecordStepObserver({});
  }
};

QImage Picture(QColor colour)
{
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

void StorePhoto(const QString& id, const QString& link, QColor colour)
{
  CurrentContact.IDNr = id;
  CurrentPhoto.Link = link;
  SavePhoto(id, Picture(colour));
}

// An entry as the format describes it, built without the code's writer.
QByteArray Entry(const QString& id, const QString& link, QColor colour)
{
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  Picture(colour).save(&buffer, "JPEG", 90);
  QByteArray data(263, '\0');
  PutShortString(data.data(), 6, id);
  PutShortString(data.data() + 7, 255, ScrambleText(link));
  QByteArray entry(4, '\0');
  PutInt32(entry.data(), 263 + jpeg.size());
  return entry + data + jpeg;
}

QList<QString> EntryIds()
{
  const QByteArray file = FileBytes(PhotoFileName);
  QList<QString> ids;
  for (qsizetype pos = 0; pos + 4 <= file.size();) {
    const qint32 l = GetInt32(file.constData() + pos);
    ids.append(GetShortString(file.constData() + pos + 4, 6));
    pos += 4 + l;
  }
  return ids;
}

bool IsColour(const QImage& image, QColor colour)
{
  const QColor c = image.pixelColor(20, 15);
  return std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12 &&
         std::abs(c.blue() - colour.blue()) < 12;
}

} // namespace

TEST_F(PhotoStore, ContactWithoutPhotoGetsThePlaceholderAndAnEmptyLink)
{
  CurrentPhoto.Link = "alt";
  QImage picture;
  EXPECT_FALSE(LoadPhoto("000001", picture));
  EXPECT_FALSE(picture.isNull());
  EXPECT_EQ(CurrentPhoto.IDNr, "000001");
  EXPECT_EQ(CurrentPhoto.Link, QString());
}

TEST_F(PhotoStore, StoringAgainLeavesOneEntryAtTheEnd)
{
  StorePhoto("000001", "/bilder/a.jpg", Qt::red);
  StorePhoto("000002", "/bilder/b.jpg", Qt::green);
  StorePhoto("000001", "/bilder/c.jpg", Qt::blue);
  EXPECT_EQ(EntryIds(), (QList<QString>{"000002", "000001"}));
  EXPECT_EQ(CurrentPhoto.Link, "/bilder/c.jpg"); // the buffer stays plain
  EXPECT_FALSE(FileBytes(PhotoFileName).contains("/bilder/c.jpg"));

  QImage picture;
  CurrentPhoto = TPhotoData();
  ASSERT_TRUE(LoadPhoto("000001", picture));
  EXPECT_TRUE(IsColour(picture, Qt::blue));
  EXPECT_EQ(CurrentPhoto.Link, "/bilder/c.jpg");
}

TEST_F(PhotoStore, TwoEntriesOfOneContactLoadTheFirstAndDeleteBoth)
{
  WriteBytes(PhotoFileName, Entry("000001", "erst", Qt::red) + Entry("000002", "x", Qt::green) +
                                Entry("000001", "zweit", Qt::blue));
  QImage picture;
  ASSERT_TRUE(LoadPhoto("000001", picture));
  EXPECT_TRUE(IsColour(picture, Qt::red));
  EXPECT_EQ(CurrentPhoto.Link, "erst");
  EXPECT_EQ(DeletePhoto("000001"), 2);
  EXPECT_EQ(FileBytes(PhotoFileName), Entry("000002", "x", Qt::green));
}

// A store the fuzzer found (tests/core/data/photo-store-joined-stretch.pcs): taking the
// contact's entries out joins a damaged stretch before them to what followed, and that
// stretch turns out to be the contact's as well. A save leaves its new entry the one read
// back, a delete none of the contact's, and the next save or delete finds the store whole.
TEST_F(PhotoStore, ASaveOrDeleteTakesOutAStretchThatTurnsOutToBeTheContactsToo)
{
  QFile finding(QStringLiteral(MARLEVIO_SOURCE_DIR "/tests/core/data/photo-store-joined-stretch.pcs"));
  ASSERT_TRUE(finding.open(QIODevice::ReadOnly));
  const QByteArray store = finding.readAll();
  const QString id = GetShortString(store.constData() + 4, 6); // the store's first entry's
  QImage picture;

  WriteBytes(PhotoFileName, store);
  CurrentPhoto = TPhotoData{id, QString()};
  SavePhoto(id, Picture(Qt::red));
  ASSERT_NO_THROW(EXPECT_TRUE(LoadPhoto(id, picture)));
  EXPECT_TRUE(IsColour(picture, Qt::red));
  EXPECT_GT(DeletePhoto(id), 0);

  WriteBytes(PhotoFileName, store);
  EXPECT_GT(DeletePhoto(id), 0);
  const QByteArray kept = FileBytes(PhotoFileName);
  EXPECT_EQ(DeletePhoto(id), 0);
  EXPECT_EQ(FileBytes(PhotoFileName), kept);
  EXPECT_NO_THROW(EXPECT_FALSE(LoadPhoto(id, picture)));
}

TEST_F(PhotoStore, DeletingAMissingPhotoKeepsTheFileAsItIs)
{
  const QByteArray file = Entry("000002", "x", Qt::green);
  WriteBytes(PhotoFileName, file);
  EXPECT_EQ(DeletePhoto("000001"), 0);
  EXPECT_EQ(FileBytes(PhotoFileName), file);
}

// A damaged stretch never takes the entries behind it along, and a save of another
// contact's photo keeps it byte for byte: an entry whose length field alone is damaged is
// still its contact's photo, read up to the next entry.
TEST_F(PhotoStore, DamagedEntryIsKeptThroughAnotherContactsSave)
{
  const auto withLength = [](qint32 length) {
    QByteArray e = Entry("000001", "a", Qt::red);
    PutInt32(e.data(), length);
    return e;
  };
  const QByteArray red = Entry("000001", "a", Qt::red);
  const qint32 redLength = GetInt32(red.constData());
  enum TPlace { BetweenEntries, AtTheEnd };
  // Readable: the whole picture; Partly: what a cut picture decodes to, in its size.
  enum TFound { Readable, Partly, NoEntry };
  struct {
    const char* name;
    QByteArray damage;
    TPlace place;
    TFound found;
  } rows[] = {
      {"length too large", withLength(0x7fffffff), BetweenEntries, Readable},
      {"length beyond the file", withLength(99999999), BetweenEntries, Readable},
      {"negative length", withLength(-5), BetweenEntries, Readable},
      {"length zero", withLength(0), BetweenEntries, Readable},
      {"length too small", withLength(10), BetweenEntries, Readable},
      {"length reaching into the next entry", withLength(redLength + 300), BetweenEntries, Readable},
      {"length past the end", withLength(redLength + 50), AtTheEnd, Readable},
      {"length zero, last", withLength(0), AtTheEnd, Readable},
      {"a truncated tail", red.left(red.size() - 20), AtTheEnd, Partly},
      {"a tail cut within the record", red.left(100), AtTheEnd, NoEntry},
      {"garbage", QByteArray(300, char(0x55)), BetweenEntries, NoEntry},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray blue = Entry("000003", "c", Qt::blue);
    const QByteArray green = Entry("000002", "b", Qt::green);
    const QByteArray before =
        row.place == BetweenEntries ? blue + row.damage + green : blue + green + row.damage;
    WriteBytes(PhotoFileName, before);
    QImage picture;
    ASSERT_TRUE(LoadPhoto("000002", picture));
    EXPECT_TRUE(IsColour(picture, Qt::green));
    EXPECT_TRUE(LoadPhoto("000003", picture));

    StorePhoto("000004", "d", Qt::yellow);
    const QByteArray after = FileBytes(PhotoFileName);
    EXPECT_TRUE(after.startsWith(before)) << "the damaged entry and the others byte for byte";
    EXPECT_GT(after.size(), before.size());
    ASSERT_TRUE(LoadPhoto("000004", picture));
    EXPECT_TRUE(IsColour(picture, Qt::yellow));
    ASSERT_TRUE(LoadPhoto("000002", picture));
    EXPECT_TRUE(IsColour(picture, Qt::green));
    if (row.found == NoEntry) {
      EXPECT_FALSE(LoadPhoto("000001", picture));
      continue;
    }
    CurrentPhoto = TPhotoData();
    ASSERT_TRUE(LoadPhoto("000001", picture)) << "still found after the save";
    EXPECT_EQ(picture.size(), QSize(40, 30));
    if (row.found == Readable) {
      EXPECT_TRUE(IsColour(picture, Qt::red));
    }
    EXPECT_EQ(CurrentPhoto.Link, "a");
    // A new contact never gets the number of a photo still in the store.
    EXPECT_TRUE(PhotoEntryIDs().contains("000001"));
    // Its own contact's save replaces it, and only it.
    StorePhoto("000001", "neu", Qt::magenta);
    ASSERT_TRUE(LoadPhoto("000001", picture));
    EXPECT_TRUE(IsColour(picture, Qt::magenta));
    EXPECT_EQ(PhotoEntryIDs(), (QStringList{"000003", "000002", "000004", "000001"}));
  }
}

TEST_F(PhotoStore, TruncatedLastEntryIsIgnored)
{
  const QByteArray good = Entry("000001", "a", Qt::red);
  WriteBytes(PhotoFileName, good + Entry("000002", "b", Qt::green).left(100));
  QImage picture;
  EXPECT_TRUE(LoadPhoto("000001", picture));
  EXPECT_FALSE(LoadPhoto("000002", picture));
}

TEST_F(PhotoStore, UndecodablePictureIsReported)
{
  QByteArray e = Entry("000001", "a", Qt::red);
  for (int i = 4 + 263 + 2; i < e.size(); ++i)
    e[i] = 0;
  WriteBytes(PhotoFileName, e);
  QImage picture;
  EXPECT_THROW(LoadPhoto("000001", picture), Exception);
}

// A picture damaged at its very first bytes no longer starts like a JPEG: the entry was
// taken for bytes no entry starts, and the contact showed the placeholder without a word,
// while damage four bytes later was said. Both are the contact's photo that cannot be
// read; the others stay readable, and the contact's own save replaces it.
TEST_F(PhotoStore, APictureDamagedAtItsFirstBytesIsReportedLikeAnyOther)
{
  enum TPlace { First, BetweenEntries, AtTheEnd };
  const struct {
    const char* name;
    int from, to; // picture bytes overwritten
    TPlace place;
  } rows[] = {
      {"byte 0", 0, 1, BetweenEntries},
      {"byte 1", 1, 2, BetweenEntries},
      {"bytes 0 to 3", 0, 4, First},
      {"byte 0, last entry", 0, 1, AtTheEnd},
      {"byte 4", 4, 5, BetweenEntries},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QByteArray damaged = Entry("000001", "a", Qt::red);
    for (int i = row.from; i < row.to; ++i)
      damaged[4 + 263 + i] = char(0x5A);
    const QByteArray blue = Entry("000003", "c", Qt::blue);
    const QByteArray green = Entry("000002", "b", Qt::green);
    const QByteArray before = row.place == First            ? damaged + blue + green
                              : row.place == BetweenEntries ? blue + damaged + green
                                                            : blue + green + damaged;
    WriteBytes(PhotoFileName, before);
    QImage picture;
    EXPECT_THROW(LoadPhoto("000001", picture), EPhotoDamaged);
    ASSERT_TRUE(LoadPhoto("000002", picture));
    EXPECT_TRUE(IsColour(picture, Qt::green));
    ASSERT_TRUE(LoadPhoto("000003", picture));
    EXPECT_TRUE(IsColour(picture, Qt::blue));
    EXPECT_TRUE(PhotoEntryIDs().contains("000001")) << "its number is not given to a new contact";

    StorePhoto("000004", "d", Qt::yellow);
    EXPECT_TRUE(FileBytes(PhotoFileName).startsWith(before)) << "another contact's save keeps it as it is";
    StorePhoto("000001", "neu", Qt::magenta);
    ASSERT_NO_THROW(ASSERT_TRUE(LoadPhoto("000001", picture)));
    EXPECT_TRUE(IsColour(picture, Qt::magenta));
    EXPECT_EQ(PhotoEntryIDs().count("000001"), 1) << "the damaged entry went with the save";
  }
}

// The buffer wrapper removes and writes under one number, its argument's, whatever
// contact the buffer holds.
TEST_F(PhotoStore, TheBufferWrapperStoresUnderItsArgumentOnly)
{
  WriteBytes(PhotoFileName, Entry("000001", "alt", Qt::red) + Entry("000002", "b", Qt::blue));
  CurrentContact.IDNr = "000002";
  CurrentPhoto.IDNr = "000002";
  CurrentPhoto.Link = "neu";
  SavePhoto("000001", Picture(Qt::green));
  EXPECT_EQ(EntryIds(), (QList<QString>{"000002", "000001"}));
  QImage picture;
  ASSERT_TRUE(LoadPhoto("000001", picture));
  EXPECT_TRUE(IsColour(picture, Qt::green));
  EXPECT_EQ(CurrentPhoto.Link, "neu");
  ASSERT_TRUE(LoadPhoto("000002", picture));
  EXPECT_TRUE(IsColour(picture, Qt::blue));
}

namespace {

// Thrown from the step observer: the process ends there, the files stay as they are.
struct TPhotoStoreStop {};

TContactData PhotoStoreContact(const QString& id, const QString& last)
{
  TContactData c;
  c.IDNr = id;
  c.LastName = last;
  c.BankNumber = "1234567";
  return c;
}

} // namespace

// A contact saved with a photo change is one step over the contacts file and the photo
// store: the record keeps its place, the other entries stay byte for byte, and whatever
// stops the step leaves both files old or both new.
TEST_F(PhotoStore, AContactSavedWithItsPhotoChangeIsOneStep)
{
  enum TEnd { Done, CrashAfterFirstRename, JournalRefused, StoreUnreadable };
  struct {
    const char* what;
    bool remove;
    TEnd end;
  } rows[] = {
      {"replaced", false, Done},
      {"removed", true, Done},
      {"replaced, the process ends after the first rename", false, CrashAfterFirstRename},
      {"removed, the process ends after the first rename", true, CrashAfterFirstRename},
      {"replaced, the journal cannot be written", false, JournalRefused},
      {"removed, the journal cannot be written", true, JournalRefused},
      {"replaced, the photo store cannot be read", false, StoreUnreadable},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    for (const QString id : {"000001", "000002"})
      SaveContactRecord(PhotoStoreContact(id, "Alt"), id);
    // Two entries of the contact, another's between them (written by other means).
    const QByteArray other = Entry("000002", "b", Qt::blue);
    WriteBytes(PhotoFileName, Entry("000001", "erst", Qt::red) + other + Entry("000001", "zweit", Qt::red));
    const QByteArray contacts = FileBytes(ContactFileName);
    const QByteArray photos = FileBytes(PhotoFileName);

    switch (row.end) {
    case Done: break;
    case CrashAfterFirstRename:
      SetRecordStepObserver([](const char* step) {
        if (QByteArray(step) == "journal-renamed")
          throw TPhotoStoreStop();
      });
      break;
    case JournalRefused:
      // The first whole-file rename of the step is the journal's own.
      SetRecordStepObserver([](const char* step) {
        if (QByteArray(step) == "rewrite-before-commit")
          throw EWriteError(QStringLiteral("Datei Marlevio.jnl kann nicht geschrieben werden."));
      });
      break;
    case StoreUnreadable:
      SetFileFaultHook([](const char* call, const QByteArray& path) {
        return QByteArray(call) == "open" && path.endsWith("Marlevio.pcs") ? EACCES : 0;
      });
      break;
    }
    const TPhotoChange change{row.remove, "neu", Picture(Qt::green)};
    const TContactData changed = PhotoStoreContact("000001", "Neu");
    bool failed = false;
    try {
      SaveContactWithPhoto(changed, change);
    } catch (const TPhotoStoreStop&) {
      failed = true;
    } catch (const Exception&) {
      failed = true;
    }
    SetRecordStepObserver({});
    SetFileFaultHook({});
    EXPECT_EQ(failed, row.end != Done);
    // The next lock carries out what a process ended in the step left.
    { TDataFolderLock lock(ContactFileName); }

    const bool changedNow = row.end == Done || row.end == CrashAfterFirstRename;
    if (!changedNow) {
      EXPECT_EQ(FileBytes(ContactFileName), contacts);
      EXPECT_EQ(FileBytes(PhotoFileName), photos);
      EXPECT_TRUE(QDir(DataDir).entryList(QDir::Files | QDir::Hidden).filter(".~mlv").isEmpty());
      continue;
    }
    ASSERT_EQ(ReadContacts().size(), 2);
    EXPECT_EQ(ReadContacts()[0].IDNr, "000001") << "the record keeps its place";
    EXPECT_EQ(ReadContacts()[0].LastName, "Neu");
    EXPECT_EQ(ReadContacts()[0].BankNumber, "1234567");
    if (row.remove) {
      EXPECT_EQ(FileBytes(PhotoFileName), other);
    } else {
      EXPECT_TRUE(FileBytes(PhotoFileName).startsWith(other));
      EXPECT_EQ(EntryIds(), (QList<QString>{"000002", "000001"}));
      QImage picture;
      ASSERT_TRUE(LoadPhoto("000001", picture));
      EXPECT_TRUE(IsColour(picture, Qt::green));
      EXPECT_EQ(CurrentPhoto.Link, "neu");
    }
    EXPECT_FALSE(QFileInfo::exists(JournalFileName(DataDir)));
  }
}
