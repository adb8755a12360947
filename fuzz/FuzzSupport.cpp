#include "FuzzSupport.h"

#include "Errors.h"
#include "GermanFormats.h"
#include "VarUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <unistd.h>

namespace {
QString DataFolder;
QString LastError;
} // namespace

const QString& FuzzLastError() { return LastError; }

void FuzzInit(int* argc, char*** argv)
{
  static QCoreApplication app(*argc, *argv);
  SetGermanFormatSettings();
  const QString tmp = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
  DataFolder = QStringLiteral("%1/marlevio-fuzz-%2/").arg(tmp).arg(getpid());
  QDir(DataFolder).removeRecursively();
  if (!QDir().mkpath(DataFolder)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(DataFolder));
    std::abort();
  }
  SetDataFolder(DataFolder);
  // The folder belongs to this process only; it goes when the run ends normally.
  std::atexit([] { QDir(DataFolder).removeRecursively(); });
}

QString FuzzDataFolder() { return DataFolder; }

void FuzzWriteFile(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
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
