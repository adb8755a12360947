#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <algorithm>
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
  // The desktop's runtime folder is made by the login for this user alone; without one, a
  // folder under the temporary folder, which any user may have made first.
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!dir.isEmpty())
      return dir + QStringLiteral("/marlevio-locks");
  }
  return QDir::tempPath() + QStringLiteral("/marlevio-locks-%1").arg(::geteuid());
}

// Makes the lock folder, or takes the one there once it proves to be this user's own: a
// folder, not a link, owned by this user and closed to everybody else (a folder of ours
// that others could write to is closed first). Another user's folder is never used: its
// owner could remove our locks or put a socket of its own in the doorbell's place.
// Empty when the folder is fit; else the German reason with what the user can do.
QString PrepareLockFolder(const QString& dir)
{
  const QByteArray name = QFile::encodeName(dir);
  if (!QDir().mkpath(QFileInfo(dir).absolutePath()))
    return QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QFileInfo(dir).absolutePath());
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
    return QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(dir);
  struct stat st{};
  const bool own = ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (!own)
    return QStringLiteral("Der Ordner %1 für die Sperre gegen einen zweiten Programmstart gehört einem "
                          "anderen Benutzer oder ist kein eigener Ordner. Das Programm startet ohne diese "
                          "Sperre. Lassen Sie den Ordner vom Systemverwalter entfernen, oder melden Sie sich "
                          "so an, dass XDG_RUNTIME_DIR gesetzt ist.")
        .arg(dir);
  if ((st.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
    return QStringLiteral("Der Ordner %1 ist für andere Benutzer offen und kann nicht geschlossen werden.").arg(dir);
  return {};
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
  FFolderProblem = PrepareLockFolder(QFileInfo(path).absolutePath());
  if (!FFolderProblem.isEmpty())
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
// How long the doorbell rests after it could not take a ringer (no descriptor free).
constexpr int DoorbellRestMs = 1000;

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
  if (!PrepareLockFolder(dir).isEmpty())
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
    if (peer.Get() < 0) {
      const int err = errno;
      if (err == EINTR || err == ECONNABORTED)
        continue;
      if (err != EAGAIN && err != EWOULDBLOCK)
        PauseAfterFailure(err);
      break; // every waiting ringer taken, or none can be now
    }
    FFailureTold = false;
    // Who is calling is checked before a word is read: a stranger is not listened to.
    if (!DoorbellPeerIsSameProgram(peer.Get()) || !DoorbellReads(peer.Get(), DoorbellRing, DoorbellReadMs))
      continue;
    if (DoorbellSends(peer.Get(), DoorbellHeard))
      rung = true;
  }
  if (rung && FOnRing)
    FOnRing();
}

void TInstanceDoorbell::PauseAfterFailure(int err)
{
  // Out of descriptors or memory: the ringer stays queued and the socket stays readable,
  // so listening on at once would spin. The doorbell rests a moment and tries again; the
  // log says it once, not at every try.
  if (!FFailureTold) {
    qWarning("%s", qUtf8Printable(QStringLiteral("Die Türklingel %1 kann einen zweiten Programmstart gerade nicht "
                                                 "annehmen: %2 Sie versucht es gleich wieder.")
                                      .arg(FPath, QString::fromLocal8Bit(std::strerror(err)))));
    FFailureTold = true;
  }
  FNotifier->setEnabled(false);
  QTimer::singleShot(DoorbellRestMs, FNotifier.get(), [this] { FNotifier->setEnabled(true); });
}

namespace {

// Connects within waitMs. A listener whose queue is full (a frozen instance) makes a
// blocking connect wait for as long as it stays frozen; a Unix socket that cannot be
// queued now says EAGAIN at once, so the connect is tried again until the time is up.
TRingResult DoorbellConnect(int fd, const sockaddr_un& address, int waitMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return TRingResult::Heard;
    const int err = errno;
    if (err == EINTR)
      continue;
    if (err != EAGAIN && err != EINPROGRESS)
      return TRingResult::NoInstance; // nobody listens there
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return TRingResult::NoAnswer;
    if (err == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, int(left.count())) != 1)
        return TRingResult::NoAnswer;
      int result = 0;
      socklen_t size = sizeof result;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0 || result != 0)
        return TRingResult::NoInstance;
      return TRingResult::Heard;
    }
    ::poll(nullptr, 0, std::min(20, int(left.count())));
  }
}

} // namespace

TRingResult RingRunningInstance(const QString& name, int waitMs)
{
  sockaddr_un address{};
  if (!DoorbellAddress(TInstanceDoorbell::SocketPath(name), address))
    return TRingResult::NoInstance;
  TDoorbellFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0)
    return TRingResult::NoInstance;
  if (const TRingResult connected = DoorbellConnect(fd.Get(), address, waitMs); connected != TRingResult::Heard)
    return connected;
  // The listener's credentials as it made the socket: a stranger's socket in the folder
  // is not told anything and not believed.
  if (!DoorbellPeerIsSameProgram(fd.Get()))
    return TRingResult::NoInstance;
  if (!DoorbellSends(fd.Get(), DoorbellRing))
    return TRingResult::NoInstance;
  // Queued at a running instance of ours that does not answer: it is frozen or busy.
  return DoorbellReads(fd.Get(), DoorbellHeard, waitMs) ? TRingResult::Heard : TRingResult::NoAnswer;
}
