#pragma once

// File and folder routines of the documents area, without widgets: size texts, the rows
// of a file list, and the one path guard that every delete, rename, move and new folder
// of the documents tab goes through.
//
// The documents tab deletes and moves the user's own files. Every step therefore works on
// canonical paths, refuses empty and relative paths (QDir("") would be the working
// folder), never follows a link when it deletes, and acts on the documents area only
// strictly inside DocDir.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// --- Sizes ---

// The size in bytes of the file a path names (a link counts as its target); a mask in
// the last component ("*.txt") takes the first match in name order. -1 when nothing
// matches. 64 bits: files of 2 GiB and more exist.
std::int64_t FileSizeByName(const QString& path);
// The sum of FileSizeByName over the names in a folder (missing files add nothing).
std::int64_t ListedFilesSize(const QString& folder, const QStringList& names);
// "1023 Byte", "1,50 KB", "1,00 MB", "5,00 GB": binary units, the German decimal comma.
QString FileSizeText(std::int64_t bytes);

// The shell folder by number (CSIDL::PERSONAL ...), with a trailing "/" when asked for.
QString GetSpecialFolder(int csidl, bool addDelimiter);

// --- Names ---

// True when a non-empty upper-case extension occurs as a substring of list; an empty
// extension matches nothing (every text contains the empty one).
bool ExtensionInList(const QString& upperExt, const char* list);
// One path component that a folder or file can be named: not empty, not "." or "..",
// and without "/", "\" or NUL.
bool IsSingleNameComponent(const QString& name);
// Why name is no single name in a folder ("Ein Name darf weder ..."), else empty (also for
// an empty name, which the fields refuse by greying their button).
QString NameComponentProblem(const QString& name);
// A folder text with exactly one trailing "/" ("" stays "").
QString WithTrailingSlash(const QString& folder);

// --- File list rows ---

struct TFileRow {
  QString Name;           // file name without folder
  std::int64_t Size = 0;  // bytes
  QString SizeText;       // FormatFileSize
  QString TypeName;       // from the extension only
  QString MimeName;       // what the icon cache is keyed by
  QDateTime Modified;
  QString ModifiedText;   // "dd.MM.yyyy hh:mm"
};

// The regular files of a folder and the links that lead to one, sorted by name (German
// collation); folders, FIFOs, sockets and devices are left out and never opened.
// An empty, relative or missing folder gives no rows.
QList<TFileRow> ListFolderFiles(const QString& folder);
// Only the names of those files, in the same order (no type names looked up).
QStringList ListFolderFileNames(const QString& folder);
// The sub-folder names of a folder, sorted the same way; hidden ones (".x") only when asked.
QStringList ListSubFolders(const QString& folder, bool withHidden);
// The type text of a file name from its extension: the MIME comment, else "X-Datei",
// "Datei" without an extension. Cached per extension.
QString FileTypeName(const QString& fileName);
QString FileMimeName(const QString& fileName);
// Sorts names as the lists show them.
void SortFileNames(QStringList& names);

// --- Path guard ---

// The canonical form of an existing absolute path (links resolved, no trailing "/" except
// for "/" itself); empty for an empty, relative or missing path.
QString CanonicalExistingPath(const QString& path);
// How many components a canonical path lies below the canonical root: 0 for the root
// itself, -1 when it is not inside the root.
int DepthBelow(const QString& canonicalPath, const QString& canonicalRoot);

// Where a step may act inside the documents area.
enum class TAreaScope {
  InsideArea, // strictly inside DocDir: a top folder or deeper (files, new folders)
  BelowTop,   // below a top folder (folder renames and deletes)
};

// The canonical folder when folder is an existing real folder (not a link) that lies in
// the documents area within scope; empty otherwise.
QString GuardedAreaFolder(const QString& folder, const QString& docDir, TAreaScope scope);

// What a guarded step did: done, refused by the guard, or failed on the file system.
enum class TFileStep { Done, Refused, Exists, Failed };

// A new folder named name (one component) in parent, which must be a folder inside the
// area (a top folder or deeper). Exists when the name is taken.
TFileStep CreateAreaFolder(const QString& parent, const QString& name, const QString& docDir);
// Renames a folder below a top folder to name inside its own parent folder.
TFileStep RenameAreaFolder(const QString& folder, const QString& name, const QString& docDir);
// Deletes a folder below a top folder with everything in it; links inside are removed as
// links, never followed.
TFileStep DeleteAreaFolder(const QString& folder, const QString& docDir);
// Renames the file oldName of a folder inside the area to newName in the same folder.
TFileStep RenameAreaFile(const QString& folder, const QString& oldName, const QString& newName,
                         const QString& docDir);
// Deletes one regular file (or link) directly in a folder inside the area.
TFileStep DeleteAreaFile(const QString& folder, const QString& name, const QString& docDir);
// Deletes one regular file (or link) directly in any absolute folder (the file browser).
TFileStep DeleteListedFile(const QString& folder, const QString& name);

// A folder with all its content (a trailing "/" is ignored): an absolute existing real
// folder, never "/" or the user's home; links inside are removed, never followed.
bool DeleteFolder(const QString& path);
// The regular files of one folder that a path or a mask in its last component names;
// nothing else (folders, links to folders, devices) is touched.
bool DeleteFiles(const QString& path);

// --- Copies ---

// True when both paths name the same file (device and inode, links followed).
bool SameFile(const QString& a, const QString& b);
// Copies a regular source file to target through a temporary name beside the target that
// is then renamed into place, so no half-written target is ever seen. Without overwrite
// an existing target is left alone (false). A FIFO or device source is never opened.
bool CopyFileSafely(const QString& source, const QString& target, bool overwrite);
// Moves a file: a rename within one file system (replacing the target when overwrite),
// copy and delete across file systems.
bool MoveFileSafely(const QString& source, const QString& target, bool overwrite);

// --- Drives ---

// The picture of a mounted file system in the drive tree: 1 fixed disk or RAM disk,
// 2 CD-ROM, 3 network drive, 4 removable drive; -1 for no node (the system's own file
// systems: proc, sysfs, cgroups, anything mounted under /proc, /sys, /dev or /run).
int VolumePicture(const QByteArray& fsType, const QString& mountPoint);

struct TDriveRoot {
  QString Path;   // "/", "/home", "/media/anna/USB"
  int Picture = 1;
};
// "/" first, then every other mounted real file system in mount-point order.
QList<TDriveRoot> DriveRoots();
