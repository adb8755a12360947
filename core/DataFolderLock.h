#pragma once

// The exclusive access of the record layer. Linux has no share modes, so both programs
// take one advisory lock per data folder (flock on "Marlevio.lck" in that folder) around
// every record operation. The lock lies on a file of its own, so data files may be
// replaced by rename while it is held. flock belongs to the open file description: the
// lock goes with the process, also when it is killed.

#include <QString>

#include <functional>

class TDataFolderLock {
public:
  // Locks the folder that holds fileName. Waits a short, bounded time for another holder,
  // then throws EFOpenError for fileName. Nested locks of one process on one folder share
  // the first lock.
  explicit TDataFolderLock(const QString& fileName);
  ~TDataFolderLock();
  TDataFolderLock(const TDataFolderLock&) = delete;
  TDataFolderLock& operator=(const TDataFolderLock&) = delete;

  // One attempt, no waiting: false when another process holds the folder.
  static bool TryLockNow(const QString& fileName);

  static QString LockFileName(const QString& fileName);

  static constexpr int Attempts = 10;
  static constexpr int RetryMs = 50;

private:
  QString FFolder;
};

// The record layer reports named steps of its whole-file rewrites here ("rewrite-half",
// "rewrite-before-commit", "rewrite-committed", "in-place-written"). Nothing listens in
// the programs; a crash test's child process listens and stops itself at one step.
using TRecordStepObserver = std::function<void(const char* step)>;
void SetRecordStepObserver(TRecordStepObserver observer);
void RecordStep(const char* step);
