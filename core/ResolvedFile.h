#pragma once

// Where a data file really lives, found once and then held: its folder as a descriptor
// reached from "/" one name at a time, and the file's name in that folder. Every name on
// the way that is a link is followed only when it belongs to the user running the program
// or to root, and lies in a folder where nobody else may rename it (FolderModes.h,
// OnlyUserMayRenameIn: else a colleague may have moved the user's own link there); any
// other link, in the middle of the path as at its end, stops the walk with a refusal
// naming the link and its owner, or its folder. A folder of a shared path that
// another user replaces by a link (their "share" pointed at this user's private data
// folder) so never leads the program anywhere, and what is opened, renamed or removed
// relative to the descriptor stays in the folder that was judged, whatever happens to the
// names above it afterwards.
//
// While a data folder's lock is held, each file is resolved once for that lock
// (TResolveScope): every step of one operation acts in the same folder.
//
// This floor lies under the file steps and knows nothing of data files.

#include <QByteArray>
#include <QString>

#include <map>
#include <sys/types.h>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

// A folder held open without access to its content (O_PATH): the base of the *at calls.
struct TFolderHandle {
  int Fd = -1;
  QByteArray Path; // without links, "/" for the root
  // The folder's identity (fstat of Fd when it was reached): what the process keeps about
  // a folder is keyed by it, never by one of the ways its path can be spelled.
  dev_t Dev = 0;
  ino_t Ino = 0;
  TFolderHandle() = default;
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;
  ~TFolderHandle();
};
using TFolderRef = std::shared_ptr<const TFolderHandle>;
// A folder's identity as a key: device and inode of its handle.
using TFolderId = std::pair<dev_t, ino_t>;
inline TFolderId FolderIdOf(const TFolderHandle& folder) { return {folder.Dev, folder.Ino}; }

struct TResolvedFolder {
  TFolderRef Folder; // null when it cannot be reached
  QString Refusal;   // another user's link on the way (German); Folder is null then
  int Err = 0;       // the system's reason why it cannot be reached (a name missing, no folder)
};
// path: absolute, or relative to the current folder. Within a scope each folder is walked
// once.
TResolvedFolder ResolveFolder(const QByteArray& path);

struct TResolvedFile {
  TFolderRef Folder; // where the file lives (or would be made); null when not reached
  QByteArray Name;   // its name in Folder
  bool Link = false; // the name given is a link (of the user's own), followed to here
  QString Refusal;   // a link that is not followed (German): on the way, or at the name
  int Err = 0;       // why the folder cannot be reached (Refusal empty)
  // The file by a path without links, or, where the walk stopped, as far as it got
  // followed by the rest of the names as they are written.
  QByteArray Path;
  bool Reached() const { return Folder != nullptr; }
};
// finalLinks false: a link at the file's own place is not followed (Link true, Refusal
// empty, Folder the link's own folder), the caller refuses it in its own words.
TResolvedFile ResolveFile(const QByteArray& path, bool finalLinks = true);

// Where a name itself lies, a link as the link (not followed): the identity of the folder
// that holds it and its name there. One name of one folder however its path is spelled
// (a trailing "/.", "x/../x", a link of the user's own to that folder, a relative path).
struct TNamePlace {
  TFolderId Folder;
  QByteArray Name;
  bool operator<(const TNamePlace& other) const
  {
    return std::tie(Folder, Name) < std::tie(other.Folder, other.Name);
  }
  bool operator==(const TNamePlace& other) const { return Folder == other.Folder && Name == other.Name; }
};
// Nothing where that folder cannot be reached (or only over another user's link).
std::optional<TNamePlace> NamePlaceOf(const QByteArray& path);

// "Sie ist eine Verknüpfung <link>, die ein anderer Benutzer (Nummer <uid>) angelegt hat. ..."
// (atName) or "Ihr Pfad führt über die Verknüpfung <link>, ..." (a folder on the way).
QString ForeignLinkRefusal(const QByteArray& link, uint owner, bool atName);
// "Sie ist eine Verknüpfung <link> im Ordner <folder>, in dem auch andere Benutzer Dateien
// umbenennen dürfen. ..." (atName) or "Ihr Pfad führt über die Verknüpfung <link> im
// Ordner ...": a link of the user's own (or root's) in a folder where another user may have
// put it in its place (OnlyUserMayRenameIn), refused as another user's link is.
QString MovableLinkRefusal(const QByteArray& link, const QByteArray& folder, bool atName);

// The files of one lock, each resolved once while the scope stands; scopes nest (a backup
// folder's lock inside the data folder's). ResolveFile answers from the innermost scope
// that knows the path as written; ResolveFolder also knows the folder of every file
// resolved in the scope by its path without links (a linked file's folder).
class TResolveScope {
public:
  TResolveScope();
  ~TResolveScope();
  TResolveScope(const TResolveScope&) = delete;
  TResolveScope& operator=(const TResolveScope&) = delete;
  // A folder walked before the scope began (the lock's own), by the path as written.
  void Know(const QByteArray& path, TFolderRef folder) { FFolders.emplace(path, std::move(folder)); }

private:
  friend TResolvedFile ResolveFile(const QByteArray& path, bool finalLinks);
  friend TResolvedFolder ResolveFolder(const QByteArray& path);
  TResolveScope* FOuter = nullptr;
  std::map<std::pair<QByteArray, bool>, TResolvedFile> FFiles;
  std::map<QByteArray, TFolderRef> FFolders; // the folders of those files, walked once
};
