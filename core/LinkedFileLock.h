#pragma once

// A data file may be a link into another folder (a stick, a synchronised folder), and two
// data folders may link one file. Each data folder's lock guards only that folder's
// entries: two programs on two such folders would write the one file at once, and saves
// reported as saved would be lost. So a writer also locks the folder where a linked
// file really lives, with the same lock file a data folder there has ("Marlevio.lck"):
// the other data folder's writers, and the programs of a data folder that is the link's
// target, wait for it as for the folder's own lock. Where that folder cannot be written
// (no lock file can be made there) the linked file itself is locked: nothing can replace
// it there, so its inode stays the one locked. The lock file names the data folder that
// held it last: killed while it held it, its program left an in-place write or a change
// over several files to be finished from its own folder, so the next holder from another
// folder has that folder's lock finish it before it writes the linked file itself.

#include "Errors.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

// How long a lock of the record layer waits for another holder: up to two seconds, for a
// flushed write of the other program may hold it that long on a busy disk.
inline constexpr int FolderLockAttempts = 40;
inline constexpr int FolderLockRetryMs = 50;

class TLinkedFileLocks {
public:
  // Whether this process holds the folder (its canonical path) already as a data folder:
  // a second lock of it by the same process would wait for itself.
  using THeldHere = std::function<bool(const QByteArray& canonicalFolder)>;
  // Carries out what the program of the data folder otherFolder, killed while it held
  // the linked file's folder, left in its own folder (takes that folder's lock once);
  // throws EFolderBusy for fileName when that folder is held now.
  using TFinishKilled = std::function<void(const QString& otherFolder, const QString& fileName)>;
  // Carries out what a program killed in the folder where the linked file lives (a data
  // folder itself) left there, its redo record and journal, while this process holds
  // that folder's lock file: that folder's own next lock would, but this write comes first.
  using TFinishHere = std::function<void(const QString& targetFolder)>;

  TLinkedFileLocks() = default;
  ~TLinkedFileLocks();
  TLinkedFileLocks(TLinkedFileLocks&& other) noexcept;
  TLinkedFileLocks& operator=(TLinkedFileLocks&& other) noexcept;
  TLinkedFileLocks(const TLinkedFileLocks&) = delete;
  TLinkedFileLocks& operator=(const TLinkedFileLocks&) = delete;

  // When fileName is a link to a file in another folder than folder (the data folder
  // locked), that folder is locked too, until this object goes. Waits as the folder lock
  // does, then throws EFolderBusy for fileName. A link whose target is away, or a folder
  // that cannot be locked at all, is left to the write itself, which refuses or fails.
  // A data folder whose program was killed while it held that folder is finished first,
  // and so is a change left in that folder itself (finishHere).
  void Cover(const QString& fileName, const QString& folder, const THeldHere& heldHere,
             const TFinishKilled& finishKilled, const TFinishHere& finishHere);

private:
  void Release();
  void DropNewest(const QByteArray& key);

  std::vector<QByteArray> FHeld; // the keys of the process's table this object holds
  QSet<QString> FLookedAt;       // file names covered or found to need nothing
};
