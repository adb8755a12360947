#pragma once

// Named locks between processes of one user, in place of named mutexes and of finding a
// window by its title. Each is a QLockFile in the user's runtime folder; the lock of a
// process that died (killed, crashed) is taken over, so it never blocks a later start.

#include <QString>

#include <memory>

class QLockFile;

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

  // The lock file of a name: <runtime folder>/marlevio-locks/<name>.lock. Characters
  // other than letters, digits, "-" and "_" become "_", so a name never leaves the folder.
  static QString LockPath(const QString& name);

private:
  QString FName;
  std::unique_ptr<QLockFile> FLock;
  bool FHeld = false;
  bool FHeldElsewhere = false;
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
