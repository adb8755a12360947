#pragma once

// The companion database "Orbisto.db" for the phone app: seven tables of contacts, photos,
// appointments, contact logs, tasks and two fixed lists, written over the SQLite C API
// with prepared statements and typed binds. The data files are only read.
//
// Every table is one transaction that is committed on every way out of its step, so the
// rows written before a failure stay in the new file. Keys are counted per table from the
// first answer of NextPrefixedId: the same keys as asking before every row, without a
// full scan per row.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "ResolvedFile.h"

#include <functional>
#include <sys/types.h>

struct sqlite3;

// The code of a text after trimming (blanks and control characters at both ends).
int CategoryCode(const QString& text);
int ContactPriorityCode(const QString& text);
int MariStatCode(const QString& text);
int ConfessionCode(const QString& text);
int MeetTypCode(const QString& text);
int MeetWayCode(const QString& text);
int TaskPriorityCode(const QString& text);
// "50 %" -> 50; not a whole number or outside 0 ... 100 -> 0.
int TaskCompleteValue(const QString& text);
// "yyyy-mm-dd" of a German date text; a null QString when it is no date.
QString IsoDateOrNull(const QString& text);
// "HH:nn:00" of a time text; a null QString when it is no time.
QString IsoTimeOrNull(const QString& text);
// NumberText padded to six digits behind the prefix; longer numbers stay whole.
QString FormatPrefixedId(const QString& prefix, const QString& numberText);
// The next free key of a table: one MAX query over the key column.
QString NextPrefixedId(sqlite3* db, const QString& prefix, const QString& table, const QString& keyColumn);

extern const char* const CompanionFileName; // "Orbisto.db"

class TCompanionExport {
public:
  TCompanionExport() = default;
  ~TCompanionExport();
  TCompanionExport(const TCompanionExport&) = delete;
  TCompanionExport& operator=(const TCompanionExport&) = delete;

  QString FExportFile;
  QStringList FIDList;      // "IDNr#key", contacts-file order
  QStringList FIDNamesList; // "display name#key"

  // Opens a new database under a temporary name beside FExportFile; the old file stays
  // untouched until Commit. The folder is walked once (ResolvedFile.h) and the temporary
  // made there by this program and held open for the whole export: SQLite writes that
  // descriptor and opens, looks for or removes nothing by name (HeldFileDatabase.h).
  // False without a message when a folder stands under the file's name; a database
  // error, another user's link on the way or a temporary whose name was given to another
  // file meanwhile shows its text in a message box and answers false.
  bool CreateExportDatabase();
  // Closes the new file, flushes it through the held descriptor and renames it over
  // FExportFile in the walked folder, once its temporary's name still holds that file. On
  // a failure a message box, the temporary removed and the old file as it was.
  bool Commit();
  // Tests stand in a failing disk between the flush and the rename: true fails the commit.
  std::function<bool()> FCommitFault;
  // Tests act on the folder at the steps of the open: "temporary-made" (before SQLite
  // opens it) and "sqlite-opened" (before SQLite reads or writes it).
  std::function<void(const char* step)> FOpenStep;
  bool ExportContacts();
  bool ExportPhotos();
  bool ExportAppointments();
  bool ExportMeetings();
  bool ExportTasks();
  bool ExportDefaultGroups();
  bool ExportDefaultSectors();
  QString FindContactIdByIdNr(const QString& idNr) const;
  QString FindContactIdByName(const QString& name) const;
  // Closes the database; an uncommitted temporary is removed, the old file stays.
  void Close();
  QString TemporaryFile() const; // FExportFile + ".~tmp"

  // The road into FExportFile: the message of the first step that fails, true when every
  // step ran and the new file replaced the old one. A failure leaves the old file as it was. Data errors throw (Exception) after the open transaction is committed.
  bool Run();

  sqlite3* Database() const { return FDb; }

private:
  QHash<QString, QString> FKeyById;
  QHash<QString, QString> FKeyByName;
  // Whether the temporary's name in the folder still holds the file this run made.
  bool TemporaryIsOurs() const;

  sqlite3* FDb = nullptr;
  bool FOpen = false; // a temporary of this run lies beside FExportFile
  TFolderRef FFolder;   // FExportFile's folder as its walk reached it
  QByteArray FName;     // FExportFile's name there
  QByteArray FTempName; // the temporary's name there
  int FFd = -1;         // the temporary, held from its making to the rename
  dev_t FTempDev = 0;
  ino_t FTempIno = 0;
};
