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

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class TLinkedFileLocks {
public:
  // Whether this process holds the folder (its canonical path) already as a data folder:
  // a second lock of it by the same process would wait for itself.
  using THeldHere = std::function<bool(const QByteArray& canonicalFolder)>;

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
  void Cover(const QString& fileName, const QString& folder, const THeldHere& heldHere);

private:
  void Release();

  std::vector<QByteArray> FHeld; // the keys of the process's table this object holds
  QSet<QString> FLookedAt;       // file names covered or found to need nothing
};
