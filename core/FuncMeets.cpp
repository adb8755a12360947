// The contact-log files, one per contact ("<ID>.met").
#include "FuncUnit.h"
#include "FuncRecords.h"

#include "DataFolderLock.h"
#include "FileSteps.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "Services.h"
#include "ResolvedFile.h"
#include "Win1252.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace FuncDetail;

namespace {

// The log as the lock's walk reached it: its folder's descriptor and its name there. A
// folder of the path swapped since (the data folder renamed away and a link to another
// folder put in its place) never turns a look or the removal to the other folder's log.
struct TMeetFileThere {
  TFollowedName Followed;
  bool There = false; // something stands at the name in that folder (a link too)
  struct stat Stat {};  // of that, not followed
};

TMeetFileThere MeetFileThere(const QString& name)
{
  TMeetFileThere log;
  log.Followed = FollowOwnLinks(name);
  const TResolvedFile& where = log.Followed.Resolved;
  if (!where.Reached()) {
    // A folder that is not reached holds no log; one reached only over another user's
    // link is refused, never looked at by its path.
    if (!log.Followed.Refusal.isEmpty())
      throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(name, log.Followed.Refusal));
    return log;
  }
  log.There = ::fstatat(where.Folder->Fd, where.Name.constData(), &log.Stat, AT_SYMLINK_NOFOLLOW) == 0;
  return log;
}

// Judged (a link at the log's name, a log this user may not write) and its folder's redo
// record settled on the same walk, then removed there. A removal the folder's flush has
// not put on the disk is one a power cut takes back: the emptied log would be there again
// after the call said it was gone. A flush that fails fails the removal, as it fails a
// replacement's rename.
bool RemoveMeetFileOnDisk(const QString& name, const TFollowedName& followed)
{
  RefuseUnwritable(name, followed);
  SettleRedoRecord(name, followed);
  const TFolderHandle& folder = *followed.Resolved.Folder;
  if (::unlinkat(folder.Fd, followed.Resolved.Name.constData(), 0) != 0)
    return false;
  SyncFolderAt(folder.Fd, QFile::encodeName(QFileInfo(name).absolutePath()));
  return true;
}

// --- Contact logs ----------------------------------------------------------------------

QString MeetFileOf(const QString& contactId)
{
  if (!IsValidContactID(contactId))
    throw Exception(QStringLiteral("„%1“ ist keine gültige Kontakt-ID.").arg(contactId));
  MeetFileName = DataDir + contactId + QStringLiteral(".met");
  return MeetFileName;
}


} // namespace

// =======================================================================================
// Contact logs

bool IsValidContactID(const QString& id)
{
  if (id.size() != 6)
    return false;
  for (QChar c : id)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

bool SeekMeet(QIODevice& stream)
{
  return SeekOnStream(stream, 0, TMeetData::Size, MeetKey(CurrentMeet));
}

void SaveMeetRecord(const QString& contactId, const TMeetData& entry)
{
  TRecordFile(MeetFileOf(contactId), MeetLayout).Save(MeetKey(entry), EncodeRecord(entry).constData(), true);
}

void SaveMeet(const QString& contactId)
{
  SaveMeetRecord(contactId, CurrentMeet);
}

bool LoadMeet(const QString& contactId)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName());
  if (!NameTaken(file.FileName()))
    return false;
  QByteArray record(TMeetData::Size, '\0');
  if (!file.Load(MeetKey(CurrentMeet), record.data()))
    return false;
  DecodeRecord(record.constData(), CurrentMeet);
  return true;
}

bool DeleteMeetEntry(const QString& contactId, const QString& date, const QString& time)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName());
  if (!NameTaken(file.FileName()))
    return false;
  TMeetData key;
  key.Date = date;
  key.Time = time;
  return DeleteFirst(file, MeetKey(key));
}

bool DeleteMeet(const QString& contactId)
{
  return DeleteMeetEntry(contactId, CurrentMeet.Date, CurrentMeet.Time);
}

bool DeleteMeetFile(const QString& contactId)
{
  const QString name = MeetFileOf(contactId);
  TDataFolderLock lock(name);
  const TMeetFileThere log = MeetFileThere(name);
  if (!log.There)
    return false;
  TDataFolderLock::RequireWritable(name);
  // Removing the link of a log that is away would orphan the log itself; a log this user
  // may not write (read-only, another user's in a shared folder) is not removed either.
  return RemoveMeetFileOnDisk(name, log.Followed);
}

QList<QStringList> MeetListRows(const QString& contactId)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName());
  QList<QStringList> rows;
  if (!NameTaken(file.FileName()))
    return rows;
  for (const TMeetData& m : DecodeAll<TMeetData>(file))
    rows.append({m.Date, m.Time, m.Typ, m.Way, m.User, m.Note});
  return rows;
}


namespace {

TRecordKey MeetKeyOf(const QString& date, const QString& time)
{
  return TRecordKey().Field(0, 10, date).Field(11, 5, time);
}

} // namespace

bool AddMeet(const QString& contactId, const TMeetData& entry)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName(), TDataFolderLock::TAccess::Write);
  const QByteArray record = EncodeRecord(entry);
  if (NameTaken(file.FileName())) {
    QByteArray found(TMeetData::Size, '\0');
    if (file.Load(MeetKey(entry), found.data()))
      return false;
  }
  file.Save(MeetKey(entry), record.constData(), true);
  return true;
}

TMeetChange ChangeMeet(const QString& contactId, const QString& oldDate, const QString& oldTime,
                       const TMeetData& entry)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName(), TDataFolderLock::TAccess::Write);
  if (!NameTaken(file.FileName()))
    return TMeetChange::Gone;
  const QByteArray record = EncodeRecord(entry);
  // The stored key of the new values (cut as the record holds them) decides.
  TMeetData stored;
  DecodeRecord(record.constData(), stored);
  QByteArray found(TMeetData::Size, '\0');
  if (!file.Load(MeetKeyOf(oldDate, oldTime), found.data()))
    return TMeetChange::Gone;
  const bool sameKey = stored.Date == oldDate && stored.Time == oldTime;
  if (!sameKey && file.Load(MeetKey(stored), found.data()))
    return TMeetChange::KeyTaken;
  const bool written = file.Patch(MeetKeyOf(oldDate, oldTime), [&](char* r) {
    std::memcpy(r, record.constData(), TMeetData::Size);
  });
  return written ? TMeetChange::Changed : TMeetChange::Gone;
}

std::optional<TMeetData> FindMeet(const QString& contactId, const QString& date, const QString& time)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName());
  if (!NameTaken(file.FileName()))
    return std::nullopt;
  QByteArray record(TMeetData::Size, '\0');
  if (!file.Load(MeetKeyOf(date, time), record.data()))
    return std::nullopt;
  TMeetData m;
  DecodeRecord(record.constData(), m);
  return m;
}

bool DeleteMeetFileIfEmpty(const QString& contactId)
{
  const QString name = MeetFileOf(contactId);
  TDataFolderLock lock(name, TDataFolderLock::TAccess::Write);
  const TMeetFileThere log = MeetFileThere(name);
  // A link in the log's place is refused as the removal's refusal says.
  if (!log.There || (!S_ISLNK(log.Stat.st_mode) && (!S_ISREG(log.Stat.st_mode) || log.Stat.st_size >= TMeetData::Size)))
    return false;
  return RemoveMeetFileOnDisk(name, log.Followed);
}
