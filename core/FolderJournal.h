#pragma once

// Changes to several files of one folder that must happen together or not at all: a
// restore, a backup, a contact removed with its photo and its contact log. Every new
// content is first written under a temporary name beside its file and put on the disk;
// then one journal naming every rename and removal still to do is put on the disk, and
// only then is any file touched. A process killed after that point leaves the journal,
// and whoever takes the folder next carries the rest out (every fresh exclusive lock of a
// data folder; the next backup or restore of a backup folder), so the folder holds the
// old files or the new ones, never a mix. Each change may be done twice without harm: a
// rename whose temporary is gone was done, a removal of a missing file was done.
//
// A journal names data files only ("Marlevio.ter" ... "Marlevio.adm", "<six digits>.met")
// and, for a rename, the replacement name of one of them; a journal naming anything else
// (none of ours) is never carried out, so a folder from elsewhere cannot make a restore
// rename or remove other files.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <vector>

class TFolderChanges {
public:
  explicit TFolderChanges(QString folder);
  // The temporaries of changes never committed are removed.
  ~TFolderChanges();
  TFolderChanges(const TFolderChanges&) = delete;
  TFolderChanges& operator=(const TFolderChanges&) = delete;

  // The data file whose replacement name temporary is takes its content (the temporary
  // is on the disk already). The set owns the temporary from now on.
  void Replace(const QByteArray& temporary);
  // The data file name (in the folder) is removed.
  void Remove(const QString& name);
  bool IsEmpty() const { return FSteps.empty(); }

  // Puts the journal on the disk, carries the changes out and removes the journal.
  // Throws when the journal cannot be written (nothing changed; the temporaries are
  // removed) or a change fails (the journal stays; the next roll forward completes it).
  void Commit();

  struct TStep {
    bool Rename = false;
    QByteArray Path; // the temporary of a rename, the file of a removal
  };

private:
  QString FFolder;
  std::vector<TStep> FSteps;
  bool FCommitted = false;
};

// "Marlevio.jnl" in folder.
QString JournalFileName(const QString& folder);
// Carries out what a journal left in folder still names and removes it. True when the
// folder holds no journal afterwards; false (and *reason, the German reason) when one
// stays because a change failed. A journal that is not one of ours is removed unread.
bool RollForwardJournal(const QString& folder, QString* reason = nullptr);
// The temporaries in folder that its journal still needs (file names), which the sweep of
// leftover replacements must keep.
QSet<QString> JournalTemporaries(const QString& folder);
