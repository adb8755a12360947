#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

namespace {

// What a ringer says and what the running instance answers; anything else is no ring.
constexpr char DoorbellRing[] = "marlevio-doorbell ring\n";
constexpr char DoorbellHeard[] = "marlevio-doorbell heard\n";
// How long the running instance waits for a connected peer's words: a peer of the same
// program says them at once.
constexpr int DoorbellReadMs = 500;

class TDoorbellFd {
public:
  explicit TDoorbellFd(int fd) : FFd(fd) {}
  ~TDoorbellFd()
  {
    if (FFd >= 0)
      ::close(FFd);
  }
  TDoorbellFd(const TDoorbellFd&) = delete;
  TDoorbellFd& operator=(const TDoorbellFd&) = delete;
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }

private:
  int FFd;
};

bool DoorbellAddress(const QString& path, sockaddr_un& address)
{
  const QByteArray file = QFile::encodeName(path);
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (file.isEmpty() || std::size_t(file.size()) >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, file.constData(), std::size_t(file.size()));
  return true;
}

// The kernel's word on the other end of the socket: the same user, running the very
// program file this process runs.
bool DoorbellPeerIsSameProgram(int fd)
{
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer || peer.pid <= 0)
    return false;
  if (peer.uid != ::geteuid())
    return false;
  struct stat own{};
  struct stat other{};
  const QByteArray otherExe = "/proc/" + QByteArray::number(qint64(peer.pid)) + "/exe";
  if (::stat("/proc/self/exe", &own) != 0 || ::stat(otherExe.constData(), &other) != 0)
    return false;
  return own.st_dev == other.st_dev && own.st_ino == other.st_ino;
}

// Reads exactly the expected words within waitMs.
bool DoorbellReads(int fd, const char* expected, int waitMs)
{
  const std::size_t want = std::strlen(expected);
  char buffer[64] = {};
  std::size_t got = 0;
  while (got < want) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) != 1)
      return false;
    const ssize_t n = ::recv(fd, buffer + got, want - got, 0);
    if (n <= 0)
      return false;
    got += std::size_t(n);
  }
  return std::memcmp(buffer, expected, want) == 0;
}

bool DoorbellSends(int fd, const char* words)
{
  const std::size_t size = std::strlen(words);
  return ::send(fd, words, size, MSG_NOSIGNAL) == ssize_t(size);
}

// The lock folder, when it is this user's own and nobody else may write to it; a folder
// of ours that others may write to is closed first.
bool DoorbellFolderIsPrivate(const QString& dir)
{
  const QByteArray name = QFile::encodeName(dir);
  struct stat st{};
  if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::chmod(name.constData(), 0700) != 0)
    return false;
  return true;
}

} // namespace

TInstanceDoorbell::TInstanceDoorbell(const QString& name, std::function<void()> onRing)
    : FName(name), FOnRing(std::move(onRing))
{
}

TInstanceDoorbell::~TInstanceDoorbell()
{
  FNotifier.reset();
  if (FFd >= 0) {
    ::close(FFd);
    ::unlink(QFile::encodeName(FPath).constData());
  }
}

QString TInstanceDoorbell::SocketPath(const QString& name)
{
  return RuntimeFolder() + QLatin1Char('/') + SafeName(name) + QStringLiteral(".bell");
}

bool TInstanceDoorbell::Listen()
{
  if (FFd >= 0)
    return true;
  const QString path = SocketPath(FName);
  sockaddr_un address{};
  if (!DoorbellAddress(path, address))
    return false;
  const QString dir = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(dir) || !DoorbellFolderIsPrivate(dir))
    return false;
  // A socket left by an instance that ended: the caller holds the lock, so nobody listens
  // there any more. Anything else in its place is not ours to remove.
  struct stat old{};
  if (::lstat(address.sun_path, &old) == 0) {
    if (!S_ISSOCK(old.st_mode) || old.st_uid != ::geteuid() || ::unlink(address.sun_path) != 0)
      return false;
  }
  TDoorbellFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0)
    return false;
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return false;
  if (::chmod(address.sun_path, 0600) != 0 || ::listen(fd.Get(), 4) != 0) {
    ::unlink(address.sun_path);
    return false;
  }
  FFd = fd.Release();
  FPath = path;
  FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] { Answer(); });
  return true;
}

void TInstanceDoorbell::Answer()
{
  bool rung = false;
  for (;;) {
    TDoorbellFd peer(::accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.Get() < 0)
      break; // every waiting ringer taken
    // Who is calling is checked before a word is read: a stranger is not listened to.
    if (!DoorbellPeerIsSameProgram(peer.Get()) || !DoorbellReads(peer.Get(), DoorbellRing, DoorbellReadMs))
      continue;
    if (DoorbellSends(peer.Get(), DoorbellHeard))
      rung = true;
  }
  if (rung && FOnRing)
    FOnRing();
}

bool RingRunningInstance(const QString& name, int waitMs)
{
  sockaddr_un address{};
  if (!DoorbellAddress(TInstanceDoorbell::SocketPath(name), address))
    return false;
  TDoorbellFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0)
    return false;
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return false;
  // The listener's credentials as it made the socket: a stranger's socket in the folder
  // is not told anything and not believed.
  if (!DoorbellPeerIsSameProgram(fd.Get()))
    return false;
  return DoorbellSends(fd.Get(), DoorbellRing) && DoorbellReads(fd.Get(), DoorbellHeard, waitMs);
}
