// Two figures of the reminder on a 50,000-appointment file:
// - idle cost: the real one-second poll for a while (default 60 s) on a file that does
//   not change, CPU seconds of the process scaled to one hour;
// - alarm latency: from the reminder minute to the alarm shown. The ticks come where the
//   real poll's ticks came in the idle run (their place in the second); each sample adds
//   the measured time of the tick that shows the alarm.
// Usage: bench_reminder_idle [seconds]
#include "DataGenerator.h"
#include "FuncUnit.h"
#include "Services.h"
#include "TermWatchUnit.h"
#include "VarUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

double CpuSeconds()
{
  rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class TStepClock final : public IClock {
public:
  QDateTime NowValue;
  QDateTime Now() override { return NowValue; }
};

// One sample per reminder minute: the watch starts a few seconds before it, the ticks
// come at the phases the real poll had, and while the clock runs another program writes
// (a new record at the end, so every write changes the file) at its own rhythm. A sample
// is the time from the minute to the tick that showed its alarm, plus that tick's own
// measured duration (the rebuild of the 50,000 records included).
void MeasureLatency(TStepClock& clock, const QDate& today, const std::vector<int>& phases, int changeEveryMs)
{
  std::vector<double> latencies;
  const int samples = 100;
  int rebuilt = 0;
  int ticks = 0;
  int written = 0;
  for (int i = 0; i < samples; ++i) {
    const QDateTime minute(today, QTime(10 + i / 60, i % 60));
    TTermData t;
    t.Termin_ID = QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0'));
    t.Termin_Date = today.toString("dd.MM.yyyy");
    t.Termin_Time = minute.time().toString("hh:mm");
    t.Period = 15;
    t.Remind = true;
    t.Remind_Date = t.Termin_Date;
    t.Remind_Time = t.Termin_Time;
    CurrentTerm = t;
    SaveTerm(t.Termin_ID);
    TTermWatch watch;
    QDateTime shownAt;
    double tickMs = 0;
    watch.OnAlarm = [&](const TTermData& shown) {
      if (shown.Termin_ID == t.Termin_ID)
        shownAt = clock.NowValue;
    };
    watch.OnListChanged = [&] { ++rebuilt; };
    clock.NowValue = minute.addMSecs(-3000 + phases[i % phases.size()]);
    watch.Tick(); // the rebuild after start
    QDateTime nextWrite = clock.NowValue.addMSecs(changeEveryMs);
    for (int k = 0; k < 10 && !shownAt.isValid(); ++k) {
      const QDateTime nextTick = clock.NowValue.addMSecs(1000);
      // The other program's writes up to this tick, each a record appended at the end.
      for (; changeEveryMs > 0 && nextWrite <= nextTick; nextWrite = nextWrite.addMSecs(changeEveryMs)) {
        TTermData w = t;
        w.Termin_ID = QStringLiteral("8%1").arg(written++ % 100000, 5, 10, QLatin1Char('0'));
        w.Remind = false;
        CurrentTerm = w;
        SaveTerm(w.Termin_ID);
      }
      clock.NowValue = nextTick;
      QElapsedTimer timer;
      timer.start();
      watch.Tick();
      tickMs = timer.nsecsElapsed() / 1e6;
      ++ticks;
    }
    latencies.push_back(shownAt.isValid() ? minute.msecsTo(shownAt) + tickMs : 1e9);
    // The written records go again, with the measured one, in one rewrite.
    RewriteTerms([](TTermData& r) { return !r.Termin_ID.startsWith(QLatin1Char('8')) && !r.Termin_ID.startsWith(QLatin1Char('9')); });
  }
  std::sort(latencies.begin(), latencies.end());
  const QString label = changeEveryMs == 0 ? QStringLiteral("quiet file") : QStringLiteral("file changed every %1 ms").arg(changeEveryMs);
  std::printf("  %-28s over %d alarms: median %.0f ms, max %.0f ms (%d of %d ticks rebuilt the lists)\n",
              qPrintable(label), samples, latencies[samples / 2], latencies.back(), rebuilt - samples, ticks);
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  const QDate today = QDate::currentDate();
  GenerateDataFolder(folder, TDataSetSize{}, today);
  SetDataFolder(folder);

  // --- idle cost ---
  // The poll is scheduled as the program schedules it (re-armed for just after each full
  // second); where in the second each tick really came is kept as the phase of the
  // latency figure below.
  std::vector<int> phases;
  {
    TTermWatch watch;
    watch.MonitorActive = false; // the idle case: nothing due
    watch.Tick();
    int ticks = 0;
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer poll;
    poll.setSingleShot(true);
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      phases.push_back(QTime::currentTime().msec());
      watch.Tick();
      if (++ticks >= seconds)
        app.quit();
      else
        poll.start(MsecsToNextPoll(QTime::currentTime()));
    });
    poll.start(MsecsToNextPoll(QTime::currentTime()));
    app.exec();
    const double cpu = CpuSeconds() - cpuBefore;
    const double wallS = wall.elapsed() / 1000.0;
    std::printf("idle poll on 50000 appointments: %d ticks in %.1f s, %.4f CPU s, %.3f CPU s per hour\n",
                ticks, wallS, cpu, cpu * 3600.0 / wallS);
  }

  // --- alarm latency: a quiet file, and the file changed by another program every
  // 250 ms and every 2 s ---
  {
    TStepClock clock;
    TServices bundle = Services();
    bundle.Clock = &clock;
    TScopedServices scope(bundle);
    // The generated reminders of today would ring first; only the measured ones remind.
    RewriteTerms([](TTermData& r) {
      r.Remind = false;
      return true;
    });
    std::printf("alarm latency, from the reminder minute to the alarm window shown (target: max under 1100 ms):\n");
    for (const int changeEveryMs : {0, 250, 2000})
      MeasureLatency(clock, today, phases, changeEveryMs);
  }

  return 0;
}
