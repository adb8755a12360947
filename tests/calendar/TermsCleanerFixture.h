#pragma once
// Appointment files for the clean-up tests, written byte by byte from the record's offset
// table rather than through the record layer, so that a survivor re-encoded on the way
// (padding behind a text, a done mark stored as 2) shows as changed bytes.

#include "DataFolderLock.h"
#include "FakeServices.h"
#include "FolderHolder.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>

namespace TermsCleanerFixture {

// One stored appointment; stamp is the raw byte of the done mark (any non-zero is done).
struct TRow {
  const char* Id;
  const char* Date;
  const char* Time;
  int Period;
  unsigned char Stamp;
};

inline void PutText(QByteArray& record, int offset, int capacity, const QByteArray& text)
{
  Q_ASSERT(text.size() <= capacity);
  record[offset] = char(text.size());
  std::memcpy(record.data() + offset + 1, text.constData(), size_t(text.size()));
}

// 504 bytes: ID @0 [6], date @7 [10], start @18 [5], minutes @24 (int32 LE), contact
// @28 [200], note @229 [255], done @485, remind @486, remind date @487 [10], remind
// time @498 [5]. Unused bytes hold 0xA5, as a file written by another program may.
inline QByteArray Record(const TRow& row)
{
  QByteArray r(504, char(0xA5));
  PutText(r, 0, 6, row.Id);
  PutText(r, 7, 10, row.Date);
  PutText(r, 18, 5, row.Time);
  const quint32 p = quint32(row.Period);
  for (int i = 0; i < 4; ++i)
    r[24 + i] = char((p >> (8 * i)) & 0xFF);
  PutText(r, 28, 200, QByteArray("Kontakt ") + row.Id);
  PutText(r, 229, 255, QByteArray("Notiz\r\nzu ") + row.Id);
  r[485] = char(row.Stamp);
  r[486] = 0;
  PutText(r, 487, 10, row.Date);
  PutText(r, 498, 5, row.Time);
  return r;
}

inline QString DataFolder()
{
  return TestHome() + QStringLiteral("/Documents/Marlevio/Daten/");
}

inline QByteArray FileBytes()
{
  return FileBytes(TermFileName);
}

inline void WriteBytes(const QByteArray& bytes)
{
  QFile file(TermFileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The data folder of the test with these rows as its appointment file.
inline QByteArray WriteTermFile(std::initializer_list<TRow> rows)
{
  EXPECT_TRUE(QDir().mkpath(DataFolder()));
  SetDataFolder(DataFolder());
  QByteArray bytes;
  for (const TRow& row : rows)
    bytes += Record(row);
  WriteBytes(bytes);
  return bytes;
}

// The IDs of a file's records, in file order, read straight from the bytes.
inline QStringList IdsOf(const QByteArray& bytes)
{
  QStringList ids;
  for (qsizetype at = 0; at + 504 <= bytes.size(); at += 504)
    ids.append(QString::fromLatin1(bytes.mid(at + 1, quint8(bytes[at]))));
  return ids;
}

// Another process that holds the data folder's lock while the object lives. The shell
// becomes the sleeping holder itself, so killing it frees the lock.
class TCleanerLockHolder {
public:
  TCleanerLockHolder()
  {
    if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
      return;
    FProcess.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock 9 && exec sleep 30"),
                    TDataFolderLock::LockFileName(TermFileName)});
    if (!FProcess.waitForStarted())
      return;
    FHolding = WaitUntilFolderHeld(TermFileName);
  }
  ~TCleanerLockHolder()
  {
    FProcess.kill();
    FProcess.waitForFinished();
  }
  TCleanerLockHolder(const TCleanerLockHolder&) = delete;
  TCleanerLockHolder& operator=(const TCleanerLockHolder&) = delete;

  bool Holding() const { return FHolding; }

private:
  QProcess FProcess;
  bool FHolding = false;
};

// Where the tests leave their pictures of the dialogs for a person to look at.
inline QString ScreenshotPath(const QString& name)
{
  const QString dir = TestBinaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Monday 10 June 2024, noon: the moment every clean-up test runs at.
inline QDateTime Now()
{
  return QDateTime(QDate(2024, 6, 10), QTime(12, 0));
}

} // namespace TermsCleanerFixture
