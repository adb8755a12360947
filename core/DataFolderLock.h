#pragma once

// The access of the record layer. Linux has no share modes, so both programs take one
// advisory lock per data folder (flock on "Marlevio.lck" in that folder) around every
// record operation: shared to read, so that readers (both programs' lists, a backup's
// copy) go on beside each other, exclusive to write, so that a writer is alone. The lock
// lies on a file of its own, so data files may be replaced by rename while it is held.
// flock belongs to the open file description: the lock goes with the process, also when
// it is killed.
//
// What a killed writer left (a redo record, a journal, a linked file's change) is finished
// by whoever finds it, under the exclusive lock: a reader that finds it waiting takes the
// exclusive lock for that, looks again (flock lets go of the shared lock on the way, so
// another process may have come in between), finishes it and then reads, exclusive for the
// rest of its lock.
//
// A change over several files that a killed process left (FolderJournal) is carried out
// at every fresh lock. When it cannot be now (a linked file's folder is away, a rename
// fails), the folder is neither old nor new: it may be read, but every write refuses
// with the notice that names the change and why it waits, until a later lock finishes it.
//
// A folder this process cannot write (a read-only medium, a folder without write
// permission) can still be read: the lock falls back to a shared flock, which needs no
// write access (on the lock file opened for reading, or on the folder itself when it has
// no lock file), and every write refuses with the German notice that the folder is
// write-protected, before anything is changed.

#include "Errors.h"
// The file steps (folder flush, replacement names, the test hooks) come with the lock:
// whoever takes it writes through them.
#include "FileSteps.h"
#include "LinkedFileLock.h"
#include "ResolvedFile.h"

#include <QByteArray>
#include <QSet>
#include <QString>

class TDataFolderLock {
public:
  enum class TAccess {
    Read,   // shared: nothing is written under it
    Change, // reads and may write what it read: exclusive where the folder can be written, else shared
    Write,  // exclusive; a write-protected folder throws EWriteError
  };

  // Locks the folder that holds fileName. Waits for another holder as FolderWait.h says
  // (shown with "Abbrechen" after a moment, or bounded on the quiet road, then EFolderBusy
  // for fileName; EFolderWaitCancelled when the user cancelled); a lock that cannot be had at all throws
  // EFOpenError naming the lock file (fileName when the folder is not there) with the
  // system's reason. Nested locks of one process on one folder share the first lock,
  // however they spell its path (the folder's identity decides, ResolvedFile.h); a nested
  // Write inside a write-protected folder's lock throws as a Write would, and a nested
  // Change or Write inside a reader's shared lock turns it exclusive (waiting as a fresh
  // lock does) and finishes what another process may have left meanwhile. A caller that
  // writes what it read takes Change or Write up front: between the shared lock and the
  // exclusive one another writer may come in.
  explicit TDataFolderLock(const QString& fileName, TAccess access = TAccess::Read);
  ~TDataFolderLock();
  TDataFolderLock(const TDataFolderLock&) = delete;
  TDataFolderLock& operator=(const TDataFolderLock&) = delete;

  // True when nothing may be written under this lock: the shared one of a
  // write-protected folder, or a folder whose unfinished change could not be carried out.
  // A reader's shared lock of a folder that can be written is not read-only: a write in
  // it turns it exclusive.
  bool ReadOnly() const { return FWriteProtected || FBlocked; }

  // One attempt, no waiting, at the lock a read takes. Busy: another process holds the
  // folder exclusively (readers leave it Free); Failed: the lock
  // cannot be had at all (Reason: the system's, as the lock's open error gives it). True
  // as a condition only when Free.
  struct TTry {
    enum class TState { Free, Busy, Failed };
    TState State = TState::Free;
    QString Reason;
    QString FileName; // what Reason is about: the lock file, or fileName itself
    explicit operator bool() const { return State == TState::Free; }
  };
  static TTry TryLockNow(const QString& fileName);
  // Throws the write-protected notice for fileName when this process holds the folder
  // of fileName only as a write-protected one (for writers that run under their caller's
  // lock); a reader's shared lock there is turned exclusive first.
  static void RequireWritable(const QString& fileName);

  static QString LockFileName(const QString& fileName);

  // Up to two seconds: every committed write is flushed to the disk under the lock, and on
  // a busy disk the other program's flushed write (an acknowledged alarm, a save) can hold
  // the folder for some hundred milliseconds; a save must wait for it, not fail.
  static constexpr int Attempts = FolderLockAttempts;
  static constexpr int RetryMs = FolderLockRetryMs;

private:
  TFolderId FFolder; // the identity of the folder held: the key of what the process keeps about it
  bool FWriteProtected = false;
  bool FBlocked = false;
};

// The one way a folder of ours is locked, for the data folder and the backup folder alike:
// flock on "Marlevio.lck" in the folder, opened never through a link and made lockable by
// every user of the folder (mode 0666, whatever the umask), so a second user of a shared
// folder meets the first one's lock instead of passing it. A reader's lock is shared;
// where this process cannot write the folder the lock is shared too, on the lock file, or
// on the folder itself only
// when no lock file is there at all: a lock file that cannot be opened is a failure,
// never a reason to lock another object, which would let a second holder in.
struct TFolderLockPolicy {
  // A folder this process cannot write is locked shared (readers only); else that is a
  // failure with the system's reason.
  bool SharedWhereReadOnly = true;
  // Tries, RetryMs apart, while another process holds the folder.
  int Attempts = 1;
  // A reader's lock: shared also where the folder can be written.
  bool Reader = false;
};

struct TFolderFlock {
  enum class TState { Locked, Busy, Failed };
  TState State = TState::Failed;
  int Fd = -1;         // held while Locked; the caller unlocks and closes it
  bool Shared = false; // the shared lock of a folder this process cannot write
  bool Reader = false; // the shared lock a reader took of a folder this process can write
  // What Reason is about: the lock file, or empty when it is about the folder itself
  // (missing, or not writable where no shared lock will do).
  QString FileName;
  QString Reason; // the system's reason when Failed (German)
  TFolderRef Folder; // the folder as it was reached and locked
};
TFolderFlock FlockFolder(const QString& folder, const TFolderLockPolicy& policy);

// "Datei %1 kann nicht geschrieben werden. Der Datenordner ist schreibgeschützt ..."
[[noreturn]] void ThrowWriteProtected(const QString& fileName);

// Removes the replacement files that a killed process left in folder (only regular files
// of the pattern; of one target's name when target is given). The caller holds the
// folder's lock exclusively, so no rewrite of another process is under way.
int RemoveLeftoverReplacements(const QString& folder, const QString& target = {});
// The same in the folder where linked data files live, under the lock that covers it: only
// the temporaries of the files names (their names there) and of a journal, and a done
// journal that names nothing but those files; nothing while a journal is there.
int RemoveLinkedLeftovers(const QString& folder, const QSet<QString>& names);

// What this process found at its last fresh lock of the data folder of fileName: a
// change over several files that is not finished yet (the German notice, which names
// it, the file and the reason), else empty. While one waits nothing is written there;
// only the tie of a change over linked files whose linked folder is away (its part in the
// data folder done) is told without keeping the files from being written, and keeps only
// the next change over several files from its journal's place.
QString UnfinishedChangeNotice(const QString& fileName);
