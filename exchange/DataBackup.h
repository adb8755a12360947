#pragma once

// Backup and restore of whole data files, no records read. Both make each chosen kind of
// the target folder equal to the source: every file of the kind that the source holds is
// copied, one that only the target holds is removed (a restore empties the photo store
// instead), so neither the logs of contacts deleted since the last backup nor the groups
// added since survive a run that should have replaced them. All of it is one step: every
// copy goes to a temporary name in the target folder and onto the disk, then the journal
// of the renames and removals (FolderJournal.h), then the files are touched. A failure
// before that leaves the target exactly as it was; a crash after it is completed by the
// next start (data folder) or the next backup or restore (backup folder).
//
// A restore looks at every file it would copy before anything changes: a kind whose main
// file the chosen folder lacks, or a file that cannot be a whole file of its kind (cut,
// not a file, unreadable), is refused with the file's name and the reason, and a main file
// without a single record where the data folder holds records is asked about first. The
// data folder's lock is held throughout, so the reminder skips its ticks instead of
// reading a half-restored folder, and no record is written while a backup copies.
// Failures name the reason the system gave before the fixed list of causes.
//
// A data file the user linked to another place is read through the link, and a restore
// writes it where the link points, as every save of the record layer does; the link stays.
//
// After its locks a run reads, copies, flushes and commits only in the two folders as
// those locks walked them, never by a path that another user of a shared folder could
// swap for a link to this user's private folder meanwhile; a backup's file is read only as
// a regular file of the backup folder, and where others may write that folder only with
// one name (a hard link there may be anyone's way to a file of this user's).

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The four kinds in the order they are handled; the check boxes' captions.
enum class TBackupKind { Termine, Kontakte, Aufgaben, PersoenlicheDaten };
constexpr std::array<TBackupKind, 4> BackupKindOrder = {TBackupKind::Termine, TBackupKind::Kontakte,
                                                         TBackupKind::Aufgaben, TBackupKind::PersoenlicheDaten};
QString BackupKindCaption(TBackupKind kind);
// The fixed files of a kind ("Marlevio.con", ...); the contacts kind adds every "*.met".
QStringList BackupKindFiles(TBackupKind kind);

struct TBackupChoice {
  std::array<bool, 4> Kinds{}; // indexed like BackupKindOrder
  int Count() const;
  // "- Termine" and then a line break before every further chosen kind; the line break
  // stands also when nothing was before it.
  QString ListText() const;
};

// The backup folder: path, the name, with a trailing "/"; absolute and cleaned, so
// "./Sich" and "Sich//" name the same folder as "Sich" (every temporary and the journal of
// a run are named from it).
QString BackupFolder(const QString& path, const QString& name);
// Why the name cannot name a backup folder in path (German), or empty: a blank name, or
// one that names path itself or leads out of it ("..", "../Sich").
QString BackupNameProblem(const QString& path, const QString& name);
// True when both name the same folder after resolving links, "." and ".." and trailing
// slashes (a folder that does not exist yet is compared by its cleaned absolute path).
bool SameFolder(const QString& a, const QString& b);

struct TBackupResult {
  bool Ok = false;
  QString Message; // the German error text when !Ok; empty when the user said no
};

// Called before each kind's files (the progress window's step).
using TBackupStep = std::function<void()>;

// Test hook: called before each copy ("copy", the target file), before the one flush
// ("flush", the target folder) and before the journal is written ("journal", the target
// folder); throwing from it fails the run at that point, like a full disk would.
using TBackupFault = std::function<void(const char* stage, const QString& target)>;
void SetBackupFaultHook(TBackupFault hook);

TBackupResult BackupDataFiles(const QString& dataDir, const QString& backupFolder, const TBackupChoice& choice,
                              const TBackupStep& step = {});
// Asks a yes/no question (German text); true for yes.
using TBackupConfirm = std::function<bool(const QString& question)>;
// Without confirm, a question counts as answered no and the run is refused with the
// question's reason.
TBackupResult RestoreDataFiles(const QString& restoreFolder, const QString& dataDir, const TBackupChoice& choice,
                               const TBackupStep& step = {}, const TBackupConfirm& confirm = {});

// Leftover temporaries of an interrupted run ("*.~mlvbak*.tmp") in folder, removed.
int RemoveBackupTemporaries(const QString& folder);
