#include "ResolvedFile.h"

#include "FolderModes.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// As many links as the kernel follows in one path.
constexpr int ResolvedFileMaxHops = 40;

TResolveScope*& InnermostResolveScope()
{
  static TResolveScope* innermost = nullptr;
  return innermost;
}

std::deque<QByteArray> ResolvedFileNames(const QByteArray& path)
{
  std::deque<QByteArray> names;
  for (const QByteArray& name : path.split('/'))
    if (!name.isEmpty() && name != ".")
      names.push_back(name);
  return names;
}

QByteArray ResolvedFileJoin(const QByteArray& folder, const QByteArray& name)
{
  return folder == "/" ? "/" + name : folder + '/' + name;
}

QByteArray ResolvedFileParent(const QByteArray& folder)
{
  const qsizetype slash = folder.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : folder.left(slash);
}

TFolderRef ResolvedFileHandle(int fd, QByteArray path)
{
  auto handle = std::make_shared<TFolderHandle>();
  handle->Fd = fd;
  handle->Path = std::move(path);
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    handle->Dev = st.st_dev;
    handle->Ino = st.st_ino;
  }
  return handle;
}

// A link may be followed when it is the user's own, or root's, who may write anything anyway.
bool ResolvedFileOwnLink(const struct stat& st)
{
  return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// Such a link speaks for the user only where nobody else may have moved it there: in a
// folder others may rename in, a colleague's rename puts the user's link to a private
// file in a data file's place, and the link's owner says nothing of who put it there.
// The kernel reasons the same way for links in sticky folders (protected_symlinks).
// Empty where it may be followed, else the refusal.
QString ResolvedFileMovableLink(int folderFd, const QByteArray& folderPath, const QByteArray& link, bool atName)
{
  struct stat folder {};
  if (::fstat(folderFd, &folder) == 0 && OnlyUserMayRenameIn(folder))
    return {};
  return MovableLinkRefusal(link, folderPath, atName);
}

// The link's text, read from the very link that was judged (its O_PATH descriptor).
bool ResolvedFileReadLink(int linkFd, const struct stat& st, QByteArray* target, int* err)
{
  QByteArray text(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
  const ssize_t n = ::readlinkat(linkFd, "", text.data(), size_t(text.size()));
  if (n < 0 || n >= text.size()) {
    *err = n < 0 ? errno : ENAMETOOLONG;
    return false;
  }
  text.truncate(n);
  *target = text;
  return true;
}

// The walk itself: from start (a folder handle) through names, each folder opened without
// following a link, each link judged by its owner and spliced into the names still to go.
// What it stopped at goes into result (Refusal or Err) with the path as far as it got.
struct TResolvedWalk {
  int Fd = -1;      // owned while walking
  QByteArray Path;  // of Fd, without links
  int Hops = 0;
  QString Refusal;
  int Err = 0;
  QByteArray Rest;  // the names not walked, for the text of a path that stopped

  ~TResolvedWalk()
  {
    if (Fd >= 0)
      ::close(Fd);
  }

  bool Restart(const QByteArray& path)
  {
    if (Fd >= 0)
      ::close(Fd);
    Fd = -1;
    if (path.startsWith('/')) {
      Fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
      Path = "/";
    } else {
      Fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
      char* cwd = ::getcwd(nullptr, 0);
      Path = cwd ? QByteArray(cwd) : QByteArray(".");
      ::free(cwd);
    }
    if (Fd < 0)
      Err = errno;
    return Fd >= 0;
  }

  void StopAt(std::deque<QByteArray>& names, int err)
  {
    Err = err;
    QByteArray rest;
    for (const QByteArray& name : names)
      rest += '/' + name;
    Rest = rest;
  }

  // Walks names down to a folder. False where it stopped (Refusal or Err set).
  bool Walk(std::deque<QByteArray> names)
  {
    while (!names.empty()) {
      const QByteArray name = names.front();
      if (name == "..") {
        const int up = ::openat(Fd, "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (up < 0) {
          StopAt(names, errno);
          return false;
        }
        names.pop_front();
        ::close(Fd);
        Fd = up;
        Path = ResolvedFileParent(Path);
        continue;
      }
      // As a folder first: O_DIRECTORY also mounts an automounted folder (a home on a
      // server), which a plain O_PATH open would leave an empty place holder. What is no
      // folder is then opened as itself, a link as the link, to be judged.
      int next = ::openat(Fd, name.constData(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
      if (next < 0 && (errno == ENOTDIR || errno == ELOOP))
        next = ::openat(Fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      struct stat st {};
      if (next < 0 || ::fstat(next, &st) != 0) {
        const int err = errno;
        if (next >= 0)
          ::close(next);
        StopAt(names, err);
        return false;
      }
      if (S_ISDIR(st.st_mode)) {
        names.pop_front();
        ::close(Fd);
        Fd = next;
        Path = ResolvedFileJoin(Path, name);
        continue;
      }
      if (!S_ISLNK(st.st_mode)) {
        ::close(next);
        StopAt(names, ENOTDIR);
        return false;
      }
      const QByteArray link = ResolvedFileJoin(Path, name);
      if (!ResolvedFileOwnLink(st)) {
        ::close(next);
        Refusal = ForeignLinkRefusal(link, uint(st.st_uid), false);
        return false;
      }
      if (QString movable = ResolvedFileMovableLink(Fd, Path, link, false); !movable.isEmpty()) {
        ::close(next);
        Refusal = std::move(movable);
        return false;
      }
      QByteArray target;
      int err = 0;
      const bool read = ResolvedFileReadLink(next, st, &target, &err);
      ::close(next);
      if (!read || ++Hops > ResolvedFileMaxHops) {
        StopAt(names, read ? ELOOP : err);
        return false;
      }
      names.pop_front();
      std::deque<QByteArray> spliced = ResolvedFileNames(target);
      spliced.insert(spliced.end(), names.begin(), names.end());
      names = std::move(spliced);
      if (target.startsWith('/') && !Restart(target))
        return false;
    }
    return true;
  }

  QByteArray StoppedPath() const { return Path == "/" ? Rest : Path + Rest; }
};

// The last name of path and the folder part before it.
void ResolvedFileSplit(const QByteArray& path, QByteArray* folder, QByteArray* name)
{
  QByteArray trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith('/'))
    trimmed.chop(1);
  const qsizetype slash = trimmed.lastIndexOf('/');
  *name = trimmed.mid(slash + 1);
  *folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : trimmed.left(slash);
}

TResolvedFile ResolveFileNow(const QByteArray& path, bool finalLinks)
{
  TResolvedFile r;
  QByteArray folder, name;
  ResolvedFileSplit(path, &folder, &name);
  TResolvedWalk walk;
  // The folder as this lock walked it already, else walked now.
  if (const TResolvedFolder known = ResolveFolder(folder); known.Folder) {
    walk.Fd = ::fcntl(known.Folder->Fd, F_DUPFD_CLOEXEC, 0);
    walk.Path = known.Folder->Path;
  }
  if (walk.Fd < 0 && (!walk.Restart(folder) || !walk.Walk(ResolvedFileNames(folder)))) {
    r.Refusal = walk.Refusal;
    r.Err = walk.Err;
    r.Path = walk.Refusal.isEmpty() ? ResolvedFileJoin(walk.StoppedPath(), name) : QByteArray();
    return r;
  }
  for (;;) {
    if (name.isEmpty() || name == "." || name == "..") {
      r.Err = EISDIR;
      r.Path = ResolvedFileJoin(walk.Path, name);
      return r;
    }
    struct stat st {};
    const bool there = ::fstatat(walk.Fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there || !S_ISLNK(st.st_mode))
      break;
    const QByteArray link = ResolvedFileJoin(walk.Path, name);
    r.Link = true;
    if (!finalLinks)
      break;
    // Judged and read on the link itself, so that the link read is the link judged.
    const int linkFd = ::openat(walk.Fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (linkFd < 0 || ::fstat(linkFd, &st) != 0 || !S_ISLNK(st.st_mode)) {
      if (linkFd >= 0)
        ::close(linkFd);
      continue; // replaced just now: looked at again
    }
    if (!ResolvedFileOwnLink(st)) {
      ::close(linkFd);
      r.Refusal = ForeignLinkRefusal(link, uint(st.st_uid), true);
      return r;
    }
    if (QString movable = ResolvedFileMovableLink(walk.Fd, walk.Path, link, true); !movable.isEmpty()) {
      ::close(linkFd);
      r.Refusal = std::move(movable);
      return r;
    }
    QByteArray target;
    int err = 0;
    const bool read = ResolvedFileReadLink(linkFd, st, &target, &err);
    ::close(linkFd);
    if (!read || ++walk.Hops > ResolvedFileMaxHops) {
      r.Err = read ? ELOOP : err;
      r.Path = link;
      return r;
    }
    QByteArray targetFolder;
    ResolvedFileSplit(target, &targetFolder, &name);
    const bool absolute = target.startsWith('/');
    if ((absolute && !walk.Restart(target)) ||
        !walk.Walk(ResolvedFileNames(target.contains('/') ? targetFolder : QByteArray()))) {
      r.Refusal = walk.Refusal;
      r.Err = walk.Err;
      r.Path = walk.Refusal.isEmpty() ? ResolvedFileJoin(walk.StoppedPath(), name) : QByteArray();
      return r;
    }
  }
  r.Folder = ResolvedFileHandle(std::exchange(walk.Fd, -1), walk.Path);
  r.Name = name;
  r.Path = ResolvedFileJoin(r.Folder->Path, name);
  return r;
}

} // namespace

TFolderHandle::~TFolderHandle()
{
  if (Fd >= 0)
    ::close(Fd);
}

QString ForeignLinkRefusal(const QByteArray& link, uint owner, bool atName)
{
  const QString text = atName ? QStringLiteral("Sie ist eine Verknüpfung %1, die ein anderer Benutzer (%2) "
                                               "angelegt hat.")
                              : QStringLiteral("Ihr Pfad führt über die Verknüpfung %1, die ein anderer Benutzer "
                                               "(%2) angelegt hat.");
  return text.arg(QFile::decodeName(link), UserAndNumberText(uid_t(owner))) +
         QStringLiteral(" Marlevio folgt nur Verknüpfungen des Benutzers, der es gestartet hat.");
}

QString MovableLinkRefusal(const QByteArray& link, const QByteArray& folder, bool atName)
{
  const QString text = atName ? QStringLiteral("Sie ist eine Verknüpfung %1 im Ordner %2, in dem auch andere Benutzer "
                                               "Dateien umbenennen dürfen.")
                              : QStringLiteral("Ihr Pfad führt über die Verknüpfung %1 im Ordner %2, in dem auch "
                                               "andere Benutzer Dateien umbenennen dürfen.");
  return text.arg(QFile::decodeName(link), QFile::decodeName(folder)) +
         QStringLiteral(" Wer sie dorthin gelegt hat, lässt sich nicht feststellen: Marlevio folgt einer Verknüpfung "
                        "nur in einem Ordner, in dem außer Ihnen und dem Systemverwalter (root) niemand Dateien "
                        "umbenennen darf, oder in einem Ordner mit Sticky-Bit (chmod +t). Legen Sie die Verknüpfung in einen "
                        "solchen Ordner.");
}

TResolvedFolder ResolveFolder(const QByteArray& path)
{
  TResolvedFolder r;
  for (TResolveScope* scope = InnermostResolveScope(); scope; scope = scope->FOuter)
    if (const auto it = scope->FFolders.find(path); it != scope->FFolders.end()) {
      r.Folder = it->second;
      return r;
    }
  TResolvedWalk walk;
  if (!walk.Restart(path) || !walk.Walk(ResolvedFileNames(path))) {
    r.Refusal = walk.Refusal;
    r.Err = walk.Err;
    return r;
  }
  r.Folder = ResolvedFileHandle(std::exchange(walk.Fd, -1), walk.Path);
  if (TResolveScope* scope = InnermostResolveScope())
    scope->FFolders.emplace(path, r.Folder);
  return r;
}

TResolvedFile ResolveFile(const QByteArray& path, bool finalLinks)
{
  const std::pair<QByteArray, bool> key{path, finalLinks};
  for (TResolveScope* scope = InnermostResolveScope(); scope; scope = scope->FOuter)
    if (const auto it = scope->FFiles.find(key); it != scope->FFiles.end())
      return it->second;
  TResolvedFile r = ResolveFileNow(path, finalLinks);
  // Only a file whose folder was reached is held: one whose folder is away now is looked
  // at again, as before the lock.
  // Its folder too, by the path it was reached at: what is done there later in this lock
  // (the redo record and journal of a linked file's folder, their sweep) acts in the folder
  // this walk judged, not in one a name swapped meanwhile leads to.
  if (TResolveScope* scope = InnermostResolveScope(); scope && r.Reached()) {
    scope->FFiles.emplace(key, r);
    scope->FFolders.emplace(r.Folder->Path, r.Folder);
  }
  return r;
}

std::optional<TNamePlace> NamePlaceOf(const QByteArray& path)
{
  const TResolvedFile own = ResolveFile(path, false);
  if (!own.Reached())
    return std::nullopt;
  return TNamePlace{FolderIdOf(*own.Folder), own.Name};
}

TResolveScope::TResolveScope() : FOuter(InnermostResolveScope())
{
  InnermostResolveScope() = this;
}

TResolveScope::~TResolveScope()
{
  // Locks of two folders need not end in the reverse order they began.
  for (TResolveScope** at = &InnermostResolveScope(); *at; at = &(*at)->FOuter)
    if (*at == this) {
      *at = FOuter;
      return;
    }
}
