#pragma once

// The second process of the two-process record tests (tests_core_child) on the test's
// data folder: one record operation, optionally stopped at a named step of the rewrite,
// where the test kills it.

#include "VarUnit.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

class TRecordChild {
public:
  explicit TRecordChild(const QStringList& args)
  {
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(QStringLiteral(RECORD_CHILD), QStringList{DataDir} + args);
  }
  ~TRecordChild()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

  // Waits until the child printed a line starting with marker.
  bool WaitFor(const QByteArray& marker)
  {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
      while (FProcess.canReadLine()) {
        const QByteArray line = FProcess.readLine();
        FOutput += line;
        if (line.startsWith(marker))
          return true;
      }
      if (FProcess.state() == QProcess::NotRunning && !FProcess.canReadLine())
        return false;
      FProcess.waitForReadyRead(200);
    }
    return false;
  }

  void Kill() // SIGKILL
  {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }

  bool Finish() { return FProcess.waitForFinished(20000) && FProcess.exitCode() == 0; }
  const QByteArray& Output() const { return FOutput; }

private:
  QProcess FProcess;
  QByteArray FOutput;
};
