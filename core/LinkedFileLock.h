#pragma once

// A data file may be a link into another folder (a stick, a synchronised folder), and two
// data folders may link one file. Each data folder's lock guards only that folder's
// entries: two programs on two such folders would write the one file at once, and saves
// reported as saved would be lost. So a writer also locks the folder where a linked
// file really lives, with the same lock file a data folder there has ("Marlevio.lck"):
// the other data folder's writers, and the programs of a data folder that is the link's
// target, wait for it as for the folder's own lock. Where that folder cannot be written
// (no lock file can be made there) the linked file itself is locked: nothing can replace
// it there, so its inode stays the one locked.
//
// What a change of the linked file leaves behind lies in that folder too (its redo record,
// its journal), so whoever holds that lock next finishes it there; no lock here ever takes
// another data folder's lock, and nothing here knows what a data folder's lock does.

#include "Errors.h"
#include "ResolvedFile.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

// How long a lock of the record layer waits for another holder: up to two seconds, for a
// flushed write of the other program may hold it that long on a busy disk.
inline constexpr int FolderLockAttempts = 40;
inline constexpr int FolderLockRetryMs = 50;

// Turns the flock held on fd into operation (LOCK_SH or LOCK_EX), waiting as a fresh lock
// does. flock lets go of the old lock before it takes the new one: false means neither is
// held now (errno says why), and whatever the old lock guarded must be looked at again.
bool TurnLock(int fd, int operation);

// The one open of a lock file, for a data folder, a linked file's folder and a backup
// folder alike: never through a link (one in its place would have the lock create or lock
// a file wherever it leads), never waiting (a FIFO in its place), a regular file with one
// name only (a second name is a hard link to some other file, whose mode is not the
// lock's to change), and lockable by every user of the folder (mode 0666, whatever the
// umask) only when this call made it. flags: O_RDWR | O_CREAT or O_RDONLY. -1 and errno
// when it cannot be had (ELOOP a link, EISDIR a folder, EINVAL another kind of file,
// EMLINK more than one name, or the open's own).
int OpenLockFile(const QByteArray& path, int flags);
// The same for the lock file name in the folder of the descriptor folderFd.
int OpenLockFileAt(int folderFd, const QByteArray& name, int flags);
// The German reason for err of OpenLockFile on lockFile.
QString LockFileReason(const QString& lockFile, int err);

// The folder where linked data files live, as a cover has just locked it: its holder
// finishes there what a change of those files left (and nothing else of that folder).
struct TLinkedPlace {
  QString Folder;      // canonical
  QSet<QString> Names; // the files' own names there
  TFolderId Id;        // the folder's identity: what the process keeps about it is keyed by it
};

class TLinkedFileLocks {
public:
  TLinkedFileLocks() = default;
  ~TLinkedFileLocks();
  TLinkedFileLocks(TLinkedFileLocks&& other) noexcept;
  TLinkedFileLocks& operator=(TLinkedFileLocks&& other) noexcept;
  TLinkedFileLocks(const TLinkedFileLocks&) = delete;
  TLinkedFileLocks& operator=(const TLinkedFileLocks&) = delete;

  // Whether this process holds a folder (by its identity) as a data folder.
  using THeldHere = std::function<bool(const TFolderId& folder)>;

  // For each of fileNames that is a link of this user's to a file in another folder than
  // folder (the identity of the data folder locked, as its lock reached it: ResolvedFile.h)
  // and not one that heldHere says this process holds as a data folder (a second
  // descriptor there would wait for itself), that folder is locked too, until this object
  // goes. Waits as the folder lock does, then
  // throws EFolderBusy for the file; a lock file that is something else throws EFOpenError
  // naming it. A link whose target is away, one that is not followed, or a folder that
  // cannot be locked at all is left to the write itself, which refuses or fails. Returns
  // each folder whose lock file this call locked afresh, with the names there of every
  // one of fileNames that lives in it: the caller finishes what waits there for those
  // files, for all of them at once (a change of one of them may name the others).
  // shared: a reader's cover, which writes nothing there; a later exclusive cover of a
  // place held shared turns it exclusive (waiting as a fresh one does) and returns it as
  // locked afresh, for someone may have left a change there in between.
  std::vector<TLinkedPlace> Cover(const QStringList& fileNames, const TFolderId& folder, const THeldHere& heldHere,
                                  bool shared = false);

  // Once for each folder where a linked data file of folder (its identity) lives, without
  // waiting, at the shared lock a read takes: Busy when another process holds one of them
  // exclusively, Failed when one cannot be locked at all. A folder this process holds
  // already (as a data folder, or through a cover) is free to it and gets no second
  // descriptor.
  enum class TProbe { Free, Busy, Failed };
  static TProbe Probe(const QString& fileName, const TFolderId& folder, const THeldHere& heldHere, QString* reason,
                      QString* about);

private:
  // One file of Cover: its folder and name there when it is covered now (Fresh when its
  // folder's lock file was locked by this call), else nothing.
  struct TCovered {
    TLinkedPlace Place;
    bool Fresh = false;
  };
  std::optional<TCovered> CoverOne(const QString& fileName, const TFolderId& folder, const THeldHere& heldHere,
                                   bool shared);
  void Release();

  std::vector<TFolderId> FHeld; // the keys of the process's table this object holds
  // Where the links covered or found to need nothing lead (folder and name there): one
  // file however its link is spelled.
  std::set<TNamePlace> FLookedAt;
};
