// The tasks tab, the contact log, the groups file and the pin board: the task list filled
// with 2,000 tasks, the search as you type over them, a contact log of 1,000 entries
// listed, the groups file of 5,000 members read and written, 25 note cards rebuilt.
#include "DataGenerator.h"

#include "FuncUnit.h"
#include "GroupRules.h"
#include "MarlevioMeetList.h"
#include "MarlevioPinBoard.h"
#include "MarlevioTaskLW.h"
#include "RecordTypes.h"
#include "TaskRules.h"
#include "VarUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const QDate BenchToday(2016, 3, 14);

void UseTasksData()
{
  UseGeneratedDataFolder(TDataSetSize{1000, 100, 2000}, BenchToday);
}

void TaskListFill(benchmark::State& state)
{
  UseTasksData();
  TMarlevioTaskLW list;
  list.resize(900, 600);
  for (auto _ : state)
    list.SetRows(TaskListRows(QString(), false));
  state.counters["rows"] = list.RowCount();
}

void TaskSearchKey(benchmark::State& state)
{
  UseTasksData();
  TMarlevioTaskLW list;
  list.resize(900, 600);
  list.SetRows(TaskListRows(QString(), false));
  const QStringList typed{"a", "au", "auf", "aufg", "aufga"};
  int key = 0;
  list.show();
  // What the tasks tab does at every key.
  for (auto _ : state) {
    list.SelectRows(TaskSearchHits(list.Descriptions(), typed[key++ % typed.size()]));
    QApplication::processEvents(); // the new selection painted
  }
  state.counters["hits"] = list.SelectedRows().size();
}

void MeetListFill(benchmark::State& state)
{
  UseTasksData();
  const QString id = QStringLiteral("000777");
  QFile::remove(DataDir + id + ".met");
  QByteArray file;
  for (int i = 0; i < 1000; ++i) {
    TMeetData m;
    m.Date = QDate(2010, 1, 1).addDays(i).toString(QStringLiteral("dd.MM.yyyy"));
    m.Time = QStringLiteral("10:00");
    m.Typ = QStringLiteral("telefonisch");
    m.Way = i % 2 ? QStringLiteral("Eingang") : QStringLiteral("Ausgang");
    m.User = QStringLiteral("Benutzer");
    m.Note = QStringLiteral("Rückruf wegen Angebot %1").arg(i);
    file += EncodeRecord(m);
  }
  QFile f(DataDir + id + ".met");
  f.open(QIODevice::WriteOnly);
  f.write(file);
  f.close();
  TMarlevioMeetList list;
  for (auto _ : state)
    list.SetRows(MeetListRows(id));
  state.counters["rows"] = list.RowCount();
}

TGroupList FiveThousandMembers()
{
  TGroupList groups;
  for (int g = 0; g < 50; ++g) {
    TGroupNode group{QStringLiteral("%1#Gruppe %2").arg(g % 21).arg(g), {}};
    for (int m = 0; m < 100; ++m)
      group.Members.append(QStringLiteral("%1#Anna Müller-Lüdenscheidt %2#24103 Kiel#anna%2@example.org")
                               .arg(g * 100 + m + 1, 6, 10, QLatin1Char('0'))
                               .arg(m));
    groups.append(group);
  }
  return groups;
}

void GroupsFileWrite(benchmark::State& state)
{
  UseTasksData();
  const TGroupList groups = FiveThousandMembers();
  for (auto _ : state)
    SaveGroupsFile(GroupsFileName, groups);
}

void GroupsFileRead(benchmark::State& state)
{
  UseTasksData();
  SaveGroupsFile(GroupsFileName, FiveThousandMembers());
  for (auto _ : state)
    benchmark::DoNotOptimize(LoadGroupsFile(GroupsFileName));
}

QStringList PinCardLines(const QString& words, int shift)
{
  QStringList lines;
  for (int i = 0; i < 25; ++i)
    lines << QStringLiteral("%1#%2#%3#Notiz %4: %5")
                 .arg((i + shift) % 4 + 1)
                 .arg(10 + ((i + shift) % 2) * 145)
                 .arg(10 + i * 40 + shift)
                 .arg(i)
                 .arg(words);
  return lines;
}

// The board set again with its own lines (a save, a click that rewrote nothing).
void PinCardsRebuild(benchmark::State& state)
{
  const QStringList lines =
      PinCardLines(QStringLiteral("bitte an den Termin am Donnerstag denken und Unterlagen mitbringen"), 0);
  TMarlevioPinBoard board;
  board.resize(300, 600);
  board.show();
  for (auto _ : state) {
    board.SetPinItems(lines);
    QApplication::processEvents(); // the old cards are freed, the new ones painted
  }
  state.counters["cards"] = board.CardCount();
}

// Every card with another text, pin and place at each rebuild: all 25 laid out and painted.
void PinCardsRebuildChanged(benchmark::State& state)
{
  const QStringList sets[2] = {
      PinCardLines(QStringLiteral("bitte an den Termin am Donnerstag denken und Unterlagen mitbringen"), 0),
      PinCardLines(QStringLiteral("Angebot für die Praxis Lüders nachfassen, Rückruf erbeten"), 1)};
  TMarlevioPinBoard board;
  board.resize(300, 600);
  board.show();
  int n = 0;
  for (auto _ : state) {
    board.SetPinItems(sets[n++ % 2]);
    QApplication::processEvents();
  }
  state.counters["cards"] = board.CardCount();
}

BENCHMARK(TaskListFill)->Unit(benchmark::kMillisecond);
BENCHMARK(TaskSearchKey)->Unit(benchmark::kMillisecond);
BENCHMARK(MeetListFill)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupsFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupsFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(PinCardsRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(PinCardsRebuildChanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  TStillClock clock(QDateTime(BenchToday, QTime(12, 0)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
