// The week planner's reload: one week of a 50,000-appointment file placed as boxes, and
// the step to the next week (new date, grid rebuilt, boxes reloaded), each measured with
// the planner shown and painted once, beside one plain read of the file.
// The argument is the number of appointments; the ...Calendar ones use the generator's
// calendar mix (series, all-day entries that overlap every timed appointment of their day).
// MARLEVIO_PLANNER_GRAB=<folder> instead saves the planner and its whole page for twelve
// weeks of each mix as PNG files there (week-<mix>-<n>.png, page-<mix>-<n>.png), so two
// builds can be compared picture by picture.
#include "DataGenerator.h"
#include "RealServices.h"

#include "FuncUnit.h"

#include "RecordFile.h"
#include "RecordTypes.h"
#include "Services.h"
#include "TermView.h"
#include "VarUnit.h"
#include "WeekPlanner.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const QDate BenchToday(2016, 3, 16);

void UseDataSet(int terms, TTermMix mix = TTermMix::Timed)
{
  TDataSetSize size{terms, 10, 10};
  size.Mix = mix;
  UseGeneratedDataFolder(size, BenchToday);
}

std::unique_ptr<TWeekPlanner> ShownPlanner()
{
  auto planner = std::make_unique<TWeekPlanner>();
  planner->resize(1024, 700);
  planner->show();
  QApplication::processEvents();
  planner->SetViewMode(TPlanViewMode::vmCompleteWeek);
  return planner;
}

void ReadTermFileOnce(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(TRecordFile(TermFileName, {0, TTermData::Size}).ReadWhole());
  state.SetComplexityN(state.range(0));
}

// What a change of the file costs the view: one pass that reads the entries (key, day,
// start, duration, flags) of every record and builds the day index.
void LoadTermView(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state) {
    TermView().Forget();
    TermView().Refresh();
  }
  state.counters["damaged"] = TermView().DamagedCount();
  state.SetComplexityN(state.range(0));
}

void FillWeekPlannerOneWeek(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  auto planner = ShownPlanner();
  for (auto _ : state) {
    FillWeekPlanner(*planner);
    QApplication::processEvents(); // the one paint at the end
  }
  state.counters["boxes"] = planner->GetTermineCount();
  state.SetComplexityN(state.range(0));
}

// The planner's own share: the week's records already read, boxes made, placed, painted.
void FillFromRecordsOneWeek(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  auto planner = ShownPlanner();
  const QList<TTermData> records = TermsBetween(planner->FirstDateOfView(), planner->LastDateOfView());
  for (auto _ : state) {
    FillWeekPlanner(*planner, records);
    QApplication::processEvents();
  }
  state.counters["boxes"] = planner->GetTermineCount();
  state.SetComplexityN(state.range(0));
}

// The record layer's share: the week's records read from the file.
void ReadWeekRecords(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(TermsBetween(MondayOf(BenchToday), MondayOf(BenchToday).addDays(6)));
  state.SetComplexityN(state.range(0));
}

void SwitchWeeks(benchmark::State& state, TTermMix mix)
{
  UseDataSet(int(state.range(0)), mix);
  auto planner = ShownPlanner();
  FillWeekPlanner(*planner);
  int weeks = 0;
  long long boxes = 0;
  for (auto _ : state) {
    // Forward week by week through the generated years, then back to the start.
    planner->SetPlanDate(++weeks % 200 == 0 ? BenchToday : planner->PlanDate().addDays(7));
    FillWeekPlanner(*planner);
    QApplication::processEvents();
    boxes += planner->GetTermineCount();
  }
  state.counters["boxes"] = benchmark::Counter(double(boxes), benchmark::Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
}

void SwitchToNextWeek(benchmark::State& state) { SwitchWeeks(state, TTermMix::Timed); }
void SwitchToNextWeekCalendar(benchmark::State& state) { SwitchWeeks(state, TTermMix::Calendar); }

// The pictures of twelve weeks of each mix, for a before and after comparison.
int GrabWeeks(const QString& folder)
{
  QDir().mkpath(folder);
  for (const TTermMix mix : {TTermMix::Timed, TTermMix::Calendar}) {
    const QString name = mix == TTermMix::Timed ? QStringLiteral("timed") : QStringLiteral("calendar");
    UseDataSet(50000, mix);
    TermView().Forget();
    auto planner = ShownPlanner();
    for (int week = 0; week < 12; ++week) {
      planner->SetPlanDate(BenchToday.addDays(7 * (week - 4)));
      FillWeekPlanner(*planner);
      QApplication::processEvents();
      if (!planner->grab().save(QStringLiteral("%1/week-%2-%3.png").arg(folder, name).arg(week)) ||
          !planner->PlanPage()->grab().save(QStringLiteral("%1/page-%2-%3.png").arg(folder, name).arg(week)))
        return 1;
    }
  }
  return 0;
}

// The paint alone: a loaded week painted again as a whole (grid, header row, every box),
// as after an expose; a box's text is laid out at its first paint, not at every one.
void RepaintLoadedWeek(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  auto planner = ShownPlanner();
  FillWeekPlanner(*planner);
  QApplication::processEvents();
  for (auto _ : state)
    planner->repaint();
  state.counters["boxes"] = planner->GetTermineCount();
}

#define PLANNER_SIZES ->Arg(1000)->Arg(10000)->Arg(25000)->Arg(50000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)

BENCHMARK(ReadTermFileOnce) PLANNER_SIZES;
BENCHMARK(LoadTermView) PLANNER_SIZES;
BENCHMARK(FillWeekPlannerOneWeek) PLANNER_SIZES;
BENCHMARK(SwitchToNextWeek) PLANNER_SIZES;
BENCHMARK(SwitchToNextWeekCalendar)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWeekRecords) PLANNER_SIZES;
BENCHMARK(FillFromRecordsOneWeek) PLANNER_SIZES;
BENCHMARK(RepaintLoadedWeek)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  InstallRealServices();
  TStillClock clock(QDateTime(BenchToday, QTime(10, 30)));
  if (const QByteArray grab = qgetenv("MARLEVIO_PLANNER_GRAB"); !grab.isEmpty())
    return GrabWeeks(QString::fromLocal8Bit(grab));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
