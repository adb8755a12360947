// The task file "Marlevio.tas": arbitrary bytes as the file.

#include "FuzzSupport.h"

#include "FuncUnit.h"
#include "RecordTypes.h"
#include "VarUnit.h"

namespace {

void Check(const QByteArray& input)
{
  FuzzWriteFile(TaskFileName, input);
  // Integer division drops an incomplete last record, so a file of two records and a few stray
  // bytes has to read as two tasks.
  const qsizetype count = input.size() / TTaskData::Size;

  QList<TTaskData> tasks;
  if (!FuzzRun("ReadTasks", [&] { tasks = ReadTasks(); }))
    return;
  FUZZ_CHECK_EQ(tasks.size(), count);
  for (qsizetype i = 0; i < count; ++i) {
    FUZZ_CHECK(tasks[i] == DecodeRecord<TTaskData>(input.mid(i * TTaskData::Size, TTaskData::Size)));
    FUZZ_CHECK(DecodeRecord<TTaskData>(EncodeRecord(tasks[i])) == tasks[i]);
  }
  // Once ReadTasks has got through, the list must too: an exception fails the check here, whereas
  // one from ReadTasks only ends the input.
  FUZZ_CHECK(FuzzRun("TaskListRows", [&] {
    FUZZ_CHECK_EQ(TaskListRows(QString(), false).size(), count);
    FUZZ_CHECK(TaskListRows(QString(), true).size() <= count);
    (void)TaskListRows(QStringLiteral("Dringend"), true);
  }));
  const QString fresh = NewTaskID();
  // A damaged length byte longer than the field: see the appointment target.
  for (qsizetype i = 0; i < count; ++i)
    if (FuzzCanonicalString(input, i * TTaskData::Size, 6))
      FUZZ_CHECK(fresh.isEmpty() || tasks[i].TaskID != fresh);

  if (count == 0 || !FuzzCanonicalString(input, 0, 6))
    return;
  // With duplicate IDs the first record has to win, because the task loaded by this ID is compared
  // with tasks[0].
  FUZZ_CHECK(LoadTask(tasks[0].TaskID));
  FUZZ_CHECK(CurrentTask == tasks[0]);
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
