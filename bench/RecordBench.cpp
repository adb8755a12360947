// The record routines that scan a whole file, each next to the cost of reading that file
// once. Every routine reads the file exactly once and then works in memory, so each should
// grow linearly with the file and stay within a small factor of the plain read.
// The argument is the number of appointments (contacts: a tenth of it).
#include "DataGenerator.h"

#include "DataFolderLock.h"
#include "FuncUnit.h"
#include "RecordFile.h"
#include "VarUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

const QDate Today(2016, 3, 14);

// One generated folder per size, kept for the whole run.
void UseDataSet(int terms)
{
  static QTemporaryDir root;
  static std::map<int, QString> folders;
  auto it = folders.find(terms);
  if (it == folders.end()) {
    const QString folder = root.path() + QStringLiteral("/n%1").arg(terms);
    GenerateDataFolder(folder, TDataSetSize{terms, terms / 10, terms / 25}, Today);
    it = folders.emplace(terms, folder).first;
  }
  SetDataFolder(it->second);
}

// Reading the file once, the way every routine reads it (under the lock, in chunks),
// doing nothing with the records.
qsizetype CountRecords(const TRecordFile& file)
{
  qsizetype n = 0;
  file.Scan([&](const char*, qsizetype) { return ++n > 0; });
  return n;
}

void ReadTermFileOnce(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRecords(TRecordFile(TermFileName, {0, TTermData::Size})));
  state.SetComplexityN(state.range(0));
}

void ReadContactFileOnce(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRecords(TRecordFile(ContactFileName, {PasswordHeaderSize, TContactData::Size})));
  state.SetComplexityN(state.range(0) / 10);
}

void NewTermIDBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(NewTermID());
  state.SetComplexityN(state.range(0));
}

void NewContactIDBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(NewContactID());
  state.SetComplexityN(state.range(0) / 10);
}

void TodayTermItemsBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(TodayTermItems(Today));
  state.SetComplexityN(state.range(0));
}

void CheckTermConflictBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(CheckTermConflict(QString(), QStringLiteral("14.03.2016"), QStringLiteral("03:00"), 30));
  state.SetComplexityN(state.range(0));
}

void CountExpiredTermsBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  const QDateTime now(Today, QTime(12, 0));
  for (auto _ : state)
    benchmark::DoNotOptimize(CountExpiredTerms(now));
  state.SetComplexityN(state.range(0));
}

// One appointment changed through the edit dialog's locked replace: the whole file is
// rewritten atomically, its unchanged bytes copied as they are.
void ReplaceTermBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  QStringList ids;
  GetTermIDs(&ids);
  const QString id = ids.value(ids.size() / 2);
  CurrentTerm = TTermData();
  LoadTerm(id);
  const TTermData record = CurrentTerm;
  for (auto _ : state)
    benchmark::DoNotOptimize(ReplaceTerm(id, record));
  state.SetComplexityN(state.range(0));
}

// Saves of one record, each timed alone: what the user waits for after "Speichern" is one
// save, and a flush to the disk costs more at some moments than at others, so the median
// and the slowest save are reported beside the mean.
template <class TSave>
void TimeEachSave(benchmark::State& state, TSave&& save, const std::function<void()>& untimed = {})
{
  std::vector<double> ms;
  for (auto _ : state) {
    if (untimed)
      untimed();
    const auto start = std::chrono::steady_clock::now();
    save();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1000);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["slowest_ms"] = ms.back();
}

// An edited appointment in the middle of the file, written over in place.
void SaveTermInPlaceBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  QStringList ids;
  GetTermIDs(&ids);
  const QString id = ids.value(ids.size() / 2);
  LoadTerm(id);
  int n = 0;
  TimeEachSave(state, [&] {
    CurrentTerm.Description = QStringLiteral("Geändert %1").arg(++n);
    SaveTerm(id);
  });
}

// An edited contact in the middle of the file.
void SaveContactInPlaceBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  const QList<QStringList> rows = ContactListRows(QString());
  const QString id = rows.value(rows.size() / 2).value(0);
  LoadContact(id);
  int n = 0;
  TimeEachSave(state, [&] {
    CurrentContact.Description = QStringLiteral("Geändert %1").arg(++n);
    SaveContact(id);
  });
}

// The reminder's acknowledgement of an alarm: the Remind flag of one appointment in the
// middle of the file cleared (set again before each, untimed).
void AcknowledgeTermBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  QStringList ids;
  GetTermIDs(&ids);
  const QString id = ids.value(ids.size() / 2 + 1);
  LoadTerm(id);
  TimeEachSave(state, [&] { ClearTermRemind(id); },
               [&] {
                 CurrentTerm.Remind = true;
                 SaveTerm(id);
               });
}

// A new task appended to the task file (one record written behind the last).
void SaveTaskAppendBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  int n = 0;
  TimeEachSave(state, [&] {
    CurrentTask = TTaskData();
    CurrentTask.TaskID = QStringLiteral("9%1").arg(++n, 5, 10, QLatin1Char('0'));
    CurrentTask.Description = QStringLiteral("Neue Aufgabe");
    SaveTask(CurrentTask.TaskID);
  });
}

// An edited entry of a contact log of 100 entries.
void SaveMeetInPlaceBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  const QString contact = QStringLiteral("000001");
  for (int i = 0; i < 100; ++i) {
    TMeetData m;
    m.Date = QStringLiteral("%1.03.2016").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    m.Time = QStringLiteral("%1:00").arg(i / 28 + 8, 2, 10, QLatin1Char('0'));
    m.Note = QStringLiteral("Eintrag");
    AddMeet(contact, m);
  }
  CurrentMeet = TMeetData();
  CurrentMeet.Date = QStringLiteral("14.03.2016");
  CurrentMeet.Time = QStringLiteral("08:00");
  LoadMeet(contact);
  int n = 0;
  TimeEachSave(state, [&] {
    CurrentMeet.Note = QStringLiteral("Geändert %1").arg(++n);
    SaveMeet(contact);
  });
}

// The lock alone, which every record operation takes first: a fresh one (the folder
// reached, its lock file locked, the linked data files looked at, nothing left to finish),
// and one nested inside it for another file of the folder (a photo store inside a contact
// delete), which shares the first.
void FreshLockBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  for (auto _ : state) {
    const TDataFolderLock lock(TermFileName);
    benchmark::DoNotOptimize(lock.ReadOnly());
  }
}

void NestedLockBench(benchmark::State& state)
{
  UseDataSet(int(state.range(0)));
  const TDataFolderLock outer(TermFileName);
  for (auto _ : state) {
    const TDataFolderLock lock(PhotoFileName);
    benchmark::DoNotOptimize(lock.ReadOnly());
  }
}

#define MARLEVIO_LOCKS ->Arg(12500)->Unit(benchmark::kMicrosecond)

#define MARLEVIO_SAVES ->Arg(50000)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond)

#define MARLEVIO_SIZES ->Arg(12500)->Arg(25000)->Arg(50000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)

BENCHMARK(ReadTermFileOnce) MARLEVIO_SIZES;
BENCHMARK(NewTermIDBench) MARLEVIO_SIZES;
BENCHMARK(TodayTermItemsBench) MARLEVIO_SIZES;
BENCHMARK(CheckTermConflictBench) MARLEVIO_SIZES;
BENCHMARK(CountExpiredTermsBench) MARLEVIO_SIZES;
BENCHMARK(ReplaceTermBench) MARLEVIO_SIZES;
BENCHMARK(ReadContactFileOnce) MARLEVIO_SIZES;
BENCHMARK(NewContactIDBench) MARLEVIO_SIZES;
BENCHMARK(SaveTermInPlaceBench) MARLEVIO_SAVES;
BENCHMARK(SaveContactInPlaceBench) MARLEVIO_SAVES;
BENCHMARK(AcknowledgeTermBench) MARLEVIO_SAVES;
BENCHMARK(SaveTaskAppendBench) MARLEVIO_SAVES;
BENCHMARK(SaveMeetInPlaceBench) MARLEVIO_SAVES;
BENCHMARK(FreshLockBench) MARLEVIO_LOCKS;
BENCHMARK(NestedLockBench) MARLEVIO_LOCKS;

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
