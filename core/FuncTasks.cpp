// The task file "Marlevio.tas".
#include "FuncUnit.h"
#include "FuncRecords.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "Services.h"
#include "Win1252.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <array>
#include <cstring>
#include <vector>

using namespace FuncDetail;

// =======================================================================================
// Tasks

QString NewTaskID()
{
  // The lowest free number, as six digits: with 000001 and 000003 taken this gives 000002. The
  // text is empty when 1 to 100000 are all used.
  return NewID(TaskFile());
}

QList<QStringList> TaskListRows(const QString& priority, bool hideClosed)
{
  QList<QStringList> rows;
  for (const TTaskData& t : DecodeAll<TTaskData>(TaskFile())) {
    // An empty priority lets every task through.
    if (!priority.isEmpty() && t.Priority != priority)
      continue;
    // A task counts as closed as soon as its close date holds text.
    if (hideClosed && !t.CloseDate.isEmpty())
      continue;
    // The third column packs two values, joined by '#'.
    rows.append({t.TaskID, t.Description, t.Priority + QLatin1Char('#') + t.Complete, t.TaskDate,
                 t.CloseDate});
  }
  return rows;
}

bool SeekTask(QIODevice& stream, const QString& id)
{
  // On a match the stream stands at the start of the record, otherwise at its end.
  return SeekOnStream(stream, 0, TTaskData::Size, IdKey(id));
}

void SaveTaskRecord(const TTaskData& record, const QString& id)
{
  // The key is built from id while the bytes carry the record's own TaskID, so callers must pass
  // the two in agreement.
  TaskFile().Save(IdKey(id), EncodeRecord(record).constData());
}

void SaveTask(const QString& id)
{
  SaveTaskRecord(CurrentTask, id);
}

std::optional<TTaskData> FindTask(const QString& id)
{
  QByteArray record(TTaskData::Size, '\0');
  if (!TaskFile().Load(IdKey(id), record.data()))
    return std::nullopt;
  TTaskData task;
  DecodeRecord(record.constData(), task);
  return task;
}

bool LoadTask(const QString& id)
{
  const std::optional<TTaskData> task = FindTask(id);
  // CurrentTask stays as it was when the number is not found.
  if (task)
    CurrentTask = *task;
  return task.has_value();
}

bool DeleteTask(const QString& id)
{
  // One call takes out only the first record of that number.
  return DeleteFirst(TaskFile(), IdKey(id));
}

QList<TTaskData> ReadTasks()
{
  return DecodeAll<TTaskData>(TaskFile());
}

