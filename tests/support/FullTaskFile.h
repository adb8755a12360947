#pragma once

// A task file in which every number "000001" ... "100000" is taken, written around the
// record layer: what the tests of a full task list start from.

#include "RecordTypes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes the file; its bytes, or an empty array when it could not be written.
inline QByteArray WriteFullTaskFile(const QString& name)
{
  QByteArray file;
  file.reserve(100000 * TTaskData::Size);
  TTaskData t;
  t.Description = "x";
  for (int i = 1; i <= 100000; ++i) {
    t.TaskID = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
    file += EncodeRecord(t);
  }
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
    return {};
  return file;
}
