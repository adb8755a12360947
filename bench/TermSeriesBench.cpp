// A daily appointment over ten years (3,650 records) computed and appended to a file of
// 50,000 appointments, the way the new-appointment dialog does it: read the IDs in use,
// build the series in memory, write it in one locked append. The file is put back
// outside the timed part, so every pass appends to the same 50,000 records; it is put on
// the disk there too, so a pass does not wait for the flush of the previous restore.
#include "DataGenerator.h"
#include "FuncUnit.h"
#include "TermSeries.h"
#include "VarUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

void DailySeriesOverTenYears(benchmark::State& state)
{
  static QTemporaryDir root;
  const QString folder = root.path() + QStringLiteral("/data");
  static bool generated = false;
  if (!generated) {
    GenerateDataFolder(folder, TDataSetSize{50000, 10, 10}, QDate(2016, 3, 14));
    generated = true;
  }
  SetDataFolder(folder);
  QByteArray original;
  {
    QFile file(TermFileName);
    if (file.open(QIODevice::ReadOnly))
      original = file.readAll();
  }
  TTermData first;
  first.Termin_Date = QStringLiteral("01.01.2020");
  first.Termin_Time = QStringLiteral("08:00");
  first.Period = 30;
  first.Description = QStringLiteral("Tägliche Besprechung");
  first.Remind_Date = first.Termin_Date;
  first.Remind_Time = first.Termin_Time;
  const QDate until(2029, 12, 29); // 3,650 days after the first
  for (auto _ : state) {
    first.Termin_ID = NewTermID();
    QStringList used;
    GetTermIDs(&used);
    const QList<TTermData> records =
        BuildTermSeries(first, TTermRepeat::Daily, until, used, nullptr);
    AppendTerms(records);
    state.PauseTiming();
    if (records.size() != 3651)
      state.SkipWithError("wrong series size");
    QFile file(TermFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(original) != original.size() ||
        !file.flush() || ::fsync(file.handle()) != 0)
      state.SkipWithError("could not restore the file");
    file.close();
    state.ResumeTiming();
  }
}

// The dialog's own share without the write: the IDs in use and the series in memory.
void DailySeriesComputeOnly(benchmark::State& state)
{
  static QTemporaryDir root;
  const QString folder = root.path() + QStringLiteral("/data");
  GenerateDataFolder(folder, TDataSetSize{50000, 10, 10}, QDate(2016, 3, 14));
  SetDataFolder(folder);
  TTermData first;
  first.Termin_ID = NewTermID();
  first.Termin_Date = QStringLiteral("01.01.2020");
  first.Termin_Time = QStringLiteral("08:00");
  first.Period = 30;
  first.Remind_Date = first.Termin_Date;
  first.Remind_Time = first.Termin_Time;
  for (auto _ : state) {
    QStringList used;
    GetTermIDs(&used);
    benchmark::DoNotOptimize(
        BuildTermSeries(first, TTermRepeat::Daily, QDate(2029, 12, 29), used, nullptr));
  }
}

// The write alone: the series built once, appended to the same 50,000 records each pass
// (the duplicate-key check, the copy of the old bytes, the flush to the disk, the rename).
void DailySeriesWriteOnly(benchmark::State& state)
{
  static QTemporaryDir root;
  const QString folder = root.path() + QStringLiteral("/data");
  GenerateDataFolder(folder, TDataSetSize{50000, 10, 10}, QDate(2016, 3, 14));
  SetDataFolder(folder);
  QByteArray original;
  {
    QFile file(TermFileName);
    if (file.open(QIODevice::ReadOnly))
      original = file.readAll();
  }
  TTermData first;
  first.Termin_ID = NewTermID();
  first.Termin_Date = QStringLiteral("01.01.2020");
  first.Termin_Time = QStringLiteral("08:00");
  first.Period = 30;
  first.Remind_Date = first.Termin_Date;
  first.Remind_Time = first.Termin_Time;
  QStringList used;
  GetTermIDs(&used);
  const QList<TTermData> records =
      BuildTermSeries(first, TTermRepeat::Daily, QDate(2029, 12, 29), used, nullptr);
  for (auto _ : state) {
    AppendTerms(records);
    state.PauseTiming();
    QFile file(TermFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(original) != original.size() ||
        !file.flush() || ::fsync(file.handle()) != 0)
      state.SkipWithError("could not restore the file");
    file.close();
    state.ResumeTiming();
  }
}

BENCHMARK(DailySeriesOverTenYears)->Unit(benchmark::kMillisecond);
BENCHMARK(DailySeriesComputeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(DailySeriesWriteOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
