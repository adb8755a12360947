#pragma once

// The steps every change of a file on the disk is made of, below the folder lock and the
// journal that both use them: the flush of a folder, the names of replacement files, the
// atomic write of a whole file, and the two hooks through which a test watches the steps
// or fails one call. Nothing here knows about locks or journals; whoever calls holds the
// folder's lock.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "ResolvedFile.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

// Names of the replacement files that whole-file rewrites write beside their file
// ("Marlevio.ter.~mlv0k3j2h1a.tmp"): the file name, ".~mlv", eight random characters
// 0-9/a-z, ".tmp". Nothing else is ever taken for one.
QByteArray ReplacementName(const QByteArray& target);
bool IsReplacementName(const QString& name);
// The temporaries of a save of a whole file that is no data file (SafeSave.h):
// "Brief.pdf.~sav0k3j2h1a.tmp". Never a replacement's name, so that no sweep of a data
// folder takes one while the other program saves its settings there.
QByteArray SaveTemporaryName(const QByteArray& target);

// A new file beside name in the folder at (AT_FDCWD: name is a path), made to be renamed
// over name: under a name of nameFor's making that nothing holds yet (O_CREAT|O_EXCL,
// never through a link), with the mode of the regular file it replaces (else the usual
// mode less the umask), and in a group's shared folder the group's (ShareWithFolderGroup;
// folder is the folder's path, for where at is AT_FDCWD). On a failure Fd is -1, Err the
// system's reason, and nothing is left behind.
struct TTemporaryBeside {
  int Fd = -1;
  QByteArray Name; // in the folder at
  int Err = 0;
};
TTemporaryBeside CreateTemporaryBeside(int at, const QByteArray& name, QByteArray (*nameFor)(const QByteArray&),
                                       const QByteArray& folder);

// The file a replacement of fileName is renamed over: a data file that is a link to
// another place is replaced there, and the link stays. A link whose target cannot be
// reached now throws the write refusal of UnreachableLinkReason: renamed over, the link
// would be gone and the user's file, back later, orphaned beside a new one.
QByteArray ReplacementTarget(const QString& fileName);

// Who may have put a link where the program opens a file. A contact log
// ("<six digits>.met", the one kind of file per contact) is opened only as itself, never
// through a link: nothing outside the data folder is ever a contact's. A link in the place
// of a fixed data file (a file moved to a stick or a synchronised folder) is followed
// only when it belongs to the user running the program (or to root, who may write
// anything anyway), link by link along a chain, and so is every link on the way to it,
// the data folder's own path included (ResolvedFile.h): in a folder other users may write, their
// link would make this user's program read, write or replay into a file of this user's
// that they cannot reach themselves. The kernel's rule for sticky folders, applied to
// every folder, and without its trust in the folder's owner, who in a shared data folder
// is another user too. And a link of the user's own only in a folder where nobody else
// may rename it (OnlyUserMayRenameIn): in a group's folder a colleague could have moved
// it over the data file's name.
bool IsPerContactFileName(const QString& name);
struct TFollowedName {
  QByteArray Path; // the name itself, or the end of the chain of links the program follows
  bool Link = false;
  QString Refusal; // why a link there is not followed (German); Path is empty then
  TResolvedFile Resolved; // where the walk came: the folder's descriptor and the name there
};
TFollowedName FollowOwnLinks(const QString& fileName);

// A link is a file that is there, also when its target (on a second disk, a share) cannot
// be reached now. For such a link: "Sie ist eine Verknüpfung, deren Ziel <target> nicht
// erreichbar ist." with the system's reason; else empty (no link, or one that leads to
// something).
QString UnreachableLinkReason(const QString& fileName);
// The same judged on the walk a caller already has (FollowOwnLinks(fileName)): a writer
// walks once and hands that walk to every look, for a second walk of a name whose folder
// another user swaps may reach another folder.
QString UnreachableLinkReason(const QString& fileName, const TFollowedName& followed);
// Something stands at fileName: a file, a folder, a link (reachable or not). Unlike
// QFile::exists, which follows a link and calls a dangling one missing.
bool NameTaken(const QString& fileName);
// "Datei %1 kann nicht geschrieben werden. <UnreachableLinkReason>", when it has one.
void RefuseUnreachableLink(const QString& fileName);
// A data file with more than one name (a hard link: "ln", a copy made with "cp -al", a
// tool that merges equal files): "Sie hat 2 Namen: ..."; else empty. A replacement renamed
// over one name leaves the other on the old content, and a write in place reaches every
// name, also in another data folder whose lock this one never takes: neither would say a
// word. The path is followed (a symbolic link to such a file has its second names too).
QString SecondNameReason(const QString& fileName);
QString SecondNameReason(const QString& fileName, const TFollowedName& followed);
// The same reason for a file of links names.
QString SecondNameText(qulonglong links);
// Why the data file fileName, opened for writing as fd, may not be written through that
// descriptor, as "Datei %1 kann nicht geschrieben werden. <reason>"; empty when it may.
// Judged on the very file that was opened (fstat): a regular file, one name only (a data
// file). Every look at the name before the open can be outrun by a name exchanged in
// between (renameat2 RENAME_EXCHANGE in a folder others may write); what is written, read
// for a write, or named in the redo record is the file judged here. That the user may
// write it the open for writing proved.
QString OpenedWriteRefusal(int fd, const QString& fileName);
// Why this process may not replace, rewrite or remove the data file fileName now, as
// "Datei %1 kann nicht geschrieben werden. <reason>"; empty when it may. A link whose
// target cannot be reached (UnreachableLinkReason), a data file with a second name
// (SecondNameReason), or a file that is there and that this
// user may not write (read-only, another user's in a shared folder): the write in place
// is refused by its open, and a replacement renamed over the file in a folder the user
// may write must not get around that.
QString WriteRefusal(const QString& fileName);
// The same on the walk followed of fileName, also the walk's own refusal.
QString WriteRefusal(const QString& fileName, const TFollowedName& followed);
// Throws EWriteError with WriteRefusal(fileName), when it has one.
void RefuseUnwritable(const QString& fileName);
void RefuseUnwritable(const QString& fileName, const TFollowedName& followed);
// The start told the user of these links once: while one still leads nowhere, the record
// layer's reads find nothing in it instead of failing again at every list and view (its
// writes still refuse). Each is read as usual again once its target is back.
void MarkUnreachableLinksTold(const QStringList& fileNames);
bool UnreachableLinkTold(const QString& fileName);

// The record layer reports named steps of its whole-file rewrites here ("rewrite-half",
// "rewrite-before-commit", "rewrite-committed") and of its in-place writes
// ("in-place-redo-written" or, for a single byte, "in-place-redo-settled",
// "in-place-written", "in-place-flushed", "in-place-redo-cleared",
// "in-place-redo-replayed"). Nothing listens in the programs; a crash test's child
// process listens and stops itself at one step.
using TRecordStepObserver = std::function<void(const char* step)>;
void SetRecordStepObserver(TRecordStepObserver observer);
void RecordStep(const char* step);

// A disk that fails one call can only be had in a test: the hook answers, for the call
// ("rename", "unlink", "fsync-folder", "read" of the journal, "open" of a data file,
// "write-redo", "flush-redo" (between its write and its flush), "clear-redo" and
// "open-redo" of the redo record, "settle-read" of its first byte, "write-in-place", "flush-in-place" and "put-back" of an in-place write) on path, the errno to fail it with, or
// 0 to let it run. Nothing sets one in the programs.
using TFileFaultHook = std::function<int(const char* call, const QByteArray& path)>;
void SetFileFaultHook(TFileFaultHook hook);
int FileFault(const char* call, const QByteArray& path);

// Puts the folder's entries (renames, removals) on the disk; throws EWriteError naming
// the folder when it cannot be opened or flushed, for a rename that is not on the disk is
// one a power cut takes back.
void SyncFolder(const QByteArray& folder);
// The same for the folder of the descriptor folderFd (an O_PATH one will do), named folder
// in the message and for the fault hook; AT_FDCWD: by the name folder.
void SyncFolderAt(int folderFd, const QByteArray& folder);

// The names a journal or a redo record may name, the files the record layer writes:
// "Marlevio.ter" ... "Marlevio.adm" (DataFileNames) and the contact logs "<six digits>.met".
const QStringList& DataFileNames();
bool IsDataFileName(const QString& name);

// Whether the file system of path (or of the open fd) keeps an inode number for as long as
// its file lives. Not so on FAT and exFAT (in the kernel or through FUSE, whose numbers are
// the daemon's of the moment) and on SMB shares, where the client numbers the files itself
// when the server gives no lasting ones: there a proof by inode would fail after the next
// mount, and the journal and the redo record prove their files by size (and time or bytes).
// Unknown (statfs fails): true, the proof that cannot be had by chance.
bool InodesLast(const QByteArray& path);
bool InodesLastFd(int fd);

// The name of a folder's redo record, which every writer and a backup's journal spell alike.
inline constexpr char RedoRecordName[] = "Marlevio.redo";
// "Marlevio.redo" in the folder of fileName: the redo record of an in-place write
// (InPlaceRedo.h), the one file of the folder that is written before a data file is.
QByteArray RedoRecordPath(const QString& fileName);
// Where the redo record of an in-place write into fileName lies, and the name it gives the
// file there: the folder where the file really lives (through a link of this user's, the
// end of the chain), so that whoever holds that folder's lock finishes it there, as the
// file's own, without following any link.
struct TRedoPlace {
  QByteArray Path; // "<folder>/Marlevio.redo"
  QString Name;    // the file's name in that folder
  TFolderRef Folder; // that folder as the file's walk reached it (null where it did not)
  // The descriptor and name the record is opened by: relative to Folder where there is one.
  int At() const { return Folder ? Folder->Fd : AT_FDCWD; }
  QByteArray AtName() const { return Folder ? QByteArray(RedoRecordName) : Path; }
};
TRedoPlace RedoRecordPlace(const QString& fileName);
TRedoPlace RedoRecordPlace(const QString& fileName, const TFollowedName& followed);
// The one rule every writer of a folder keeps: before a data file changes, the redo record
// of an earlier in-place write is cleared on the disk, for a power cut must not bring back
// a redo record whose bytes a later write went past. Every writer of data files calls it
// first: the replacement (TReplacement, and with it every journal), the in-place write
// (WriteInPlace, before it puts its own record over the old one) and the removal of a
// contact log; nothing else writes a data file (tests/core/InPlaceRedoTest.cpp holds
// every writer to it). Cheap when there is nothing to flush. Throws EWriteError for fileName, naming
// the redo record, when it still holds a whole record (its change is not finished: the
// next fresh lock carries it out, a write before that would be undone by it) or cannot
// be read or flushed.
void SettleRedoRecord(const QString& fileName);
// The same in the folder of the walk followed of fileName.
void SettleRedoRecord(const QString& fileName, const TFollowedName& followed);

// The one open of "a regular file of our own" where the program expects one of its files
// (a redo record, a journal, a linked file locked in place of a lock file, a copy to
// finish): name relative to the folder descriptor at (AT_FDCWD: a path), never through a
// link (O_NOFOLLOW), never waiting (O_NONBLOCK: a FIFO there), and judged on the
// descriptor it opened, not on a look at the name before. The caller owns Fd.
struct TOwnFile {
  int Fd = -1;          // a regular file, opened with flags
  bool There = true;    // false: nothing at the name
  QString NotRegular;   // why it was not opened (German): a link, another kind of file, the system's reason
  // The same as a number: ELOOP a link, EISDIR a folder, EINVAL another kind of file, else
  // the open's own (ENOENT: nothing there).
  int Err = 0;
  struct stat Stat {};  // of the very file opened
  // Why it was not opened, also where nothing was there (the system's words for Err).
  QString Reason() const;
};
// mode: for flags with O_CREAT, as for open.
TOwnFile OpenOwnRegularFile(int at, const QByteArray& name, int flags, mode_t mode = 0);
// The German reason for TOwnFile::Err ("Die Datei ist eine symbolische Verknüpfung, ..."),
// EMLINK included (a file of ours that has a second name); the system's words for any other.
QString OwnFileReason(int err);
// The one German wording of "no regular file", by what stands there (st_mode's type bits):
// "Die Datei ist ein Ordner." (the system's words), "Die Datei ist eine benannte Pipe,
// keine gewöhnliche Datei." ...; a type it does not name: "Die Datei ist keine gewöhnliche
// Datei."
QString NotRegularText(mode_t mode);

// What lies where a journal or a redo record is expected, read only when it is a regular
// file (never through a link) of at most maxBytes.
struct TSmallFile {
  bool There = false;
  QByteArray Text;    // empty unless it is a regular file of at most maxBytes, read whole
  QString NotRegular; // why it is not read: a link, a folder, another kind of file, a read error
  bool TooLarge = false; // a regular file of more than maxBytes (Text empty)
  qint64 Size = 0;       // of a regular file
  struct stat Stat {};   // of the very file read (its owner and mode judge who wrote it)
};
TSmallFile ReadSmallFile(const QByteArray& path, qint64 maxBytes);
// The same for name relative to the folder descriptor at (what a lock reached); path is
// how messages and the fault hook name it.
TSmallFile ReadSmallFileAt(int at, const QByteArray& name, const QByteArray& path, qint64 maxBytes);

// Whether everyone who may have written record (a redo record, a journal, by its owner,
// group and mode) may write file too: what the record says is carried out into file only
// then, so that in a folder other users may write, their record never makes this user's
// program do what they could not do themselves. The record's owner always counts as its
// writer (an owner may change a file's mode at will), its group and every user only by
// the record's mode. The owner may write file only by the owner's own rights: as file's
// owner, as a member of file's group by the owner's user entries (the record's group
// proves nothing: a setgid folder gives it whoever made it), or where everyone may. Root
// may write anything anyway.
bool RecordWritersMayWrite(const struct stat& record, const struct stat& file);

// "Datei %1 kann nicht geschrieben werden. <the system's reason>"
[[noreturn]] void ThrowWriteError(const QString& fileName, int err);

// The new content of a file, written beside it under a name of its own and renamed over
// it only when every byte is on the disk. Until then the old file stays as it was; a
// replacement that is not committed removes itself. The caller holds the folder's lock.
class TReplacement {
public:
  // The name is walked once, and every look (another user's link, a link whose target is
  // away, a second name, the user's write access), the redo record's settling and the
  // temporary, its rename and removal, and the folder's flush act on that one walk: a
  // refusal met on it refuses, and nothing is ever done by the path again.
  // settleRedo false: only for a journal that itself removes the folder's whole redo
  // record after the renames that replace the file it names (a backup's, FolderJournal).
  TReplacement(const QString& fileName, qint64 total, bool settleRedo = true);
  ~TReplacement();
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  void Write(const char* data, qint64 size);
  // Bytes of the old file, copied by the kernel without passing through this process
  // (a read and a write where the file system cannot copy itself).
  void Copy(int fromFd, qint64 offset, qint64 size);
  // Lets the disk start on what is written so far while the caller works on; Commit
  // then waits for less.
  void StartFlush();
  // Flushes, renames over the file and flushes its folder.
  void Commit();
  // Everything on the disk, and the temporary handed over without the rename: the caller
  // renames it together with other files (TFolderChanges).
  QByteArray Prepare();
  // Nobody but the owner may write the new file: for a record others act on, whose
  // writers are judged by its mode (RecordWritersMayWrite).
  void OwnerWritesOnly();

private:
  void FlushAndClose();
  qint64 ToHalf(qint64 size) const;
  void Advance(qint64 n);
  void WriteAll(const char* data, qint64 size);
  void CopyByReading(int fromFd, qint64 offset, qint64 size);
  void Discard();

  int At() const { return FFolder->Fd; }

  QString FFileName;
  QByteArray FTarget;
  QByteArray FTemp;
  // Where the file lives as its walk reached it: the temporary is made, renamed and
  // removed relative to it, never by a path whose folders could be swapped meanwhile.
  TFolderRef FFolder;
  QByteArray FName;     // the file's name in FFolder
  QByteArray FTempName; // the temporary's name in FFolder
  int FFd = -1;
  qint64 FTotal = 0;
  qint64 FDone = 0;
  bool FHalfSaid = false;
  bool FCopyInKernel = true;
};

// The atomic write of a whole file through a TReplacement, with no check of the folder's
// state: the record layer's WriteFileAtomically adds those for data files.
void ReplaceWholeFile(const QString& fileName, const QByteArray& content, bool settleRedo = true);
// The same for a journal: written whole, and writable by its owner alone, so that its
// writers are no wider than those of any file it names, whatever the umask (nobody
// writes into a journal once it stands; its replay reads it and removes it).
void ReplaceJournalFile(const QString& fileName, const QByteArray& content, bool settleRedo = true);
