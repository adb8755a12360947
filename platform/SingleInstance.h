#pragma once

// Named locks between processes of one user, in place of named mutexes and of finding a
// window by its title. Each is a QLockFile in the user's runtime folder; the lock of a
// process that died (killed, crashed) is taken over, so it never blocks a later start.

#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QSocketNotifier;

class TSingleInstance {
public:
  // name: "Marlevio", "Chimewell" ...
  explicit TSingleInstance(const QString& name);
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // True when this process now holds the lock (no other living process held it). A
  // program tells the user it is already running only when HeldElsewhere() says so; a
  // runtime folder that cannot be written is no reason to refuse the start.
  // waitMs: how long to wait for a holder that is just ending.
  bool TryAcquire(int waitMs = 0);
  bool IsHeld() const;
  void Release();
  // After a failed TryAcquire: true when another living process holds the lock (as
  // opposed to a folder or file that could not be made).
  bool HeldElsewhere() const { return FHeldElsewhere; }
  // After a failed TryAcquire: why the lock folder was not used (another user's folder, a
  // link in its place), in German with what the user can do; empty for any other failure.
  QString FolderProblem() const { return FFolderProblem; }

  // The lock file of a name: <runtime folder>/marlevio-locks/<name>.lock, or without a
  // runtime folder <temporary folder>/marlevio-locks-<uid>/<name>.lock; the folder is used
  // only when it is this user's own, not a link, mode 0700. Characters other than letters,
  // digits, "-" and "_" become "_", so a name never leaves the folder.
  static QString LockPath(const QString& name);

private:
  QString FName;
  std::unique_ptr<QLockFile> FLock;
  bool FHeld = false;
  bool FHeldElsewhere = false;
  QString FFolderProblem;
};

// The lock name that stands for an open main window with this title.
QString WindowTitleLockName(const QString& title);

// Held by the organizer while its main window exists: create it with the window, destroy
// it with the window. Another process asks IsWindowTitleOpen(title).
class TWindowTitleLock {
public:
  explicit TWindowTitleLock(const QString& title);
  bool IsHeld() const { return FLock.IsHeld(); }

private:
  TSingleInstance FLock;
};

// True while some living process holds the window lock of this title. The test takes the
// lock for an instant and gives it back at once; the owner's TWindowTitleLock waits that
// instant out, so a probe never keeps a window from registering.
bool IsWindowTitleOpen(const QString& title);

// The doorbell of a running instance: a local socket beside its lock. A later start of the
// same program rings it (RingRunningInstance), and the running one brings its window
// forward instead of the later one only saying that it already runs. Only a peer of the
// same user that runs the same program file is heard (the kernel's word on the socket, not
// anything the peer says), and a ringer trusts only an answer from such a peer. The socket
// is made only in a folder of this user's own that nobody else may write to.
class TInstanceDoorbell {
public:
  // onRing runs on the thread that made the doorbell, from its event loop.
  TInstanceDoorbell(const QString& name, std::function<void()> onRing);
  ~TInstanceDoorbell();
  TInstanceDoorbell(const TInstanceDoorbell&) = delete;
  TInstanceDoorbell& operator=(const TInstanceDoorbell&) = delete;

  // Starts listening; call it while holding the name's TSingleInstance, which makes a
  // socket left by an ended holder safe to replace. False when it cannot (the program
  // runs on without a doorbell).
  bool Listen();
  bool IsListening() const { return FFd >= 0; }

  // <runtime folder>/marlevio-locks/<name>.bell
  static QString SocketPath(const QString& name);

private:
  void Answer();
  // A ringer that could not be taken (no descriptor free) stays queued: rest a moment
  // instead of spinning on a socket that stays readable.
  void PauseAfterFailure(int err);

  QString FName;
  std::function<void()> FOnRing;
  int FFd = -1;
  QString FPath;
  std::unique_ptr<QSocketNotifier> FNotifier;
  bool FFailureTold = false;
};

enum class TRingResult {
  Heard,      // the running instance heard the ring
  NoAnswer,   // an instance of ours is there but did not answer within the time (frozen)
  NoInstance, // nobody listens, or not the same user's same program
};

// Rings the doorbell of name's running instance; the connect and the answer each wait at
// most waitMs, also at an instance that is frozen with its queue full.
TRingResult RingRunningInstance(const QString& name, int waitMs = 3000);
