#pragma once

// What the exchange tests share: a fresh data folder with empty data files beside an
// emptied output folder.

#include "FuncUnit.h"
#include "RecordFields.h"
#include "RecordTypes.h"
#include "VarUnit.h"

#include <QDir>
#include <QString>

inline bool FreshFolders(const QString& data, const QString& out)
{
  QDir(data).removeRecursively();
  QDir(out).removeRecursively();
  if (!QDir().mkpath(data) || !QDir().mkpath(out))
    return false;
  SetDataFolder(data);
  StartPassword.clear();
  CreateMissingDataFiles();
  return true;
}

// A whole file of its kind under a data file's name, its bytes made from tag: `records`
// records of a record file (behind the contacts file's 21-byte header), the one record of
// the own data, a photo store of `records` entries, a line of text for the groups and the
// pin board. A restore takes nothing else from a backup.
inline QByteArray WholeDataFile(const QString& name, const QString& tag, int records = 2)
{
  const auto fill = [&tag](qsizetype size) {
    const QByteArray t = tag.toUtf8() + ' ';
    QByteArray b = t.repeated(int(size / t.size() + 1));
    b.truncate(size);
    return b;
  };
  if (name == QLatin1String("Marlevio.ter"))
    return fill(qsizetype(records) * TTermData::Size);
  if (name == QLatin1String("Marlevio.con"))
    return fill(PasswordHeaderSize + qsizetype(records) * TContactData::Size);
  if (name == QLatin1String("Marlevio.tas"))
    return fill(qsizetype(records) * TTaskData::Size);
  if (name == QLatin1String("Marlevio.adm"))
    return fill(TOwnData::Size);
  if (name.endsWith(QLatin1String(".met")))
    return fill(qsizetype(records) * TMeetData::Size);
  if (name == QLatin1String("Marlevio.pcs")) {
    QByteArray store;
    for (int i = 0; i < records; ++i) {
      const QByteArray entry = fill(TPhotoData::Size + 1000);
      QByteArray length(4, '\0');
      PutInt32(length.data(), std::int32_t(entry.size()));
      store += length + entry;
    }
    return store;
  }
  return tag.toUtf8() + ' ' + name.toUtf8() + '\n';
}
