#pragma once

// What every lock of the record layer does while another program holds the folder: a
// moment is waited for silently (a flushed write of the other program); a longer hold
// (a colleague's backup or restore) is shown to the user through the folder-wait service,
// with "Abbrechen", while the window keeps painting, and the step goes on by itself once
// the folder is free. Polls of both programs take the quiet road (TQuietFolderWait): the
// old bounded wait of about two seconds and EFolderBusy, never a window.

#include "Errors.h"

#include <QString>

#include <functional>

// A busy wait the user ended with "Abbrechen": the step was not done. An EFolderBusy, so
// every caller that leaves a held folder alone treats it the same way.
class EFolderWaitCancelled : public EFolderBusy {
public:
  explicit EFolderWaitCancelled(const QString& fileName);
};

// The reason of a folder held by another program, as the open failure gives it: what is
// going on and what the user can do.
QString FolderBusyReason();
// The text of the wait window for fileName.
QString FolderWaitText(const QString& fileName);

// Tries of the silent moment (FolderLockRetryMs apart) before the wait is shown.
inline constexpr int FolderWaitMomentAttempts = 6;

// Waits for a lock that was busy at its first try. tryOnce makes one further attempt and
// answers true when it is over (had, or failed for good: the caller looks at what it
// kept), false while the folder is still busy. Returns when tryOnce answered true; throws
// EFolderBusy for fileName after the bounded wait on the quiet road, and
// EFolderWaitCancelled when the user ended the shown wait. A lock needed while a wait is
// shown already (a timer of the waiting window) tries once and never opens a second one.
void WaitForBusyLock(const QString& fileName, const std::function<bool()>& tryOnce);

// A worker thread's lock is always quiet: only the program's own thread shows the wait.
// While one exists on the calling thread, a busy folder is never shown: the bounded wait,
// then EFolderBusy.
class TQuietFolderWait {
public:
  TQuietFolderWait();
  ~TQuietFolderWait();
  TQuietFolderWait(const TQuietFolderWait&) = delete;
  TQuietFolderWait& operator=(const TQuietFolderWait&) = delete;
  static bool Active();
};

// True while a wait of this thread is shown.
bool FolderWaitShown();
