#pragma once

// The save of a whole file that is no data file: a settings file, an export, a letter, a
// picture, a PDF. Its name is resolved once (ResolvedFile.h: from "/" name by name, a link
// followed only where it is the user's own or root's), and from then on everything
// happens relative to the folder that walk reached: the temporary is made there under a
// name of its own (never through a link), written, flushed, renamed over the name there
// and the folder flushed. A folder on the way that someone renames and replaces in the
// meantime so never sends the new content anywhere else, and another user's link on the
// way is refused. A name that is a link of the user's own is replaced at its end and the
// link stays. A save that is not committed leaves the old file as it was and removes its
// temporary.
//
// The data files have their own replacement (FileSteps.h, TReplacement), which settles
// the data folder's redo record under its lock; a user's export needs neither.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "FileSteps.h"
#include "ResolvedFile.h"

class TSafeSave {
public:
  explicit TSafeSave(const QString& fileName);
  ~TSafeSave(); // cancels what was not committed
  TSafeSave(const TSafeSave&) = delete;
  TSafeSave& operator=(const TSafeSave&) = delete;

  // Resolves the name and makes the temporary; false with ErrorText (another user's link
  // on the way, a folder missing or not writable, a file there that the user may not
  // write, a folder in the file's place).
  bool Open();
  // The temporary as an unbuffered device, for writers that take one (QImage::save,
  // QPdfWriter, WriteAllReason). Not open where Open failed.
  QFileDevice& Device() { return FFile; }
  // All of bytes; false with ErrorText.
  bool Write(const QByteArray& bytes);
  // Flushes the temporary, renames it over the name and flushes the folder. False with
  // ErrorText, the old file as it was and the temporary gone, also when a write through
  // Device failed before.
  bool Commit();
  // The temporary removed; the old file stays as it was.
  void Cancel();
  // Why the last step failed, in German (the system's reason, or the refusal of a link).
  const QString& ErrorText() const { return FError; }

private:
  bool Fail(const QString& reason);

  QString FFileName;
  TFolderRef FFolder;   // where the file lives, as its walk reached it
  QByteArray FName;     // its name there
  TTemporaryBeside FTemp; // Name empty when there is none
  QFile FFile;
  QString FError;
};

// Why a save cannot go where the walk of its name came, in German: another user's link
// on the way, or the system's reason why the folder was not reached; empty where it was.
QString UnreachedReason(const TResolvedFile& where);

// The whole of bytes saved into fileName through a TSafeSave: empty, or the reason.
QString SafeSaveFile(const QString& fileName, const QByteArray& bytes);
