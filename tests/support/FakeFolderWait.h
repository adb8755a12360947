#pragma once

// The folder wait of the tests: every wait is recorded with its text; the answer is
// scripted: wait until the lock is had (tried every PollMs, as the real window's timer
// does), or "Abbrechen" after a number of tries. DuringWait runs at each try, as a timer
// of the program would inside the real window's event loop. Installed into the bundle in
// force for its scope (TFakeFolderWaiting), beside TFakeServices or the real services.

#include "Services.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

class TFakeFolderWait final : public IFolderWait {
public:
  enum class TAnswer { UntilFree, Cancel };
  TAnswer Answer = TAnswer::UntilFree;
  int CancelAfterTries = 0; // with Cancel: tries of the lock before the user cancels
  int PollMs = 20;
  int LimitMs = 30000; // a wait that never ends fails the test instead of hanging it
  std::function<void()> DuringWait;

  QStringList Texts; // every wait shown, in order
  int Tries = 0;     // of all waits
  qint64 WaitedMs = 0; // of all waits

  bool WaitUntilFree(const QString& text, const std::function<bool()>& tryOnce) override
  {
    Texts << text;
    QElapsedTimer took;
    took.start();
    const auto done = [&](bool had) {
      WaitedMs += took.elapsed();
      return had;
    };
    for (int tries = 0;; ++tries) {
      if (Answer == TAnswer::Cancel && tries >= CancelAfterTries)
        return done(false);
      if (took.elapsed() > LimitMs) {
        ADD_FAILURE() << "the folder stayed held for the whole wait";
        return done(false);
      }
      QThread::msleep(PollMs);
      if (DuringWait)
        DuringWait();
      ++Tries;
      if (tryOnce())
        return done(true);
    }
  }
};

class TFakeFolderWaiting {
public:
  TFakeFolderWaiting() : FPrevious(Services().FolderWait) { Services().FolderWait = &Wait; }
  ~TFakeFolderWaiting() { Services().FolderWait = FPrevious; }
  TFakeFolderWaiting(const TFakeFolderWaiting&) = delete;
  TFakeFolderWaiting& operator=(const TFakeFolderWaiting&) = delete;

  TFakeFolderWait Wait;

private:
  IFolderWait* FPrevious;
};
