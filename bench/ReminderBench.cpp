// Cost of the reminder's poll on a 50,000-appointment file: the idle tick (file unchanged)
// and the rebuild after a change.
#include "DataGenerator.h"
#include "TermWatchUnit.h"
#include "VarUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QString Folder()
{
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    GenerateDataFolder(dir.path() + "/", TDataSetSize{}, QDate::currentDate());
    made = true;
  }
  return dir.path() + "/";
}
} // namespace

static void BM_ReminderIdleTick(benchmark::State& state)
{
  SetDataFolder(Folder());
  TTermWatch watch;
  watch.MonitorActive = false;
  watch.Tick();
  for (auto _ : state)
    benchmark::DoNotOptimize(watch.Tick());
}
BENCHMARK(BM_ReminderIdleTick);

static void BM_ReminderRebuild(benchmark::State& state)
{
  SetDataFolder(Folder());
  TTermWatch watch;
  for (auto _ : state) {
    watch.Invalidate();
    benchmark::DoNotOptimize(watch.Tick());
  }
}
BENCHMARK(BM_ReminderRebuild)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
