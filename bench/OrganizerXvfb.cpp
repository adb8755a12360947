// The organizer's main window as a user meets it, timed under Xvfb (run it through
// tests/support/OwnXvfb.sh; it needs a real X display for the input events). This process
// is the outside client: a second X client on its own connection (bench/XOutside.h) that
// starts the program, clicks "1 Woche vor" through XTest and sees the planner's pixels
// change as the X server holds them. Its own share is measured first on a window that
// repaints the moment the click reaches it. Figures:
//   - the start from outside: from the program's process start to its window's first
//     pixels and to the window standing still with its views filled; the program's own
//     copy (below) also reports its steps and the first and the filled update;
//   - the week switch: from the click to the first new pixels of the planner and to its
//     last new picture; the bench's copy adds the arrival of the press, the end of the
//     main window's update that painted the new week and the main thread's CPU time;
//   - the resident memory at switch 10 and at the last switch (the bench's copy).
// The data folder is generated first (DataGenerator: appointments over three years
// around today, contacts), with a settings file; the program is then the bench's copy of
// the organizer's start (this program again, with --run), or with --real the organizer
// itself as a user starts it (the bench's copy then only tells where to click and read).
//
// bench_organizer_xvfb [--real PROGRAM] [--wm] [--bus] [--calendar] [appointments (50000)] [contacts (5000)] [switches (100)]
// --wm: under openbox; --bus: with a session bus of its own (else none); --calendar: the
// appointments spread as a calendar in daily use (series, all-day entries; DataGenerator.h).
// MARLEVIO_BENCH_TRACE=1 also lists what one switch repainted (widgets, areas), =start the
// start's events that took time;
// MARLEVIO_BENCH_XGETIMAGE=1 polls the pixels with plain XGetImage back to back instead of
// reading them at each drawing the X server reports.
#include "DataGenerator.h"

#include "FuncUnit.h"
#include "Guard.h"
#include "HelpViewer.h"
#include "KVT_Utils.h"
#include "MarlevioUnit.h"
#include "PrintHelpUnit.h"
#include "ProgressUnit.h"
#include "RealServices.h"
#include "SingleInstance.h"
#include "VarUnit.h"
#include "VistaToolButton16.h"
#include "WeekPlanner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QMetaEnum>
#include <QWindow>

#include <QTimer>

#include "XOutside.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

qint64 NowNs(clockid_t clock = CLOCK_MONOTONIC)
{
  timespec ts{};
  ::clock_gettime(clock, &ts);
  return qint64(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Milliseconds since this process started (the kernel's start time, in clock ticks
// since boot, against the boot clock).
double MsSinceProcessStart()
{
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
  const double startNs = startTicks * 1e9 / double(::sysconf(_SC_CLK_TCK));
  return (double(NowNs(CLOCK_BOOTTIME)) - startNs) / 1e6;
}

double ResidentMB()
{
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.value(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Watches the paints: the end of an update of the main window (the backing store has
// been flushed to the X server then) after the planner painted a given week.
class TTimedApp : public QApplication {
public:
  using QApplication::QApplication;

  QWidget* Main = nullptr;
  TWeekPlanner* Planner = nullptr;
  QWidget* Button = nullptr; // "1 Woche vor": a press on it starts a switch
  QDate Awaited;           // the week whose paint is waited for
  bool PlannerPainted = false;
  bool Flushed = false;    // the main window's update after that paint has ended
  bool AnyFlush = false;
  // Each switch the outside client clicked: the press's arrival, the end of the update
  // that painted the new week (MonotonicNs) and the main thread's CPU time between.
  struct TSwitch {
    qint64 PressNs = 0;
    qint64 EndNs = 0;
    double CpuMs = 0;
  };
  std::vector<TSwitch> Switches;
  qint64 PressCpuNs = 0;
  std::function<void()> SwitchDone;
  // Milliseconds after process start of the first update of the main window and of the
  // first one after the views were filled, taken when that update has ended (a step
  // queued behind it does not count).
  std::function<bool()> ViewsFilled;
  double FirstFlushMs = -1;
  double FilledFlushMs = -1;

  // What the paints of one switch covered, by widget class (MARLEVIO_BENCH_TRACE).
  int TraceSwitch = 0;
  // The start's events that took time, and every expose and update of the main window
  // (MARLEVIO_BENCH_TRACE=start), until the first switch.
  bool StartTrace = false;
  bool Tracing = false;
  struct TPainted {
    int Paints = 0;
    qint64 Pixels = 0;
    qint64 Rects = 0; // of the painted regions: each becomes a request of its own to the X server
  };
  std::map<std::string, TPainted> Painted;

  bool notify(QObject* receiver, QEvent* event) override
  {
    const QEvent::Type type = event->type();
    // Two clicks close together reach the button as a press and a double click.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && Button && receiver == Button &&
        Planner && !Awaited.isValid()) {
      Switches.push_back({MonotonicNs(), 0, 0});
      PressCpuNs = NowNs(CLOCK_THREAD_CPUTIME_ID);
      Awaited = Planner->PlanDate().addDays(7);
      PlannerPainted = false;
      Flushed = false;
      Tracing = TraceSwitch == int(Switches.size());
      StartTrace = false;
    }
    if (Tracing && type == QEvent::Paint) {
      TPainted& p = Painted[receiver->metaObject()->className() + std::string(" ") +
                            receiver->objectName().toStdString()];
      ++p.Paints;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        p.Pixels += qint64(r.width()) * r.height();
      p.Rects += static_cast<QPaintEvent*>(event)->region().rectCount();
    }
    if (Tracing && type == QEvent::UpdateRequest && receiver != Main && receiver != Main->windowHandle())
      ++Painted[std::string("update of another window: ") + receiver->metaObject()->className()].Paints;
    const qint64 before = StartTrace ? MonotonicNs() : 0;
    const bool result = QApplication::notify(receiver, event);
    if (StartTrace) {
      const double took = double(MonotonicNs() - before) / 1e6;
      if (took > 2 || type == QEvent::Expose || (type == QEvent::UpdateRequest && receiver == Main))
        std::printf("  %7.1f ms: %5.1f ms %s to %s %s (in %s %s)\n", MsSinceProcessStart() - took, took,
                    QEvent::staticMetaObject.enumerator(QEvent::staticMetaObject.indexOfEnumerator("Type"))
                        .valueToKey(type),
                    receiver->metaObject()->className(), qPrintable(receiver->objectName()),
                    receiver->parent() ? receiver->parent()->metaObject()->className() : "-",
                    receiver->parent() ? qPrintable(receiver->parent()->objectName()) : "");
    }
    if (type == QEvent::Paint && Planner && Awaited.isValid()) {
      auto* w = qobject_cast<QWidget*>(receiver);
      if (w && (w == Planner || Planner->isAncestorOf(w)) && Planner->PlanDate() == Awaited)
        PlannerPainted = true;
    }
    // An update before the window's first expose puts nothing on the screen.
    const bool exposed = Main && Main->windowHandle() && Main->windowHandle()->isExposed();
    if (exposed && type == QEvent::Expose && receiver == Main->windowHandle() && FirstFlushMs < 0)
      FirstFlushMs = MsSinceProcessStart();
    if (type == QEvent::UpdateRequest && exposed && (receiver == Main || receiver == Main->windowHandle())) {
      AnyFlush = true;
      if (FirstFlushMs < 0)
        FirstFlushMs = MsSinceProcessStart();
      if (FilledFlushMs < 0 && ViewsFilled && ViewsFilled())
        FilledFlushMs = MsSinceProcessStart();
      if (PlannerPainted && Awaited.isValid() && !Switches.empty()) {
        Flushed = true;
        Switches.back().EndNs = MonotonicNs();
        Switches.back().CpuMs = double(NowNs(CLOCK_THREAD_CPUTIME_ID) - PressCpuNs) / 1e6;
        Awaited = QDate();
        if (SwitchDone)
          SwitchDone();
      }
    }
    return result;
  }
};

int RunOrganizer(int switches)
{
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  const double atMain = MsSinceProcessStart();
  int argc = 1;
  char name[] = "bench_organizer_xvfb";
  char* argv[] = {name, nullptr};
  // The program's own start (organizer/main.cpp), step by step with the times between.
  TTimedApp app(argc, argv);
  app.StartTrace = qgetenv("MARLEVIO_BENCH_TRACE") == "start";
  InstallRealServices();
  SetHelpPrintRoute(PrintHelpPage);
  InstallGermanQtTranslation();
  QApplication::setApplicationName(QString::fromUtf8(ApplicationTitleText));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.marlevio.organizer"));
  TSingleInstance instance(QStringLiteral("Marlevio"));
  if (!TakeInstanceGuard(instance))
    return 1;

  const double atApp = MsSinceProcessStart();
  TFormMarlevio form(nullptr, TFormMarlevio::TTabBuild::AfterFirstPaint);
  FormMarlevio = &form;
  const double atForm = MsSinceProcessStart();
  Guard([&] { form.FormCreate(); });
  const double atCreate = MsSinceProcessStart();
  if (form.StartFailed())
    return 1;
  TFormProgress progress;
  FormProgress = &progress;
  app.Main = &form;
  app.Planner = form.TermWeekPlan;
  app.ViewsFilled = [&form] { return form.TermViewsFilled(); };
  // As TFormMarlevio::Start: the password step before the window is shown.
  bool allowed = false;
  Guard([&] { allowed = form.FormShow(); });
  if (!allowed)
    return 1;
  const double atShow = MsSinceProcessStart();
  form.show();
  form.activateWindow();

  // From here the program runs its own event loop, as it does when a user starts it; a
  // timer looks at how far the start has come.
  double tabsBuilt = -1;
  double contactsFilled = -1;
  double doneMs = -1;
  const QByteArray layoutFile = qgetenv("MARLEVIO_BENCH_LAYOUT");
  QTimer progressCheck;
  progressCheck.setInterval(5);
  QObject::connect(&progressCheck, &QTimer::timeout, &app, [&] {
    // The tabs not shown first and the contact list follow the filled window.
    if (tabsBuilt < 0 && form.TabsBuilt())
      tabsBuilt = MsSinceProcessStart();
    if (contactsFilled < 0 && form.TabsBuilt() && !form.ContactListPending())
      contactsFilled = MsSinceProcessStart();
    const bool done = app.FirstFlushMs >= 0 && app.FilledFlushMs >= 0 && tabsBuilt >= 0 && contactsFilled >= 0;
    if (!done && MsSinceProcessStart() < 20000)
      return;
    // Let the window settle, then tell the outside client where to click and what to read.
    if (doneMs < 0)
      doneMs = MsSinceProcessStart();
    if (MsSinceProcessStart() < doneMs + 200)
      return;
    progressCheck.stop();
    std::printf("start steps (ms after process start): main %.0f, application %.0f, window built %.0f, "
                "FormCreate %.0f, FormShow %.0f\n",
                atMain, atApp, atForm, atCreate, atShow);
    std::printf("first window on screen: %.0f ms after process start\n", app.FirstFlushMs);
    std::printf("main window filled:     %.0f ms after process start\n", app.FilledFlushMs);
    std::printf("other tabs built:       %.0f ms after process start (contact list %.0f ms)\n", tabsBuilt,
                contactsFilled);
    std::printf("boxes this week:        %d\n", form.TermWeekPlan->GetTermineCount());
    if (!layoutFile.isEmpty()) {
      // In the window's coordinates, written in one step: the client never reads half a file.
      const QPoint click = form.btnWeekNext->mapTo(&form, form.btnWeekNext->rect().center());
      const QPoint planner = form.TermWeekPlan->mapTo(&form, QPoint(0, 0));
      const QByteArray layout = QStringLiteral("window %1 %2\nclick %3 %4\nplanner %5 %6 %7 %8\n")
                                    .arg(form.width())
                                    .arg(form.height())
                                    .arg(click.x())
                                    .arg(click.y())
                                    .arg(planner.x())
                                    .arg(planner.y())
                                    .arg(form.TermWeekPlan->width())
                                    .arg(form.TermWeekPlan->height())
                                    .toLatin1();
      QFile out(QString::fromLocal8Bit(layoutFile) + QStringLiteral(".part"));
      if (!out.open(QIODevice::WriteOnly) || out.write(layout) != layout.size() || (out.close(), false) ||
          !QFile::rename(out.fileName(), QString::fromLocal8Bit(layoutFile)))
        std::printf("the layout file cannot be written\n");
    }
    if (switches <= 0)
      QCoreApplication::exit(0);
  });
  progressCheck.start();

  // The switches are clicked by the outside client.
  const bool trace = qEnvironmentVariableIntValue("MARLEVIO_BENCH_TRACE") != 0;
  app.Button = form.btnWeekNext;
  double rssAt10 = 0;
  app.TraceSwitch = trace ? 5 : 0;
  app.SwitchDone = [&] {
    const int done = int(app.Switches.size());
    if (done == 10)
      rssAt10 = ResidentMB();
    if (trace && done == 5) {
      app.Tracing = false;
      std::printf("switch 5 painted:\n");
      for (const auto& [what, p] : app.Painted)
        std::printf("  %-60s %4d paints %9lld pixels %6lld rectangles\n", what.c_str(), p.Paints,
                    static_cast<long long>(p.Pixels), static_cast<long long>(p.Rects));
    }
    if (done == switches)
      QTimer::singleShot(300, &app, [] { QCoreApplication::exit(0); });
  };
  // Ends a run whose clicks stopped coming (the outside client failed).
  QTimer::singleShot(std::max(60000, switches * 3000), &app, [] { QCoreApplication::exit(0); });
  // exit, not quit: quit closes the windows first, and the main window asks before it closes.
  app.exec();
  if (switches <= 0) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  if (int(app.Switches.size()) < switches)
    std::printf("the program saw %zu of %d switches (last: press %s, update %s)\n", app.Switches.size(), switches,
                app.Switches.empty() ? "-" : "yes", !app.Switches.empty() && app.Switches.back().EndNs ? "yes" : "no");
  // A picture of the window after the last switch, to compare what two builds paint.
  if (const QByteArray shot = qgetenv("MARLEVIO_BENCH_SHOT"); !shot.isEmpty())
    form.grab().save(QString::fromLocal8Bit(shot));
  for (std::size_t i = 0; i < app.Switches.size(); ++i)
    std::printf("@switch %zu %lld %lld %.3f\n", i + 1, static_cast<long long>(app.Switches[i].PressNs),
                static_cast<long long>(app.Switches[i].EndNs), app.Switches[i].CpuMs);
  std::printf("resident memory: %.1f MB at switch 10, %.1f MB at switch %zu\n", rssAt10, ResidentMB(),
              app.Switches.size());
  FormProgress = nullptr;
  std::fflush(stdout);
  // The window asks before it closes; the timing is done, so the process ends here.
  std::_Exit(0);
}

} // namespace

namespace {

// Where the program's child says its button and planner are, in its window.
struct TLayout {
  int WindowW = 0;
  int WindowH = 0;
  int ClickX = 0;
  int ClickY = 0;
  TXArea Planner;
};

bool ReadLayout(const QString& fileName, TLayout* layout)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray text = file.readAll();
  return std::sscanf(text.constData(), "window %d %d\nclick %d %d\nplanner %d %d %d %d", &layout->WindowW,
                     &layout->WindowH, &layout->ClickX, &layout->ClickY, &layout->Planner.X, &layout->Planner.Y,
                     &layout->Planner.W, &layout->Planner.H) == 8;
}

void SleepMsOrganizerXvfb(int ms)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The title strip's clock, top right, changes every second: the start is watched below it.
constexpr int ClockRowsOrganizerXvfb = 26;

struct TOutsideStart {
  XWindowId Id = 0;
  double FirstMs = -1; // the window's first pixels
  double StillMs = -1; // the last change before the window stood still for a second
  TXChange Changes;
  qint64 SpawnNs = 0;

  // The last new picture drawn into area (the planner filled).
  double LastInMs(const TXArea& area) const
  {
    double ms = -1;
    for (const TXChange::TPicture& p : Changes.Seen)
      if (p.Drawn.Intersects(area))
        ms = double(p.Ns - SpawnNs) / 1e6;
    return ms;
  }
};

TOutsideStart WatchStart(TXOutside& x, qint64 spawnNs, pid_t pid)
{
  TOutsideStart start;
  start.SpawnNs = spawnNs;
  const qint64 limit = spawnNs + 30'000'000'000LL;
  while (!(start.Id = x.FindWindowOfPid(pid, 300))) {
    if (MonotonicNs() > limit)
      return start;
    SleepMsOrganizerXvfb(1);
  }
  TXArea place;
  if (!x.Place(start.Id, &place) ||
      !x.Watch(start.Id, {0, ClockRowsOrganizerXvfb, place.W, place.H - ClockRowsOrganizerXvfb}))
    return start;
  const qint64 found = MonotonicNs();
  // A window found already painted has had its first pixels before it was found.
  const bool painted = !x.LastUniform();
  const TXChange c = x.WaitForChange(1000, 30000, painted ? found : -1);
  start.Changes = c;
  if (painted)
    start.Changes.Seen.insert(start.Changes.Seen.begin(), {found, {0, 0, place.W, place.H}});
  if (c.Changed()) {
    start.FirstMs = double(c.FirstNs - spawnNs) / 1e6;
    start.StillMs = double(c.LastNs - spawnNs) / 1e6;
  }
  return start;
}

void ReportOrganizerXvfb(const char* what, std::vector<double> all)
{
  if (all.empty())
    return;
  std::vector<double> first(all.begin(), all.begin() + std::min<std::size_t>(40, all.size()));
  std::sort(first.begin(), first.end());
  std::sort(all.begin(), all.end());
  std::printf("week switch, %s: first %zu median %.1f ms, slowest %.1f ms; all %zu median %.1f ms, slowest %.1f ms\n",
              what, first.size(), first[first.size() / 2], first.back(), all.size(), all[all.size() / 2],
              all.back());
}

// A helper the run needs beside the program (the window manager, the session bus),
// ended by its own process when the run ends.
struct THelperOrganizerXvfb {
  QProcess Process;
  ~THelperOrganizerXvfb()
  {
    if (Process.state() != QProcess::NotRunning) {
      Process.terminate();
      if (!Process.waitForFinished(3000))
        Process.kill();
      Process.waitForFinished(3000);
    }
  }
};

int Usage(const char* self)
{
  std::printf("%s [--real PROGRAM] [--wm] [--bus] [--calendar] [appointments (50000)] [contacts (5000)] [switches (100)]\n"
              "  --real PROGRAM  times PROGRAM (the organizer as a user starts it) instead of the bench's own\n"
              "                  copy of its start; the bench's copy only tells where to click and read\n"
              "  --wm            with openbox as the window manager\n"
              "  --bus           with a session bus of its own (else none)\n"
              "  --calendar      appointments as in a calendar in daily use: 80 %% single timed ones,\n"
              "                  8 %% weekly series, 12 %% all-day entries (else all single and timed)\n",
              self);
  return 2;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc > 1 && QByteArray(argv[1]) == "--run")
    return RunOrganizer(argc > 2 ? std::atoi(argv[2]) : 100);

  QString real;
  bool wm = false;
  bool bus = false;
  TTermMix mix = TTermMix::Timed;
  std::vector<int> numbers;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--real" && i + 1 < argc)
      real = QString::fromLocal8Bit(argv[++i]);
    else if (arg == "--wm")
      wm = true;
    else if (arg == "--bus")
      bus = true;
    else if (arg == "--calendar")
      mix = TTermMix::Calendar;
    else if (!arg.isEmpty() && arg.front() != '-')
      numbers.push_back(std::atoi(arg.constData()));
    else
      return Usage(argv[0]);
  }
  const int terms = numbers.size() > 0 ? numbers[0] : 50000;
  const int contacts = numbers.size() > 1 ? numbers[1] : 5000;
  const int switches = numbers.size() > 2 ? numbers[2] : 100;

  QCoreApplication app(argc, argv);
  QTemporaryDir home;
  const QString h = home.path();
  for (const char* dir : {"/Documents", "/.config", "/.local/share", "/.cache", "/run"})
    QDir().mkpath(h + QLatin1String(dir));
  // A desktop session's runtime folder is a tmpfs (/run/user/...): the lock files there are
  // flushed at every start, and on the disk each flush would wait for whatever else the
  // machine is writing.
  QTemporaryDir runtimeOnTmpfs(QStringLiteral("/dev/shm/marlevio-bench-XXXXXX"));
  const QString runtime = runtimeOnTmpfs.isValid() ? runtimeOnTmpfs.path() : h + "/run";
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", h);
  env.insert("XDG_DOCUMENTS_DIR", h + "/Documents");
  env.insert("XDG_CONFIG_HOME", h + "/.config");
  env.insert("XDG_DATA_HOME", h + "/.local/share");
  env.insert("XDG_CACHE_HOME", h + "/.cache");
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("TZ", "Europe/Berlin");
  env.remove("DBUS_SESSION_BUS_ADDRESS");

  {
    TDataSetSize size;
    size.Terms = terms;
    size.Contacts = contacts;
    size.Mix = mix;
    GenerateDataFolder(h + "/Documents/Marlevio/Daten/", size, QDate::currentDate());
    // The past-appointment check off, as a user who declined it once has it; the birthday
    // reminder off too: with thousands of contacts someone has a birthday today, and its
    // window would wait for the user in the middle of the timing. The no-printer notice
    // has been seen (the bench's own copy has a printer, the program may have none).
    QDir().mkpath(h + "/.config/Marlevio");
    QFile ini(h + "/.config/Marlevio/Marlevio.ini");
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("[TERMS]\r\nCheck=0\r\n[REMIND]\r\nBirthday=0\r\n[PRINTER]\r\nNoticeShown=1\r\n") < 0)
      return 2;
  }
  // The generated files on the disk before the program starts: else the program's first
  // flush waits for the journal to write the 40 MB just generated.
  ::sync();
  std::printf("%d appointments (%s), %d contacts; %s, %s, %s\n", terms,
              mix == TTermMix::Calendar ? "calendar mix: series, all-day entries" : "single timed ones", contacts,
              real.isEmpty() ? "the bench's copy of the program" : qPrintable(real),
              wm ? "openbox" : "no window manager", bus ? "a session bus" : "no session bus");
  std::fflush(stdout);

  THelperOrganizerXvfb busDaemon;
  if (bus) {
    busDaemon.Process.setProcessEnvironment(env);
    busDaemon.Process.start(QStringLiteral("dbus-daemon"),
                            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!busDaemon.Process.waitForReadyRead(10000)) {
      std::printf("the session bus did not start\n");
      return 2;
    }
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLocal8Bit(busDaemon.Process.readLine().trimmed()));
  }

  TXOutside x;
  if (!x.Open()) {
    std::printf("outside reader: %s\n", x.Error().c_str());
    return 2;
  }
  THelperOrganizerXvfb windowManager;
  if (wm) {
    windowManager.Process.setProcessEnvironment(env);
    windowManager.Process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    const qint64 limit = MonotonicNs() + 10'000'000'000LL;
    while (!x.WindowManagerRunning() && MonotonicNs() < limit)
      SleepMsOrganizerXvfb(20);
    if (!x.WindowManagerRunning()) {
      std::printf("openbox did not start\n");
      return 2;
    }
  }

  // The reader's own share, on a window of the planner's size.
  const std::vector<double> own = CalibrateOutside(x, 40, {0, 0, 612, 506});
  if (own.empty()) {
    std::printf("the outside reader could not click and read its own window\n");
    return 2;
  }
  const double ownMedian = MedianOf(own);
  std::printf("outside reader (%s), its own share on a window that repaints at once, %zu clicks: median %.1f ms, "
              "slowest %.1f ms\n",
              x.Method(), own.size(), ownMedian, *std::max_element(own.begin(), own.end()));
  // A poller keeps the X server busy: the one answer Qt's backing store waits for before
  // it paints can wait for a whole read.
  const std::vector<double> ownWait =
      x.Polls() ? CalibrateOutside(x, 40, {0, 0, 612, 506}, true) : std::vector<double>();
  if (!ownWait.empty())
    std::printf("  the same window waiting for one answer of the X server before it paints: median %.1f ms, slowest "
                "%.1f ms\n",
                MedianOf(ownWait), *std::max_element(ownWait.begin(), ownWait.end()));
  std::fflush(stdout);

  const QString layoutFile = h + "/layout";
  TLayout layout;
  if (!real.isEmpty()) {
    // Where the real program's button and planner are: the bench's copy shows the same
    // window with the same settings on the same screen, and says.
    QProcess copy;
    QProcessEnvironment copyEnv = env;
    copyEnv.insert("MARLEVIO_BENCH_LAYOUT", layoutFile);
    copy.setProcessEnvironment(copyEnv);
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--run"), QStringLiteral("0")});
    if (!copy.waitForFinished(120000) || !ReadLayout(layoutFile, &layout)) {
      std::printf("the bench's copy did not tell the window's layout\n");
      return 2;
    }
  }

  QProcess program;
  QProcessEnvironment programEnv = env;
  if (real.isEmpty())
    programEnv.insert("MARLEVIO_BENCH_LAYOUT", layoutFile);
  program.setProcessEnvironment(programEnv);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const qint64 spawnNs = MonotonicNs();
  if (real.isEmpty())
    program.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--run"), QString::number(switches)});
  else
    program.start(real, {});
  if (!program.waitForStarted(10000)) {
    std::printf("the program did not start\n");
    return 4;
  }
  const auto endProgram = [&program] {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished(5000);
    }
  };
  const TOutsideStart start = WatchStart(x, spawnNs, pid_t(program.processId()));
  if (!start.Id) {
    std::printf("the program showed no window\n");
    endProgram();
    return 4;
  }
  if (real.isEmpty()) {
    const qint64 limit = MonotonicNs() + 60'000'000'000LL;
    while (!ReadLayout(layoutFile, &layout) && MonotonicNs() < limit && program.state() == QProcess::Running)
      SleepMsOrganizerXvfb(10);
  }
  TXArea place;
  if (layout.WindowW == 0 || !x.Place(start.Id, &place)) {
    std::printf("the window's layout is not known\n");
    endProgram();
    return 4;
  }
  if (place.W != layout.WindowW || place.H != layout.WindowH) {
    std::printf("the program's window is %d x %d, the bench's copy's %d x %d: the layout does not fit\n", place.W,
                place.H, layout.WindowW, layout.WindowH);
    endProgram();
    return 4;
  }

  std::printf("start from outside (process start to pixels): first window %.0f ms, planner filled %.0f ms, window "
              "still %.0f ms\n",
              start.FirstMs, start.LastInMs(layout.Planner), start.StillMs);
  std::fflush(stdout);

  x.Watch(start.Id, layout.Planner);
  x.MovePointer(place.X + layout.ClickX, place.Y + layout.ClickY);
  SleepMsOrganizerXvfb(300);
  std::vector<std::int64_t> clicks;
  std::vector<double> firstMs;
  std::vector<double> lastMs;
  int unsteady = 0; // switches whose planner showed more than one new picture
  for (int i = 1; i <= switches; ++i) {
    x.TakeReference();
    const std::int64_t t0 = x.Click();
    const TXChange c = x.WaitForChange(30, 5000);
    if (!c.Changed()) {
      std::printf("switch %d: the planner's pixels did not change within 5 s\n", i);
      endProgram();
      return 3;
    }
    clicks.push_back(t0);
    firstMs.push_back(double(c.FirstNs - t0) / 1e6);
    lastMs.push_back(double(c.LastNs - t0) / 1e6);
    if (c.Pictures > 1)
      ++unsteady;
    // A pause as between two clicks of a user, so one switch does not queue behind the
    // steps that follow the last one's paint.
    SleepMsOrganizerXvfb(100);
  }
  ReportOrganizerXvfb("click to first new pixels (outside)", firstMs);
  ReportOrganizerXvfb("click to last new picture (outside)", lastMs);
  std::vector<double> net;
  for (double ms : firstMs)
    net.push_back(ms - ownMedian);
  ReportOrganizerXvfb("first new pixels, net of the reader's share", net);
  std::printf("planner %d x %d; %d switches showed an in-between picture\n", layout.Planner.W, layout.Planner.H,
              unsteady);

  if (!real.isEmpty()) {
    endProgram();
    std::fflush(stdout);
    return 0;
  }
  // The bench's copy reports its side of each switch when the last has been painted.
  program.setReadChannel(QProcess::StandardOutput);
  if (!program.waitForFinished(30000)) {
    endProgram();
    return 4;
  }
  std::vector<double> pressMs;
  std::vector<double> endMs;
  std::vector<double> cpuMs;
  for (const QByteArray& line : program.readAllStandardOutput().split('\n')) {
    int n = 0;
    long long press = 0, end = 0;
    double cpu = 0;
    if (std::sscanf(line.constData(), "@switch %d %lld %lld %lf", &n, &press, &end, &cpu) == 4) {
      if (n >= 1 && std::size_t(n) <= clicks.size()) {
        pressMs.push_back(double(press - clicks[std::size_t(n) - 1]) / 1e6);
        endMs.push_back(double(end - clicks[std::size_t(n) - 1]) / 1e6);
        cpuMs.push_back(cpu);
      }
    } else if (!line.isEmpty()) {
      std::printf("%s\n", line.constData());
    }
  }
  ReportOrganizerXvfb("click to the press in the program", pressMs);
  ReportOrganizerXvfb("click to end of update           ", endMs);
  // On a loaded machine the wall times wait for the cores; the main thread's own CPU
  // time is the figure two builds can be compared by then.
  ReportOrganizerXvfb("main thread CPU, press to update ", cpuMs);
  std::fflush(stdout);
  return program.exitCode();
}
