// The views that read the whole appointment file on every refresh: today's list and the
// marks of a month page, each next to one plain read of the file. Both should grow
// linearly with the file and stay close to the read. Painting is measured apart, on
// the filled widgets.
// The argument is the number of appointments.
#include "DataGenerator.h"
#include "RealServices.h"

#include "FuncUnit.h"
#include "MarlevioCalPage.h"
#include "MarlevioList.h"
#include "RecordFile.h"
#include "Services.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const QDate BenchToday(2016, 3, 14);

void UseDataSet(int terms)
{
  UseGeneratedDataFolder(TDataSetSize{terms, terms / 10, terms / 25}, BenchToday);
}

void ReadTermFileOnce(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(TRecordFile(TermFileName, {0, TTermData::Size}).ReadWhole());
  state.SetComplexityN(state.range(0));
}

void FillTodayTermsBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  TMarlevioList list;
  for (auto _ : state)
    FillTodayTerms(list);
  state.counters["items"] = list.count();
  state.SetComplexityN(state.range(0));
}

void MarkCalendarPageBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  TMarlevioCalPage page;
  for (auto _ : state)
    MarkCalendarPage(page);
  state.SetComplexityN(state.range(0));
}

// What the appointments tab does after a change: three pages marked, today's list filled.
void RefreshThreePagesAndTodaysList(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  TMarlevioCalPage pages[3];
  pages[0].SetMonth(2);
  pages[2].SetMonth(4);
  TMarlevioList list;
  for (auto _ : state) {
    for (TMarlevioCalPage& page : pages)
      MarkCalendarPage(page);
    FillTodayTerms(list);
  }
  state.SetComplexityN(state.range(0));
}

// "1 Monat vor" on the appointments tab: the three pages move on by a month, each is
// rebuilt, marked from the file and painted.
void MonthPageTurn(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  TMarlevioCalPage pages[3];
  QImage image(pages[0].size(), QImage::Format_RGB32);
  QDate first(BenchToday.year(), BenchToday.month(), 1);
  for (auto _ : state) {
    first = first.addMonths(1);
    if (first > BenchToday.addYears(1))
      first = BenchToday.addYears(-2);
    for (int i = 0; i < 3; ++i) {
      const QDate m = first.addMonths(i);
      pages[i].SetMonth(m.month());
      pages[i].SetYear(m.year());
      MarkCalendarPage(pages[i]);
      pages[i].render(&image);
    }
  }
  state.SetComplexityN(state.range(0));
}

// The one-second repaint of a full today's list (no file access).
void PaintTodaysList(benchmark::State& state)
{
  UseDataSet(50000);
  TMarlevioList list;
  FillTodayTerms(list);
  list.resize(220, 900);
  QImage image(list.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&image);
    for (int i = 0; i < list.count(); ++i)
      list.PaintRow(p, QRect(0, i * TMarlevioList::RowHeight, 220, TMarlevioList::RowHeight), i,
                    list.item(i)->text(), i == 0);
  }
  state.counters["rows"] = list.count();
}

// A month change: the cells rebuilt (31 holiday look-ups) and the page painted.
void RebuildAndPaintMonthPage(benchmark::State& state)
{
  TMarlevioCalPage page;
  QImage image(page.size(), QImage::Format_RGB32);
  int month = 1;
  for (auto _ : state) {
    page.SetMonth(month = month % 12 + 1);
    page.render(&image);
  }
}

#define CALENDAR_SIZES ->Arg(1000)->Arg(10000)->Arg(25000)->Arg(50000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)

BENCHMARK(ReadTermFileOnce) CALENDAR_SIZES;
BENCHMARK(FillTodayTermsBench) CALENDAR_SIZES;
BENCHMARK(MarkCalendarPageBench) CALENDAR_SIZES;
BENCHMARK(RefreshThreePagesAndTodaysList) CALENDAR_SIZES;
BENCHMARK(MonthPageTurn) CALENDAR_SIZES;
BENCHMARK(PaintTodaysList)->Unit(benchmark::kMicrosecond);
BENCHMARK(RebuildAndPaintMonthPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  InstallRealServices();
  // The generator puts a few dozen appointments on its `today`; the views must see that day.
  TStillClock clock(QDateTime(BenchToday, QTime(12, 0)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
