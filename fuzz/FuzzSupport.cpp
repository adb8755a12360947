#include "FuzzSupport.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "VarUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <unistd.h>

namespace {
QString DataFolder;
QString LastError;

// A folder in memory when the system has one: the record targets write and rename their
// files on every input, and a disk file system spends most of a run on that.
QString FolderRoot()
{
  const QString chosen = qEnvironmentVariable("MARLEVIO_FUZZ_DIR");
  if (!chosen.isEmpty())
    return chosen;
  const QString shm = QStringLiteral("/dev/shm");
  if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable())
    return shm;
  return qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
}
} // namespace

const QString& FuzzLastError() { return LastError; }

namespace {
std::unique_ptr<TDataFolderLock>& FuzzSupportHeldLock()
{
  static std::unique_ptr<TDataFolderLock> held;
  return held;
}
} // namespace

void FuzzWithoutHeldLock()
{
  FuzzSupportHeldLock().reset();
}

void FuzzInit(int* argc, char*** argv)
{
  static QCoreApplication app(*argc, *argv);
  SetGermanFormatSettings();
  DataFolder = QStringLiteral("%1/marlevio-fuzz-%2/").arg(FolderRoot()).arg(getpid());
  QDir(DataFolder).removeRecursively();
  if (!QDir().mkpath(DataFolder)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(DataFolder));
    std::abort();
  }
  SetDataFolder(DataFolder);
  // The folder is this process's alone, so it keeps the folder's lock for the whole run:
  // every record operation still takes the lock, as a nested holder, without opening and
  // flock()ing the lock file again for each of the many operations of one input.
  FuzzSupportHeldLock() =
      std::make_unique<TDataFolderLock>(DataFolder + QStringLiteral("Marlevio.lck"), TDataFolderLock::TAccess::Change);
  // The folder belongs to this process only; it goes when the run ends normally.
  std::atexit([] { QDir(DataFolder).removeRecursively(); });
}

QString FuzzDataFolder() { return DataFolder; }

void FuzzWriteFile(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || f.write(bytes) != bytes.size())
    FuzzFail(__FILE__, __LINE__, "write of the input file", path);
}

QByteArray FuzzReadFile(const QString& path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}

void FuzzRemoveFile(const QString& path) { QFile::remove(path); }

bool FuzzRun(const char* what, const std::function<void()>& fn)
{
  LastError.clear();
  try {
    fn();
    return true;
  } catch (const Exception& e) {
    LastError = e.Message();
    if (e.Message().trimmed().isEmpty())
      FuzzFail(__FILE__, __LINE__, what, QStringLiteral("exception without a text"));
    return false;
  } catch (const std::exception& e) {
    FuzzFail(__FILE__, __LINE__, what, QStringLiteral("foreign exception: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    FuzzFail(__FILE__, __LINE__, what, QStringLiteral("unknown exception"));
  }
}

void FuzzFail(const char* file, int line, const char* what, const QString& detail)
{
  std::fprintf(stderr, "\n*** fuzz check failed at %s:%d: %s %s\n", file, line, what, qPrintable(detail));
  if (!LastError.isEmpty())
    std::fprintf(stderr, "*** last exception: %s\n", qPrintable(LastError));
  std::fflush(stderr);
  std::abort();
}
