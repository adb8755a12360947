#pragma once

// Another process holding a data folder, as the other program does while it reads or
// writes. Header only: for the test programs that link the record layer.

#include "DataFolderLock.h"
#include "TestMain.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>

// Waits until another process holds the folder of fileName; false when none does within
// StateDeadlineMs (a shell started on a busy machine took seconds to get there).
inline bool WaitUntilFolderHeld(const QString& fileName)
{
  QDeadlineTimer deadline(StateDeadlineMs);
  while (TDataFolderLock::TryLockNow(fileName)) {
    if (deadline.hasExpired())
      return false;
    QThread::msleep(10);
  }
  return true;
}

// Starts holder on the folder of fileName (any file of it) and returns once it holds the
// lock. The shell becomes the sleeping holder itself, so killing it frees the folder at
// once and nothing is left behind.
inline bool StartFolderHolder(QProcess& holder, const QString& fileName)
{
  holder.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock 9 && exec sleep 20"),
                                           TDataFolderLock::LockFileName(fileName)});
  return holder.waitForStarted() && WaitUntilFolderHeld(fileName);
}
