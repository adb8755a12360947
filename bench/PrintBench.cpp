// The print preview on a large data set: a month's appointment list of 50,000
// appointments from FormShow to page 1 shown, the week plan of the fullest week, the
// contact sheet of each contact (its photo read from a store of 5,000 photos), and ten
// pages written to a PDF file. Targets: list <= 300 ms, sheet <= 100 ms (median and
// slowest), PDF <= 1 s.
#include "DataGenerator.h"
#include "RealServices.h"

#include "FuncUnit.h"
#include "PrintContactLayouts.h"
#include "PrintJob.h"
#include "PrintPages.h"
#include "PrintTermLayouts.h"
#include "PrintUnit.h"
#include "Services.h"
#include "VarUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const QDate BenchToday(2016, 3, 14);

// The page-limit notice answers itself: a benchmark cannot click it away.
class TQuietMessages final : public IMessages {
public:
  int MessageBox(const QString&, const QString&, int) override { return ID::OK; }
  int MessageDlg(const QString&, TMsgDlgType, int) override { return ID::OK; }
  void Beep() override {}
};

void UseFullDataSet()
{
  TDataSetSize size{50000, 5000, 2000};
  size.Photos = true;
  UseGeneratedDataFolder(size, BenchToday);
}

void ShowPreview(TFormPrint& form)
{
  form.FormShow();
  benchmark::DoNotOptimize(form.ShownPage().constBits());
}

// From FormShow (all pages built) to page 1 shown, for the month of BenchToday.
void PeriodListOfAMonth(benchmark::State& state)
{
  UseFullDataSet();
  PrintTermsFrom = QDateTime(QDate(2016, 3, 1), QTime(0, 0));
  PrintTermsTo = QDateTime(QDate(2016, 3, 31), QTime(23, 59));
  int pages = 0;
  for (auto _ : state) {
    TFormPrint form;
    form.PrintIndex = 3;
    ShowPreview(form);
    pages = form.PagesCount();
  }
  state.counters["pages"] = pages;
}

QDate FullestWeek()
{
  QHash<qint64, int> perWeek;
  for (const TTermData& t : ReadTerms()) {
    QDate d;
    if (TryStrToDate(t.Termin_Date, d))
      ++perWeek[d.addDays(1 - d.dayOfWeek()).toJulianDay()];
  }
  qint64 best = 0;
  int most = -1;
  for (auto it = perWeek.cbegin(); it != perWeek.cend(); ++it)
    if (it.value() > most)
      most = it.value(), best = it.key();
  return QDate::fromJulianDay(best);
}

void WeekPlanOfTheFullestWeek(benchmark::State& state)
{
  UseFullDataSet();
  const QDate monday = FullestWeek();
  for (auto _ : state) {
    TFormPrint form;
    form.PrintIndex = 2;
    form.PrintWeekDay = monday;
    ShowPreview(form);
  }
}

// Every step-th contact and the last one, whose photo is the last entry of the store:
// the sheet built and page 1 shown. Reports the median and the slowest.
void ContactSheets(benchmark::State& state)
{
  UseFullDataSet();
  const QList<TContactData> contacts = ReadContacts();
  const int step = int(state.range(0));
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (int i = int(contacts.size()) - 1; i >= 0; i -= step) {
      CurrentContact = contacts[i];
      QElapsedTimer timer;
      timer.start();
      TFormPrint form;
      form.PrintIndex = 4;
      ShowPreview(form);
      ms.push_back(timer.nsecsElapsed() / 1e6);
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["sheets"] = double(ms.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["slowest_ms"] = ms.back();
}

void TenPagesToPdf(benchmark::State& state)
{
  UseFullDataSet();
  TPrintPages pages;
  pages.AddPrintPage();
  PrintTermList(pages, QDateTime(QDate(2016, 1, 1), QTime(0, 0)), QDateTime(QDate(2016, 12, 31), QTime(23, 59)), {});
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/zehn.pdf");
  for (auto _ : state)
    if (!WritePdfPages(file, PrintJobTitle(3), pages.PageList()))
      state.SkipWithError("PDF not written");
  state.counters["pages"] = pages.PagesCount();
}

} // namespace

BENCHMARK(PeriodListOfAMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(WeekPlanOfTheFullestWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(ContactSheets)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TenPagesToPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  InstallRealServices();
  TQuietMessages quiet;
  TServices services = Services();
  services.Messages = &quiet;
  TScopedServices scope(services);
  TStillClock clock(QDateTime(BenchToday, QTime(12, 0)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
