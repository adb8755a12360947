/*
 * Lists folders, describes files by size and type, classifies mounted volumes and performs the
 * file operations of the documents area. The area operations first pass their folder through
 * GuardedAreaFolder and then work on the canonical path it returns, not on the text they were
 * given; an empty result means refusal. Copies are built in a temporary file beside the target and
 * renamed into place. The folder listings share one scan and one German collator, and type names
 * come from a cache guarded by a mutex.
 */
#include "FilesUnit.h"

#include "KVT_Utils.h"
#include "Services.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// The bytes that system calls expect. The result is a temporary: constData() may be used inside
// the call expression, but a pointer kept beyond it would dangle.
QByteArray Native(const QString& path)
{
  return QFile::encodeName(path);
}

// Looks at the entry itself, so a link is reported as a link, even when its target is gone.
bool LStat(const QString& path, struct stat& st)
{
  return ::lstat(Native(path).constData(), &st) == 0;
}

// Follows links, so it fails for a link without a target.
bool Stat(const QString& path, struct stat& st)
{
  return ::stat(Native(path).constData(), &st) == 0;
}

// A regular file, or a link (the link itself is what a delete or rename acts on).
// An absolute path without "." or ".." components: what the generic deletes accept, so
// that no path text can climb out of the folder it seems to name.
bool IsPlainAbsolutePath(const QString& path)
{
  // System calls stop at a NUL, so a path containing one would be checked as one text and used as
  // another.
  if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
    return false;
  // Whole components are compared: "/a/../b" fails, while "/a/..b" is an ordinary name and passes.
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part == QLatin1String(".") || part == QLatin1String(".."))
      return false;
  return true;
}

bool IsFileOrLink(const QString& path)
{
  struct stat st {};
  return LStat(path, st) && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

// Expects a path without trailing slash: "/a/b" gives "/a", and both "/a" and "/" give "/".
QString ParentOf(const QString& canonical)
{
  const int slash = canonical.lastIndexOf(QLatin1Char('/'));
  if (slash <= 0)
    return QStringLiteral("/");
  return canonical.left(slash);
}

QString JoinPath(const QString& folder, const QString& name)
{
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Built once on first use. Case is ignored and digits compare as characters, so "Brief 10" sorts
// before "Brief 9".
const QCollator& GermanCollator()
{
  static const QCollator collator = [] {
    QCollator c{QLocale(QLocale::German, QLocale::Germany)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    return c;
  }();
  return collator;
}

// Makes a finished rename durable, since the directory entry is data of the folder and not of the
// file. It is a best effort: a failure is not reported.
void FsyncFolder(const QString& folder)
{
  const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Removes the entry name of the open folder parentFd with everything below it. Folders
// are opened with O_NOFOLLOW relative to their parent's descriptor, so a link swapped in
// meanwhile cannot lead the walk out of the tree.
bool RemoveTreeAt(int parentFd, const QByteArray& name, int depth)
{
  constexpr int MaxDepth = 200; // keeps the open descriptors bounded
  if (depth > MaxDepth)
    return false;
  const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  // On success the stream takes over fd, and closedir closes it; only after a failure does it have
  // to be closed here.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  // The names are collected before anything is removed, because changing a folder while readdir
  // walks it leaves open which entries it still returns.
  QList<QByteArray> entries;
  while (dirent* e = ::readdir(dir)) {
    const QByteArray entry(e->d_name);
    if (entry == "." || entry == "..")
      continue;
    entries.append(entry);
  }
  for (const QByteArray& entry : entries) {
    struct stat st {};
    // Judges the entry itself: a link to a folder is no directory here, so the link is unlinked
    // and its target stays untouched.
    if (::fstatat(fd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    // The recursive call stands before "&& ok" so that it runs even after an earlier failure; as
    // much as possible is removed.
    if (S_ISDIR(st.st_mode))
      ok = RemoveTreeAt(fd, entry, depth + 1) && ok;
    else if (::unlinkat(fd, entry.constData(), 0) != 0)
      ok = false;
  }
  ::closedir(dir); // closes fd
  return ok && ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
}

// Removes the real folder at a canonical path.
bool RemoveCanonicalTree(const QString& canonical)
{
  // RemoveTreeAt works relative to an open folder, so the path is split into a parent to open and
  // the last name.
  const QString parent = ParentOf(canonical);
  const QString name = canonical.mid(canonical.lastIndexOf(QLatin1Char('/')) + 1);
  const int parentFd = ::open(Native(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0)
    return false;
  const bool ok = RemoveTreeAt(parentFd, Native(name), 0);
  ::close(parentFd);
  return ok;
}

// Existence check and rename are one atomic step in the kernel. An existing target gives EEXIST,
// which the callers read from errno to tell Exists from Failed.
bool RenameNoReplace(const QString& from, const QString& to)
{
  return ::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), RENAME_NOREPLACE) == 0;
}

// Owns one descriptor and closes it at the end of the scope. A failed open may be stored as well,
// as negative values are not closed; copying is barred because two owners would close the same
// descriptor twice.
struct TFd {
  int Fd = -1;
  explicit TFd(int fd) : Fd(fd) {}
  ~TFd()
  {
    if (Fd >= 0)
      ::close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
};

bool CopyData(int in, int out)
{
  // copy_file_range first (reflinks, in-kernel copies); read and write where the file
  // systems cannot.
  bool kernel = true;
  char buffer[1 << 16];
  for (;;) {
    if (kernel) {
      // With null offsets both file positions move along, so the read and write loop below can
      // take over exactly where the kernel copy stopped. Each call asks for at most 1 GiB; larger
      // files take several rounds.
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0)
        continue;
      if (n == 0)
        return true;
      if (errno == EINTR)
        continue;
      // These errors mean that this pair of files cannot be copied in the kernel, so the loop
      // falls back. Others, such as a full disk, end the copy.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
        return false;
      kernel = false;
    }
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0)
      return true;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    // write may accept less than asked: of 65536 bytes it may take 40000, and the next round sends
    // the remaining 25536.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR)
          continue;
        return false;
      }
      done += w;
    }
  }
}

// A hidden name in the target's own folder, hence on the same file system, so that a plain rename
// can put it in place. "/d/a.txt" becomes something like "/d/.a.txt.0012ab3f.tmp".
QString TemporaryBeside(const QString& target)
{
  const int slash = target.lastIndexOf(QLatin1Char('/'));
  return target.left(slash + 1) + QStringLiteral(".") + target.mid(slash + 1) +
         QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

// --- Sizes ---

std::int64_t FileSizeByName(const QString& path)
{
  if (path.isEmpty())
    return -1;
  const QFileInfo info(path);
  const QString name = info.fileName();
  // A mask stands for its first match in name order whose size can be read; -1 when there is none.
  // The folder part must be absolute and is taken literally.
  if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
    QDir dir(info.path());
    if (info.path().isEmpty() || !QDir::isAbsolutePath(info.path()))
      return -1;
    QStringList names = dir.entryList({name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& n : names) {
      struct stat st {};
      if (Stat(JoinPath(info.path(), n), st))
        return std::int64_t(st.st_size);
    }
    return -1;
  }
  struct stat st {};
  if (!Stat(path, st))
    return -1;
  return std::int64_t(st.st_size);
}

std::int64_t ListedFilesSize(const QString& folder, const QStringList& names)
{
  std::int64_t sum = 0;
  if (folder.isEmpty())
    return 0;
  for (const QString& name : names) {
    const std::int64_t size = FileSizeByName(JoinPath(folder, name));
    // A file that cannot be read reports -1; adding that would falsify the sum.
    if (size > 0)
      sum += size;
  }
  return sum;
}

QString FileSizeText(std::int64_t bytes)
{
  return FormatFileSize(bytes).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString GetSpecialFolder(int csidl, bool addDelimiter)
{
  // Without a folder service, or for an unknown folder, the path is empty and stays so, with no
  // slash added.
  QString path = Services().Folders ? Services().Folders->Path(csidl) : QString();
  if (path.isEmpty())
    return QString();
  if (!addDelimiter) {
    // The size check keeps the root "/" from being cut to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
      path.chop(1);
    return path;
  }
  return WithTrailingSlash(path);
}

// --- Names ---

bool ExtensionInList(const QString& upperExt, const char* list)
{
  // Every string contains the empty one, so a name without extension would otherwise match each
  // list. The search is for a substring: ".HT" is found inside ".HTML".
  return !upperExt.isEmpty() && QString::fromLatin1(list).contains(upperExt);
}

// Returns the reason as German text for the user, empty when there is none. An empty name gives no
// reason either; IsSingleNameComponent refuses it separately.
QString NameComponentProblem(const QString& name)
{
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
    return QStringLiteral("Ein Name darf weder \"/\" noch \"\\\" enthalten.");
  if (name == QLatin1String(".") || name == QLatin1String(".."))
    return QStringLiteral("\"%1\" kann kein Name sein.").arg(name);
  if (name.contains(QChar(0)))
    return QStringLiteral("Der Name enthält ein unzulässiges Zeichen.");
  return {};
}

bool IsSingleNameComponent(const QString& name)
{
  return !name.isEmpty() && NameComponentProblem(name).isEmpty();
}

QString WithTrailingSlash(const QString& folder)
{
  // An empty folder stays empty; with a slash added it would name the root of the file system.
  if (folder.isEmpty())
    return folder;
  QString result = folder;
  // Reduces several slashes at the end to one: "/a//" becomes "/a/".
  while (result.endsWith(QStringLiteral("//")))
    result.chop(1);
  if (!result.endsWith(QLatin1Char('/')))
    result += QLatin1Char('/');
  return result;
}

// --- Rows ---

namespace {

struct TTypeInfo {
  QString TypeName;
  QString MimeName;
};

TTypeInfo TypeInfoOf(const QString& fileName)
{
  static QMutex mutex;
  static QHash<QString, TTypeInfo> cache;
  const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  // A leading dot starts no suffix, so ".profile" and "name." both count as files without one.
  const QString suffix = dot > 0 ? name.mid(dot + 1).toLower() : QString();
  // The comments come in the language of the default locale (German in the programs).
  const QString key = QLocale().name() + QLatin1Char('|') + suffix;
  // Held to the end, including the MIME lookup, so each key is resolved once and the shared hash
  // is never read while it changes.
  QMutexLocker lock(&mutex);
  const auto it = cache.constFind(key);
  if (it != cache.constEnd())
    return *it;
  TTypeInfo info;
  if (suffix.isEmpty()) {
    info.TypeName = QStringLiteral("Datei");
    info.MimeName = QStringLiteral("application/octet-stream");
  } else {
    static const QMimeDatabase db;
    // Only a made-up name with the suffix is looked up, so no file is opened and one cached answer
    // fits every file with that suffix. "a.tar.gz" is therefore judged as "gz".
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault()) {
      info.TypeName = type.comment().left(80);
      info.MimeName = type.name();
    } else {
      // 74 characters plus the six of "-Datei" keep to the same limit of 80 as the MIME comment
      // above.
      info.TypeName = UpperAZ(suffix).left(74) + QStringLiteral("-Datei");
      info.MimeName = QStringLiteral("application/octet-stream");
    }
  }
  cache.insert(key, info);
  return info;
}

} // namespace

QString FileTypeName(const QString& fileName)
{
  return TypeInfoOf(fileName).TypeName;
}

QString FileMimeName(const QString& fileName)
{
  return TypeInfoOf(fileName).MimeName;
}

void SortFileNames(QStringList& names)
{
  const QCollator& collator = GermanCollator();
  std::sort(names.begin(), names.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

namespace {

// The regular files of a folder (links count as their targets) with size and time, sorted
// by name; nothing else is computed.
QList<TFileRow> ScanFolderFiles(const QString& folder)
{
  QList<TFileRow> rows;
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
    return rows;
  const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return rows;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return rows;
  }
  while (dirent* e = ::readdir(dir)) {
    // Sorts out what readdir already knows to be no file and saves the stat call. Links and
    // entries of unknown type go on to fstatat, which decides.
    if (e->d_type == DT_DIR || e->d_type == DT_FIFO || e->d_type == DT_SOCK || e->d_type == DT_CHR ||
        e->d_type == DT_BLK)
      continue;
    const char* n = e->d_name;
    if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
      continue;
    struct stat st {};
    // Flag 0 follows links: size and time are those of the target, and links to folders or to
    // nothing drop out.
    if (::fstatat(fd, n, &st, 0) != 0 || !S_ISREG(st.st_mode))
      continue;
    TFileRow row;
    row.Name = QFile::decodeName(n);
    row.Size = std::int64_t(st.st_size);
    row.Modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    rows.append(std::move(row));
  }
  ::closedir(dir);
  // Sort keys once per name: comparing through the collator would be far slower.
  const QCollator& collator = GermanCollator();
  // Each sort key carries the index of its row, so only the small pairs are moved while sorting.
  // Every index occurs once, so each row can be moved out afterwards.
  QList<std::pair<QCollatorSortKey, qsizetype>> keys;
  keys.reserve(rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i)
    keys.append({collator.sortKey(rows[i].Name), i});
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
  QList<TFileRow> sorted;
  sorted.reserve(rows.size());
  for (const auto& k : keys)
    sorted.append(std::move(rows[k.second]));
  return sorted;
}

} // namespace

QList<TFileRow> ListFolderFiles(const QString& folder)
{
  QList<TFileRow> rows = ScanFolderFiles(folder);
  // The texts and the type lookup are added here and not in the scan, so ListFolderFileNames does
  // not pay for them.
  for (TFileRow& row : rows) {
    row.SizeText = FormatFileSize(row.Size);
    const TTypeInfo info = TypeInfoOf(row.Name);
    row.TypeName = info.TypeName;
    row.MimeName = info.MimeName;
    row.ModifiedText = row.Modified.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
  }
  return rows;
}

QStringList ListFolderFileNames(const QString& folder)
{
  QStringList names;
  for (const TFileRow& row : ScanFolderFiles(folder))
    names.append(row.Name);
  return names;
}

QStringList ListSubFolders(const QString& folder, bool withHidden)
{
  QStringList names;
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
    return names;
  QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
  if (withHidden)
    filters |= QDir::Hidden;
  // Links to folders are listed too. The order is left open because SortFileNames sets it below.
  names = QDir(folder).entryList(filters, QDir::Unsorted);
  if (!withHidden)
    names.removeIf([](const QString& n) { return n.startsWith(QLatin1Char('.')); });
  SortFileNames(names);
  return names;
}

// --- Guard ---

QString CanonicalExistingPath(const QString& path)
{
  // A relative path would depend on the working directory, so it is refused like an empty one. For
  // a path that does not exist canonicalFilePath returns an empty text, which the callers take as
  // a refusal.
  if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
    return QString();
  return QFileInfo(path).canonicalFilePath();
}

// Compares text only, so both paths must already be canonical. The result is 0 for the root
// itself, -1 outside it, and otherwise the number of levels: "/docs/a/b" lies 2 below "/docs".
int DepthBelow(const QString& canonicalPath, const QString& canonicalRoot)
{
  if (canonicalPath.isEmpty() || canonicalRoot.isEmpty())
    return -1;
  if (canonicalPath == canonicalRoot)
    return 0;
  // The slash at the end keeps "/docs2" from counting as a folder below "/docs"; the root "/"
  // already has it.
  const QString prefix = canonicalRoot == QLatin1String("/") ? canonicalRoot : canonicalRoot + QLatin1Char('/');
  if (!canonicalPath.startsWith(prefix))
    return -1;
  return int(canonicalPath.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

QString GuardedAreaFolder(const QString& folder, const QString& docDir, TAreaScope scope)
{
  const QString root = CanonicalExistingPath(docDir);
  if (root.isEmpty() || folder.isEmpty() || !QDir::isAbsolutePath(folder))
    return QString();
  QString cleaned = folder;
  while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
    cleaned.chop(1);
  const QString name = cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
  // Refuses a last component of "." or "..", which would make the name checked here differ from
  // the folder reached.
  if (!IsSingleNameComponent(name))
    return QString();
  if (scope == TAreaScope::InsideArea) {
    // Files and new folders: wherever the folder's links lead, it must end inside the area.
    const QString canonical = CanonicalExistingPath(cleaned);
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
      return QString();
    // The documents folder itself has depth 0 and is refused: with "/docs" as root, files may go
    // into "/docs/a" but not directly into "/docs".
    return DepthBelow(canonical, root) >= 1 ? canonical : QString();
  }
  // A folder that is renamed or deleted must itself be a real folder, not a link: only its
  // parents are resolved.
  const QString parent = CanonicalExistingPath(cleaned.left(cleaned.lastIndexOf(QLatin1Char('/')) + 1));
  if (parent.isEmpty())
    return QString();
  // The last name is joined back unresolved, so that the lstat below sees a link as a link and
  // refuses it.
  const QString canonical = JoinPath(parent, name);
  struct stat st {};
  if (!LStat(canonical, st) || !S_ISDIR(st.st_mode))
    return QString();
  // Folders directly under the root are protected: "/docs/a" has depth 1 and is refused,
  // "/docs/a/b" has depth 2 and may be renamed or deleted.
  return DepthBelow(canonical, root) >= 2 ? canonical : QString();
}

TFileStep CreateAreaFolder(const QString& parent, const QString& name, const QString& docDir)
{
  const QString folder = GuardedAreaFolder(parent, docDir, TAreaScope::InsideArea);
  if (folder.isEmpty() || !IsSingleNameComponent(name))
    return TFileStep::Refused;
  const QString target = JoinPath(folder, name);
  struct stat st {};
  if (LStat(target, st))
    return TFileStep::Exists;
  // The process's umask still reduces the mode. EEXIST covers an entry that appeared after the
  // check above.
  if (::mkdir(Native(target).constData(), 0777) != 0)
    return errno == EEXIST ? TFileStep::Exists : TFileStep::Failed;
  return TFileStep::Done;
}

TFileStep RenameAreaFolder(const QString& folder, const QString& name, const QString& docDir)
{
  const QString old = GuardedAreaFolder(folder, docDir, TAreaScope::BelowTop);
  if (old.isEmpty() || !IsSingleNameComponent(name))
    return TFileStep::Refused;
  // The new path keeps the old parent, and the name is a single component, so a rename cannot move
  // the folder elsewhere.
  const QString target = JoinPath(ParentOf(old), name);
  struct stat st {};
  // The unchanged name is also reported as Exists, since the folder finds itself.
  if (LStat(target, st))
    return TFileStep::Exists;
  if (!RenameNoReplace(old, target))
    return errno == EEXIST ? TFileStep::Exists : TFileStep::Failed;
  return TFileStep::Done;
}

TFileStep DeleteAreaFolder(const QString& folder, const QString& docDir)
{
  const QString canonical = GuardedAreaFolder(folder, docDir, TAreaScope::BelowTop);
  if (canonical.isEmpty())
    return TFileStep::Refused;
  // Failed can leave a partly emptied folder behind, as the removal goes on past single errors.
  return RemoveCanonicalTree(canonical) ? TFileStep::Done : TFileStep::Failed;
}

TFileStep RenameAreaFile(const QString& folder, const QString& oldName, const QString& newName,
                         const QString& docDir)
{
  const QString dir = GuardedAreaFolder(folder, docDir, TAreaScope::InsideArea);
  if (dir.isEmpty() || !IsSingleNameComponent(oldName) || !IsSingleNameComponent(newName))
    return TFileStep::Refused;
  const QString from = JoinPath(dir, oldName);
  // Folders are refused here; they have their own routine with the stricter depth rule.
  if (!IsFileOrLink(from))
    return TFileStep::Refused;
  const QString to = JoinPath(dir, newName);
  struct stat st {};
  if (LStat(to, st))
    return TFileStep::Exists;
  if (!RenameNoReplace(from, to))
    return errno == EEXIST ? TFileStep::Exists : TFileStep::Failed;
  return TFileStep::Done;
}

TFileStep DeleteAreaFile(const QString& folder, const QString& name, const QString& docDir)
{
  const QString dir = GuardedAreaFolder(folder, docDir, TAreaScope::InsideArea);
  if (dir.isEmpty() || !IsSingleNameComponent(name))
    return TFileStep::Refused;
  const QString path = JoinPath(dir, name);
  if (!IsFileOrLink(path))
    return TFileStep::Refused;
  // unlink removes the entry itself, so deleting a link leaves its target alone.
  return ::unlink(Native(path).constData()) == 0 ? TFileStep::Done : TFileStep::Failed;
}

TFileStep DeleteListedFile(const QString& folder, const QString& name)
{
  // This delete is not bound to the documents area, so the text is checked first: resolving the
  // path would make any ".." in it disappear.
  if (!IsPlainAbsolutePath(folder))
    return TFileStep::Refused;
  const QString dir = CanonicalExistingPath(folder);
  if (dir.isEmpty() || !QFileInfo(dir).isDir() || !IsSingleNameComponent(name))
    return TFileStep::Refused;
  const QString path = JoinPath(dir, name);
  if (!IsFileOrLink(path))
    return TFileStep::Refused;
  return ::unlink(Native(path).constData()) == 0 ? TFileStep::Done : TFileStep::Failed;
}

bool DeleteFolder(const QString& path)
{
  if (!IsPlainAbsolutePath(path))
    return false;
  QString cleaned = path;
  while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
    cleaned.chop(1);
  const QString name = cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
  if (!IsSingleNameComponent(name))
    return false;
  const QString parent = CanonicalExistingPath(cleaned.left(cleaned.lastIndexOf(QLatin1Char('/')) + 1));
  if (parent.isEmpty())
    return false;
  // Only the parents are resolved. A link as last component stays visible to lstat and is refused,
  // so its target is not deleted in its place.
  const QString canonical = JoinPath(parent, name);
  struct stat st {};
  if (!LStat(canonical, st) || !S_ISDIR(st.st_mode))
    return false;
  const QString home = CanonicalExistingPath(QDir::homePath());
  // A depth above 0 means that the home folder lies below the one to delete: with "/home/user" as
  // home, "/home" is refused as well.
  if (canonical == QLatin1String("/") || canonical == home || DepthBelow(home, canonical) > 0)
    return false;
  return RemoveCanonicalTree(canonical);
}

bool DeleteFiles(const QString& path)
{
  if (!IsPlainAbsolutePath(path))
    return false;
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  // Wildcards work in the last component only; the folder before it must exist under exactly that
  // name.
  const QString mask = path.mid(slash + 1);
  const QString folder = CanonicalExistingPath(path.left(slash + 1));
  if (folder.isEmpty() || !IsSingleNameComponent(mask) || !QFileInfo(folder).isDir())
    return false;
  const QStringList names =
      QDir(folder).entryList({mask}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
  // No match counts as success; false after this point means that at least one file could not be
  // removed.
  bool ok = true;
  for (const QString& name : names) {
    const QString file = JoinPath(folder, name);
    struct stat st {};
    // The entry may have changed since the listing, so it is judged again just before the delete.
    if (!LStat(file, st) || !S_ISREG(st.st_mode))
      continue;
    if (::unlink(Native(file).constData()) != 0)
      ok = false;
  }
  return ok;
}

// --- Copies ---

bool SameFile(const QString& a, const QString& b)
{
  // Device and inode together identify a file, so hard links and symbolic links to it are
  // recognised. A missing file on either side gives false, which lets a new target pass.
  struct stat sa {}, sb {};
  return Stat(a, sa) && Stat(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CopyFileSafely(const QString& source, const QString& target, bool overwrite)
{
  if (source.isEmpty() || target.isEmpty() || !QDir::isAbsolutePath(source) || !QDir::isAbsolutePath(target))
    return false;
  if (SameFile(source, target))
    return false;
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; this way the open returns
  // and the type check below refuses it.
  TFd in(::open(Native(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.Fd < 0)
    return false;
  struct stat st {};
  if (::fstat(in.Fd, &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  // Back to blocking reads now that it is known to be a regular file.
  ::fcntl(in.Fd, F_SETFL, ::fcntl(in.Fd, F_GETFL) & ~O_NONBLOCK);
  // The target is not touched until the copy is complete, so a failure on the way leaves an
  // existing file as it was.
  const QString temp = TemporaryBeside(target);
  const QByteArray tempName = Native(temp);
  {
    // O_EXCL refuses a name that is already taken. The block ends before the rename, so the file
    // is closed by then.
    TFd out(::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
    if (out.Fd < 0)
      return false;
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (!CopyData(in.Fd, out.Fd) || ::fdatasync(out.Fd) != 0) {
      ::unlink(tempName.constData());
      return false;
    }
  }
  // A plain rename replaces an existing target in one step, so readers see either the old or the
  // new file.
  const bool renamed = overwrite ? ::rename(tempName.constData(), Native(target).constData()) == 0
                                 : RenameNoReplace(temp, target);
  if (!renamed) {
    ::unlink(tempName.constData());
    return false;
  }
  FsyncFolder(ParentOf(target));
  return true;
}

bool MoveFileSafely(const QString& source, const QString& target, bool overwrite)
{
  if (source.isEmpty() || target.isEmpty() || !QDir::isAbsolutePath(source) || !QDir::isAbsolutePath(target))
    return false;
  if (!IsFileOrLink(source) || SameFile(source, target))
    return false;
  struct stat st {};
  // A folder at the target is refused even when overwriting is allowed.
  if (LStat(target, st) && (S_ISDIR(st.st_mode) || !overwrite))
    return false;
  const bool renamed = overwrite ? ::rename(Native(source).constData(), Native(target).constData()) == 0
                                 : RenameNoReplace(source, target);
  if (renamed)
    return true;
  // Only a target on another file system is worth a second attempt by copying; other errors would
  // not go away.
  if (errno != EXDEV)
    return false;
  // Another file system: copy, and remove the source only once the copy is in place.
  if (!CopyFileSafely(source, target, overwrite))
    return false;
  ::unlink(Native(source).constData());
  return true;
}

// --- Drives ---

int VolumePicture(const QByteArray& fsType, const QString& mountPoint)
{
  // -1 keeps a volume out of the drive list. Depth 0 counts, so "/dev" itself and "/dev/shm" both
  // go.
  for (const char* system : {"/proc", "/sys", "/dev", "/run/user", "/run/lock", "/run/credentials", "/snap"})
    if (DepthBelow(mountPoint, QString::fromLatin1(system)) >= 0)
      return -1;
  // "/run" is compared as a whole path, because the removable volumes under "/run/media" must get
  // through.
  if (mountPoint == QLatin1String("/run") || mountPoint == QLatin1String("/var/run") ||
      mountPoint == QLatin1String("/boot/efi"))
    return -1;
  const QByteArray type = fsType.toLower();
  static const char* const network[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs",
                                        "afs", "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2",
                                        "9p", "fuse.rclone"};
  static const char* const optical[] = {"iso9660", "udf"};
  static const char* const ram[] = {"tmpfs", "ramfs"};
  static const char* const disk[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "reiserfs",
                                     "zfs", "vfat", "exfat", "ntfs", "ntfs3", "fuseblk", "hfsplus",
                                     "overlay", "fuse.mergerfs", "bcachefs", "nilfs2"};
  auto in = [&type](const auto& list) {
    for (const char* t : list)
      if (type == t)
        return true;
    return false;
  };
  // The file system type decides before the mount point does: a network share mounted under
  // "/media" stays 3 and does not become 4.
  if (in(network))
    return 3;
  if (in(optical))
    return 2;
  if (in(ram))
    return 1;
  // Types in none of the lists are left out, which also hides the kernel's own pseudo file
  // systems.
  if (!in(disk))
    return -1;
  // Only mounts below these folders count as removable: ext4 at "/media/stick" gives 4, at "/data"
  // it gives 1.
  const bool removable = DepthBelow(mountPoint, QStringLiteral("/media")) > 0 ||
                         DepthBelow(mountPoint, QStringLiteral("/run/media")) > 0;
  return removable ? 4 : 1;
}

QList<TDriveRoot> DriveRoots()
{
  // The root is entered without a look at its file system type, so the list is never empty.
  QList<TDriveRoot> roots{{QStringLiteral("/"), 1}};
  QList<TDriveRoot> others;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid())
      continue;
    const QString path = volume.rootPath();
    if (path == QLatin1String("/"))
      continue;
    const int picture = VolumePicture(volume.fileSystemType(), path);
    if (picture < 0)
      continue;
    // Several file systems can be mounted over the same path; it appears once, with the picture of
    // the first accepted one.
    if (std::any_of(others.cbegin(), others.cend(), [&](const TDriveRoot& r) { return r.Path == path; }))
      continue;
    others.append({path, picture});
  }
  // Only the others are sorted, so the root keeps the first place.
  std::sort(others.begin(), others.end(), [](const TDriveRoot& a, const TDriveRoot& b) { return a.Path < b.Path; });
  roots += others;
  return roots;
}
