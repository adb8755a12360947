#pragma once

// Another process holding a data folder, as the other program does while it reads or
// writes. Header only: for the test programs that link the record layer.

#include "DataFolderLock.h"

#include <QProcess>
#include <QString>
#include <QThread>

// Waits (about 2 s at the most) until another process holds the folder of fileName.
inline bool WaitUntilFolderHeld(const QString& fileName)
{
  for (int i = 0; i < 200; ++i) {
    if (!TDataFolderLock::TryLockNow(fileName))
      return true;
    QThread::msleep(10);
  }
  return false;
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
