#include "CoreTestSupport.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "RecordFields.h"

#include <QBuffer>
#include <QDir>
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

TEST_F(PhotoStore, DeletingAMissingPhotoKeepsTheFileAsItIs)
{
  const QByteArray file = Entry("000002", "x", Qt::green);
  WriteBytes(PhotoFileName, file);
  EXPECT_EQ(DeletePhoto("000001"), 0);
  EXPECT_EQ(FileBytes(PhotoFileName), file);
}

TEST_F(PhotoStore, DamagedEntryIsSkippedWithoutLosingTheOnesBehindIt)
{
  struct { const char* name; QByteArray damage; } rows[] = {
      {"length beyond the file", [] { QByteArray e = Entry("000001", "a", Qt::red); PutInt32(e.data(), 99999999); return e; }()},
      {"negative length", [] { QByteArray e = Entry("000001", "a", Qt::red); PutInt32(e.data(), -5); return e; }()},
      {"length too small", [] { QByteArray e = Entry("000001", "a", Qt::red); PutInt32(e.data(), 10); return e; }()},
      {"garbage", QByteArray(300, char(0x55))},
      {"length reaching into the next entry", [] {
         QByteArray e = Entry("000001", "a", Qt::red);
         PutInt32(e.data(), GetInt32(e.constData()) + 300);
         return e; }()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(PhotoFileName, Entry("000003", "c", Qt::blue) + row.damage + Entry("000002", "b", Qt::green));
    QImage picture;
    ASSERT_TRUE(LoadPhoto("000002", picture));
    EXPECT_TRUE(IsColour(picture, Qt::green));
    EXPECT_TRUE(LoadPhoto("000003", picture));
    // A store rewrites the good entries and drops the damaged bytes.
    StorePhoto("000004", "d", Qt::red);
    EXPECT_EQ(EntryIds(), (QList<QString>{"000003", "000002", "000004"}));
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
