// Cost of the reminder's poll on a 50,000-appointment file: the idle tick (file unchanged)
// and the rebuild after a change.
#include "DataGenerator.h"
#include "TermWatchUnit.h"
#include "VarUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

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

// After the organizer wrote the file: the file's stamp changes (here its time, as an
// in-place write by the other program leaves it), so the view reads the file again and
// the lists are built from today's and the due records.
static void BM_ReminderRebuild(benchmark::State& state)
{
  SetDataFolder(Folder());
  TTermWatch watch;
  watch.MonitorActive = false;
  const QByteArray name = QFile::encodeName(TermFileName);
  for (auto _ : state) {
    state.PauseTiming();
    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, name.constData(), now, 0);
    state.ResumeTiming();
    if (watch.Tick() != TTermWatch::TTickResult::Rebuilt)
      state.SkipWithError("no rebuild");
  }
  state.counters["items"] = watch.Items().size();
  state.counters["due"] = watch.DueList().size();
}
BENCHMARK(BM_ReminderRebuild)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
