/*
 * Turns a lock's failed first try into a bounded series of retries, and on the application's main
 * thread into a wait shown by the folder-wait service. Two per-thread values steer this: the quiet
 * depth rules the shown wait out, and the open flag cuts a nested call to a single try.
 */
#include "FolderWait.h"

#include "LinkedFileLock.h"
#include "Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <utility>

namespace {

// A count, not a flag, so nested TQuietFolderWait objects keep the thread quiet until the last one
// is gone.
thread_local int FolderQuietDepth = 0;
thread_local bool FolderWaitOpen = false;

// Clears the flag even when the wait throws. Plain false is enough, as WaitForBusyLock returns or
// throws before a second scope could open on the same thread.
struct TFolderWaitOpenScope {
  TFolderWaitOpenScope() { FolderWaitOpen = true; }
  ~TFolderWaitOpenScope() { FolderWaitOpen = false; }
};

} // namespace

EFolderWaitCancelled::EFolderWaitCancelled(const QString& fileName)
    : EFolderBusy(fileName, QStringLiteral("Das Warten wurde abgebrochen: der Schritt wurde nicht ausgeführt, "
                                           "es wurde nichts geändert. Er kann wiederholt werden, sobald das "
                                           "andere Programm fertig ist."))
{
}

QString FolderBusyReason()
{
  return QStringLiteral("Ein anderes Programm verwendet gerade die Daten, vielleicht das eines Kollegen "
                        "(etwa eine Datensicherung oder Wiederherstellung). Der Schritt kann wiederholt "
                        "werden, sobald es fertig ist.");
}

QString FolderWaitText(const QString& fileName)
{
  return QStringLiteral("Die Datei %1 wird gerade von einem anderen Programm verwendet, vielleicht von dem "
                        "eines Kollegen (etwa einer Datensicherung oder Wiederherstellung).\n\n"
                        "Sobald sie frei ist, geht es von selbst weiter. Mit \"Abbrechen\" wird dieser "
                        "Schritt nicht ausgeführt; er kann später wiederholt werden.")
      .arg(QDir::toNativeSeparators(fileName));
}

void WaitForBusyLock(const QString& fileName, const std::function<bool()>& tryOnce)
{
  // A timer of the window that shows a wait runs inside its event loop: one more wait
  // there (or a bounded sleep) would stop the window it keeps painting.
  if (FolderWaitOpen) {
    if (tryOnce())
      return;
    throw EFolderBusy(fileName, FolderBusyReason());
  }
  // Only the program's own thread can show a window; a worker's read stays bounded.
  const QCoreApplication* app = QCoreApplication::instance();
  const bool mainThread = app && QThread::currentThread() == app->thread();
  // Null also when no service is set; the call then ends in EFolderBusy like a quiet one.
  IFolderWait* shown = FolderQuietDepth > 0 || !mainThread ? nullptr : Services().FolderWait;
  const int silent = shown ? FolderWaitMomentAttempts : FolderLockAttempts;
  // Starts at 1 because the caller's own try counts as the first: with FolderWaitMomentAttempts at
  // 6, five sleeps and five tries follow.
  for (int attempt = 1; attempt < silent; ++attempt) {
    QThread::msleep(FolderLockRetryMs);
    if (tryOnce())
      return;
  }
  if (!shown)
    throw EFolderBusy(fileName, FolderBusyReason());
  const TFolderWaitOpenScope waiting;
  if (!shown->WaitUntilFree(FolderWaitText(fileName), tryOnce))
    throw EFolderWaitCancelled(fileName);
}

TQuietFolderWait::TQuietFolderWait()
{
  ++FolderQuietDepth;
}

TQuietFolderWait::~TQuietFolderWait()
{
  --FolderQuietDepth;
}

bool TQuietFolderWait::Active()
{
  return FolderQuietDepth > 0;
}

bool FolderWaitShown()
{
  return FolderWaitOpen;
}
