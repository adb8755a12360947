#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr int StaleLockMs = 5000;

QString RuntimeFolder()
{
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!dir.isEmpty())
    return dir + QStringLiteral("/marlevio-locks");
  // A folder shared by all users must not let one user's lock stand for another's.
  return QDir::tempPath() + QStringLiteral("/marlevio-locks-%1").arg(::getuid());
}

QString SafeName(const QString& name)
{
  QString out;
  for (QChar c : name) {
    const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
        || c == QLatin1Char('_');
    out += ok ? c : QLatin1Char('_');
  }
  return out.isEmpty() ? QStringLiteral("_") : out;
}

} // namespace

TSingleInstance::TSingleInstance(const QString& name) : FName(name) {}

TSingleInstance::~TSingleInstance()
{
  Release();
}

QString TSingleInstance::LockPath(const QString& name)
{
  return RuntimeFolder() + QLatin1Char('/') + SafeName(name) + QStringLiteral(".lock");
}

bool TSingleInstance::TryAcquire(int waitMs)
{
  if (FHeld)
    return true;
  FHeldElsewhere = false;
  const QString path = LockPath(FName);
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return false;
  FLock = std::make_unique<QLockFile>(path);
  // A living holder keeps its lock file flock()ed, and QLockFile never removes a file that
  // is locked that way, however old. The age limit only matters for a file nobody holds
  // whose content tells no process (cut short by a crash): it is cleared after a moment.
  FLock->setStaleLockTime(StaleLockMs);
  FHeld = FLock->tryLock(waitMs);
  if (!FHeld) {
    FHeldElsewhere = FLock->error() == QLockFile::LockFailedError;
    FLock.reset();
  }
  return FHeld;
}

bool TSingleInstance::IsHeld() const
{
  return FHeld;
}

void TSingleInstance::Release()
{
  if (FLock && FHeld)
    FLock->unlock();
  FLock.reset();
  FHeld = false;
}

QString WindowTitleLockName(const QString& title)
{
  return QStringLiteral("window-") + title;
}

TWindowTitleLock::TWindowTitleLock(const QString& title) : FLock(WindowTitleLockName(title))
{
  FLock.TryAcquire(2000);
}

bool IsWindowTitleOpen(const QString& title)
{
  TSingleInstance probe(WindowTitleLockName(title));
  if (probe.TryAcquire(0)) {
    probe.Release();
    return false;
  }
  return probe.HeldElsewhere();
}
