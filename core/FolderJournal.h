#pragma once

// Changes to several files of one folder that must happen together or not at all: a
// restore, a backup, a contact removed with its photo and its contact log. Every new
// content is first written under a temporary name beside its file and put on the disk;
// then one journal naming every rename and removal still to do is put on the disk, and
// only then is any file touched. A process killed after that point leaves the journal,
// and whoever takes the folder next carries the rest out (every fresh exclusive lock of a
// data folder; the next backup or restore of a backup folder), so the folder holds the
// old files or the new ones, never a mix. Each change may be done twice without harm: a
// rename whose temporary is gone was done when its file is that temporary (the same
// inode and size, or the same size and time stamp where a file system gives no lasting
// inodes), a removal of a missing file was done. A journal whose temporaries a power cut
// took (a file system without ordered metadata) is not taken for done: when none of its
// steps is, the change never began and the journal goes; else it waits.
//
// The names are checked when a step is written, against the disk as it is then; the
// journal names them from one cleaned folder path, so reading it back never depends on
// how the folder was spelled or on what is reachable at the next start. A journal with
// the head line and the end line is ours and is never deleted before it is carried out:
// one that cannot be carried out now (a linked file's folder is away, a rename fails, a
// line names something it may not touch, a link where a temporary should be) stays, and
// the reason goes to the caller. Only a file without both lines (cut, or none of ours)
// is set aside under another name. A journal names data files only ("Marlevio.ter" ...
// "Marlevio.adm", "<six digits>.met"), removals only in its own folder, and renames only
// of a data file's replacement in the folder or beside the target of a data file that is
// a link there; it is acted on through regular files only, so a folder from elsewhere
// cannot make a restore rename or remove other files.
//
// A change that also renames linked files (data files that are links into another folder)
// writes one journal in each such folder, pending, before the data folder's own: only that
// one in place commits the change, as one super-journal commits a change over several
// database files. Each pending journal names the data folder and the change's random
// token; it is carried out while the data folder's journal with that token stands, taken
// back by that data folder's next lock when it does not, and left to that data folder's
// program by any other. The data folder's journal goes last, once no pending journal of
// its change is left.

// The data file names (IsDataFileName) are the file steps' (FileSteps.h).
#include "Errors.h"
#include "ResolvedFile.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// What a journal's change is, so that a change left waiting can be named.
enum class TFolderChange { Unknown, ContactDelete, Backup, Restore, ContactSave };

// A change whose journal is in place and whose carrying out failed: it is no plain
// failure, for the next lock of the folder finishes it (the message says so).
class EChangeCommitted : public EWriteError {
public:
  EChangeCommitted(const QString& message, const QString& reason) : EWriteError(message), FReason(reason) {}
  // What failed, without what becomes of the change (a backup folder's next run, not a
  // lock, finishes one there).
  const QString& Reason() const { return FReason; }

private:
  QString FReason;
};

// The tie between a change's journals in the data folder and in linked files' folders.
struct TJournalCommitRefs;

class TFolderChanges {
public:
  explicit TFolderChanges(QString folder, TFolderChange kind = TFolderChange::Unknown);
  // The temporaries of changes never committed are removed.
  ~TFolderChanges();
  TFolderChanges(const TFolderChanges&) = delete;
  TFolderChanges& operator=(const TFolderChanges&) = delete;

  // The data file whose replacement name temporary is takes its content (the temporary
  // is on the disk already): a temporary in the folder, or one beside the target of a
  // data file that is a link in the folder (its target may have another name). The set
  // owns the temporary from now on; one that names no data file is removed and refused.
  void Replace(const QByteArray& temporary);
  // The data file name (in the folder) is removed. A backup's journal may also remove the
  // backup folder's redo record ("Marlevio.redo"), after the renames that replace the file
  // it names: until then it is the one repair of that file.
  void Remove(const QString& name);
  bool IsEmpty() const { return FSteps.empty() && FLinked.empty(); }

  // Puts the journal on the disk, carries the changes out and removes the journal.
  // Throws when the journal cannot be written (nothing changed, and nothing will: a linked
  // folder's journal written before it is taken back, the temporaries are removed) or a
  // change or a flush fails (the journal stays; the next lock completes it).
  void Commit();

  struct TStep {
    enum TKind { Rename, Linked, Remove } Kind = Rename;
    QString Name;    // the data file in the folder
    QByteArray Path; // the temporary of a rename (cleaned, absolute), the file of a removal
    // A rename's temporary as it was when the step was written ("<inode>-<size>-<mtime
    // in ns>"), which its file must match to count the rename as done; empty in the
    // journals of earlier versions.
    QByteArray Proof;
  };

private:
  QStringList LinkedJournalNames() const;
  // The folders whose journal is in place go into written, also when it throws.
  void WriteLinkedJournals(std::vector<QByteArray>& written, const TJournalCommitRefs& refs);
  void CarryLinked(const std::vector<QByteArray>& folders);

  QString FFolder;
  TFolderChange FKind;
  std::vector<TStep> FSteps;
  // The renames of linked files' replacements, by the folder where each file lives: each
  // folder's own journal, written before this folder's.
  std::map<QByteArray, std::vector<TStep>> FLinked;
  bool FCommitted = false;
};

// "Marlevio.jnl" in folder.
QString JournalFileName(const QString& folder);
// Carries out what a journal left in folder still names and removes it. True when the
// folder holds no journal of ours afterwards; false (and *reason, the German reason,
// which names the change, the file and the system's words) when one stays because it
// cannot be carried out now. A file there without the journal's head and end line is
// renamed aside and said so in the log. With ownFilesOnly (a backup folder, which may come
// from anywhere: its runs never write a linked file's line) a journal that names a file
// outside folder is not carried out.
// *told (where given): what a journal that stays without keeping the folder from being
// written waits for, the tie of a change over linked files whose linked folder is away
// (which change, which folder, how the wait ends); empty when none stays.
bool RollForwardJournal(const QString& folder, QString* reason = nullptr, bool ownFilesOnly = false,
                        QString* told = nullptr);
// The holder of linked files' folder (the folder where data files that are links live):
// carries out the journal there when every step renames a replacement of one of names,
// the files' names there that this data folder links (a change may have renamed several
// of them together). True when no change of names waits there afterwards (none, or one
// that names other files only, or none of ours); false and *reason when one names them
// beside other files (the data folder that wrote it finishes it) or cannot be carried out now.
// A journal there that its data folder's journal commits (a change over several folders)
// is carried out only by the holder whose data folder is dataFolder and only while that
// journal stands, and taken back by it when that journal never came; another data
// folder's waits for that one's program (false and *reason, which names it).
bool RollForwardLinkedFile(const QString& folder, const QSet<QString>& names, QString* reason = nullptr,
                           const QString& dataFolder = {});
// True when folder holds something where the journal lies (the write-protected folder
// cannot carry it out); *change receives the named change ("das Löschen eines Kontakts").
bool JournalWaiting(const QString& folder, QString* change = nullptr);
// The temporaries in folder that its journal still needs (file names), which the sweep of
// leftover replacements must keep.
QSet<QString> JournalTemporaries(const QString& folder);
// The same in the folder as its lock reached it (path: that folder as the caller spells it).
QSet<QString> JournalTemporaries(const TFolderRef& folder, const QString& path);
// Whether the file name in folder (a done journal put aside in a linked files' folder,
// reached as path) is a journal of ours that names nothing but names, the files one data
// folder links there.
bool DoneJournalNamesOnly(const TFolderRef& folder, const QString& path, const QString& name,
                          const QSet<QString>& names);
