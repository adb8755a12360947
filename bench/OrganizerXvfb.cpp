// The organizer's main window as a user meets it, timed under Xvfb (run it through
// xvfb-run; it needs a real X display for the input events):
//   - from process start to the first window on the screen and to the window with its
//     appointment views filled (the past-appointment check off);
//   - the week switch: a real click on "1 Woche vor" sent through the X server (XTest),
//     from sending it to the end of the main window's update that painted the new week
//     (handed to the X server then), and to the new week's pixels read back from the X
//     server (the planner's area, polled every ~2 ms on a connection and thread of its
//     own, as a screen reader or recorder sees the screen);
//   - the resident memory at switch 10 and at the last switch.
// The data folder is generated first (DataGenerator: appointments over three years
// around today, contacts); then the program starts itself again on it, so the start-up
// figures count from a fresh process.
//
// bench_organizer_xvfb [appointments (50000)] [contacts (5000)] [switches (100)]
// MARLEVIO_BENCH_TRACE=1 also lists what one switch repainted (widgets, areas);
// MARLEVIO_BENCH_XGETIMAGE=1 reads the pixels with plain XGetImage instead of its shared
// memory form.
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
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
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

// The pixels of one area of the screen as the X server holds them, read on a connection
// and a thread of their own every ~2 ms while armed. Each picture that differs from the
// one read before is kept with the time it was first read; the new week is on the
// screen at the first reading of the last picture (the area does not change again once
// the switch is done: the mouse rests on the button, outside the planner).
class TPixelWatch {
public:
  ~TPixelWatch()
  {
    Disarm();
    if (FImage) {
      if (FShm) {
        XShmDetach(FDisplay, &FShmInfo);
        XDestroyImage(FImage);
        ::shmdt(FShmInfo.shmaddr);
      } else {
        XDestroyImage(FImage);
      }
    }
    if (FDisplay)
      XCloseDisplay(FDisplay);
  }

  bool Open(const QRect& area)
  {
    FArea = area;
    FDisplay = XOpenDisplay(nullptr);
    if (!FDisplay)
      return false;
    const int screen = DefaultScreen(FDisplay);
    FRoot = RootWindow(FDisplay, screen);
    // The shared memory form (the server copies into our memory, not a megabyte through
    // the socket per reading), where the server offers it; else, or with
    // MARLEVIO_BENCH_XGETIMAGE=1, plain XGetImage.
    if (XShmQueryExtension(FDisplay) && qEnvironmentVariableIntValue("MARLEVIO_BENCH_XGETIMAGE") == 0) {
      FImage = XShmCreateImage(FDisplay, DefaultVisual(FDisplay, screen), DefaultDepth(FDisplay, screen), ZPixmap,
                               nullptr, &FShmInfo, area.width(), area.height());
      if (FImage) {
        FShmInfo.shmid = ::shmget(IPC_PRIVATE, std::size_t(FImage->bytes_per_line) * FImage->height, IPC_CREAT | 0600);
        FShmInfo.shmaddr = FImage->data = static_cast<char*>(::shmat(FShmInfo.shmid, nullptr, 0));
        FShmInfo.readOnly = False;
        FShm = FShmInfo.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(FDisplay, &FShmInfo);
        XSync(FDisplay, False);
        ::shmctl(FShmInfo.shmid, IPC_RMID, nullptr); // freed with the last detach
        if (!FShm) {
          FImage->data = nullptr;
          XDestroyImage(FImage);
          FImage = nullptr;
        }
      }
    }
    return Read();
  }

  const char* Method() const { return FShm ? "XShmGetImage" : "XGetImage"; }

  // Polls from now on; times count from t0.
  void Arm(qint64 t0)
  {
    Disarm();
    FT0 = t0;
    FKept.clear();
    FLastChange = 0;
    FStop = false;
    FThread = std::thread([this] { Poll(); });
  }

  void Disarm()
  {
    FStop = true;
    if (FThread.joinable())
      FThread.join();
  }

  // Milliseconds since the area last changed (0 before any change since Arm).
  double QuietMs() const
  {
    const qint64 last = FLastChange.load();
    return last == 0 ? 0 : double(NowNs() - last) / 1e6;
  }

  // After Disarm: milliseconds from t0 to the first reading of the last picture, -1 when
  // the area did not change; pictures = how many different ones were seen after t0.
  double PixelsMs(int* pictures) const
  {
    *pictures = int(FKept.size());
    return FKept.empty() ? -1 : double(FKept.back() - FT0) / 1e6;
  }

private:
  bool Read()
  {
    if (FShm)
      return XShmGetImage(FDisplay, FRoot, FImage, FArea.x(), FArea.y(), AllPlanes);
    if (FImage)
      XDestroyImage(FImage);
    FImage = XGetImage(FDisplay, FRoot, FArea.x(), FArea.y(), unsigned(FArea.width()), unsigned(FArea.height()),
                       AllPlanes, ZPixmap);
    return FImage != nullptr;
  }

  void Poll()
  {
    const std::size_t bytes = std::size_t(FImage->bytes_per_line) * FImage->height;
    std::string last(FImage->data, bytes);
    auto next = std::chrono::steady_clock::now();
    while (!FStop) {
      next += std::chrono::milliseconds(2);
      std::this_thread::sleep_until(next);
      if (!Read())
        break;
      const qint64 at = NowNs();
      if (std::memcmp(last.data(), FImage->data, bytes) != 0) {
        last.assign(FImage->data, bytes);
        FKept.push_back(at);
        FLastChange = at;
      }
      if (std::chrono::steady_clock::now() > next + std::chrono::milliseconds(2))
        next = std::chrono::steady_clock::now();
    }
  }

  Display* FDisplay = nullptr;
  Window FRoot = 0;
  QRect FArea;
  XImage* FImage = nullptr;
  XShmSegmentInfo FShmInfo{};
  bool FShm = false;
  std::thread FThread;
  std::atomic<bool> FStop{true};
  std::atomic<qint64> FLastChange{0};
  qint64 FT0 = 0;
  std::vector<qint64> FKept; // first readings of each new picture; the thread's until Disarm
};

// Watches the paints: the end of an update of the main window (the backing store has
// been flushed to the X server then) after the planner painted a given week.
class TTimedApp : public QApplication {
public:
  using QApplication::QApplication;

  QWidget* Main = nullptr;
  TWeekPlanner* Planner = nullptr;
  QDate Awaited;           // the week whose paint is waited for
  bool PlannerPainted = false;
  bool Flushed = false;    // the main window's update after that paint has ended
  bool AnyFlush = false;
  // Milliseconds after process start of the first update of the main window and of the
  // first one after the views were filled, taken when that update has ended (a step
  // queued behind it does not count).
  std::function<bool()> ViewsFilled;
  double FirstFlushMs = -1;
  double FilledFlushMs = -1;

  // What the paints of one switch covered, by widget class (MARLEVIO_BENCH_TRACE).
  bool Tracing = false;
  struct TPainted {
    int Paints = 0;
    qint64 Pixels = 0;
  };
  std::map<std::string, TPainted> Painted;

  bool notify(QObject* receiver, QEvent* event) override
  {
    const QEvent::Type type = event->type();
    if (Tracing && type == QEvent::Paint) {
      TPainted& p = Painted[receiver->metaObject()->className() + std::string(" ") +
                            receiver->objectName().toStdString()];
      ++p.Paints;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        p.Pixels += qint64(r.width()) * r.height();
    }
    if (Tracing && type == QEvent::UpdateRequest && receiver != Main && receiver != Main->windowHandle())
      ++Painted[std::string("update of another window: ") + receiver->metaObject()->className()].Paints;
    const bool result = QApplication::notify(receiver, event);
    if (type == QEvent::Paint && Planner && Awaited.isValid()) {
      auto* w = qobject_cast<QWidget*>(receiver);
      if (w && (w == Planner || Planner->isAncestorOf(w)) && Planner->PlanDate() == Awaited)
        PlannerPainted = true;
    }
    if (type == QEvent::UpdateRequest && Main && (receiver == Main || receiver == Main->windowHandle())) {
      AnyFlush = true;
      if (FirstFlushMs < 0)
        FirstFlushMs = MsSinceProcessStart();
      if (FilledFlushMs < 0 && ViewsFilled && ViewsFilled())
        FilledFlushMs = MsSinceProcessStart();
      if (PlannerPainted)
        Flushed = true;
    }
    return result;
  }
};

// A machine with one printer, as the timed user has: without one the start would stop
// at the no-printer notice.
class TOnePrinter final : public IPrinters {
public:
  QStringList PrinterNames() override { return {QStringLiteral("PDF")}; }
  int DefaultPrinterIndex() override { return 0; }
  QPagedPaintDevice* PrintTarget(const QString&, const QString&) override { return nullptr; }
  bool EditPrinterProperties(QWidget*, const QString&) override { return false; }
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
  InstallRealServices();
  SetHelpPrintRoute(PrintHelpPage);
  InstallGermanQtTranslation();
  QApplication::setApplicationName(QString::fromUtf8(ApplicationTitleText));
  TSingleInstance instance(QStringLiteral("Marlevio"));
  if (!TakeInstanceGuard(instance))
    return 1;
  TOnePrinter printer;
  TServices services = Services();
  services.Printers = &printer;
  const TScopedServices scope(services);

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

  double firstWindow = -1;
  double filled = -1;
  QElapsedTimer wait;
  wait.start();
  while ((app.FirstFlushMs < 0 || app.FilledFlushMs < 0) && wait.elapsed() < 20000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  firstWindow = app.FirstFlushMs;
  filled = app.FilledFlushMs;
  // The tabs not shown first and the contact list follow the filled window.
  double tabsBuilt = -1;
  double contactsFilled = -1;
  while ((tabsBuilt < 0 || contactsFilled < 0) && wait.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (tabsBuilt < 0 && form.TabsBuilt())
      tabsBuilt = MsSinceProcessStart();
    if (contactsFilled < 0 && form.TabsBuilt() && !form.ContactListPending())
      contactsFilled = MsSinceProcessStart();
  }
  std::printf("start steps (ms after process start): main %.0f, application %.0f, window built %.0f, "
              "FormCreate %.0f, FormShow %.0f\n",
              atMain, atApp, atForm, atCreate, atShow);
  std::printf("first window on screen: %.0f ms after process start\n", firstWindow);
  std::printf("main window filled:     %.0f ms after process start\n", filled);
  std::printf("other tabs built:       %.0f ms after process start (contact list %.0f ms)\n", tabsBuilt,
              contactsFilled);
  std::printf("boxes this week:        %d\n", form.TermWeekPlan->GetTermineCount());

  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return 2;
  // Let the window settle, then point at the button once.
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  const QPoint at = form.btnWeekNext->mapToGlobal(form.btnWeekNext->rect().center());
  XTestFakeMotionEvent(display, -1, at.x(), at.y(), 0);
  XFlush(display);
  for (int i = 0; i < 10; ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 10);

  // The planner's area on the screen (no window manager: global = root coordinates).
  const QRect plannerArea(form.TermWeekPlan->mapToGlobal(QPoint(0, 0)), form.TermWeekPlan->size());
  TPixelWatch watch;
  if (!watch.Open(plannerArea)) {
    std::printf("the planner's pixels cannot be read back from the X server\n");
    return 2;
  }
  const bool trace = qEnvironmentVariableIntValue("MARLEVIO_BENCH_TRACE") != 0;

  std::vector<double> ms;
  std::vector<double> pixelMs;
  std::vector<double> cpuMs; // the program's main thread, click to end of update
  int unsteady = 0; // switches whose area showed more than one new picture
  double rssAt10 = 0;
  for (int i = 1; i <= switches; ++i) {
    app.Awaited = form.TermWeekPlan->PlanDate().addDays(7);
    app.PlannerPainted = false;
    app.Flushed = false;
    app.Tracing = trace && i == 5;
    const qint64 t0 = NowNs();
    const qint64 cpu0 = NowNs(CLOCK_THREAD_CPUTIME_ID);
    watch.Arm(t0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    QElapsedTimer limit;
    limit.start();
    while (!app.Flushed && limit.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const qint64 t1 = NowNs();
    cpuMs.push_back(double(NowNs(CLOCK_THREAD_CPUTIME_ID) - cpu0) / 1e6);
    if (!app.Flushed) {
      std::printf("switch %d: the new week was not painted within 5 s\n", i);
      return 3;
    }
    app.Tracing = false;
    ms.push_back(double(t1 - t0) / 1e6);
    if (i == 10)
      rssAt10 = ResidentMB();
    // A pause as between two clicks of a user, so one switch does not queue behind
    // another; it lasts until the planner's pixels have been still for 20 ms.
    QElapsedTimer pause;
    pause.start();
    while ((pause.elapsed() < 30 || watch.QuietMs() < 20) && pause.elapsed() < 3000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    watch.Disarm();
    int pictures = 0;
    const double pixels = watch.PixelsMs(&pictures);
    if (pictures == 0) {
      std::printf("switch %d: the planner's pixels did not change within 3 s\n", i);
      return 3;
    }
    if (pictures > 1)
      ++unsteady;
    pixelMs.push_back(pixels);
    if (trace && i == 5) {
      std::printf("switch 5: end of update %.1f ms, pixels %.1f ms (%d pictures); painted:\n", ms.back(), pixels,
                  pictures);
      for (const auto& [what, p] : app.Painted)
        std::printf("  %-60s %4d paints %9lld pixels\n", what.c_str(), p.Paints, static_cast<long long>(p.Pixels));
    }
  }
  XCloseDisplay(display);
  // A picture of the window after the last switch, to compare what two builds paint.
  if (const QByteArray shot = qgetenv("MARLEVIO_BENCH_SHOT"); !shot.isEmpty())
    form.grab().save(QString::fromLocal8Bit(shot));

  // Both figures of the switch: to the end of the update (the pixels handed to the X
  // server) and to the pixels read back from it, as the user sees them.
  const auto report = [](const char* what, std::vector<double> all) {
    std::vector<double> first(all.begin(), all.begin() + std::min<std::size_t>(40, all.size()));
    std::sort(first.begin(), first.end());
    std::sort(all.begin(), all.end());
    std::printf("week switch, %s: first %zu median %.1f ms, slowest %.1f ms; all %zu median %.1f ms, slowest %.1f ms\n",
                what, first.size(), first[first.size() / 2], first.back(), all.size(), all[all.size() / 2],
                all.back());
  };
  report("click to end of update", ms);
  report("click to pixels        ", pixelMs);
  // On a loaded machine the wall times wait for the cores; the main thread's own CPU
  // time is the figure two builds can be compared by then.
  report("main thread CPU        ", cpuMs);
  std::printf("pixels read by %s of the planner's %d x %d, every ~2 ms; %d switches showed an in-between picture\n",
              watch.Method(), plannerArea.width(), plannerArea.height(), unsteady);
  std::printf("resident memory: %.1f MB at switch 10, %.1f MB at switch %d\n", rssAt10, ResidentMB(), switches);
  FormProgress = nullptr;
  std::fflush(stdout);
  // The window asks before it closes; the timing is done, so the process ends here.
  std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc > 1 && QByteArray(argv[1]) == "--run")
    return RunOrganizer(argc > 2 ? std::atoi(argv[2]) : 100);

  const int terms = argc > 1 ? std::atoi(argv[1]) : 50000;
  const int contacts = argc > 2 ? std::atoi(argv[2]) : 5000;
  const int switches = argc > 3 ? std::atoi(argv[3]) : 100;

  QCoreApplication app(argc, argv);
  QTemporaryDir home;
  const QString h = home.path();
  for (const char* dir : {"/Documents", "/.config", "/.local/share", "/.cache", "/run"})
    QDir().mkpath(h + QLatin1String(dir));
  QFile::setPermissions(h + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", h);
  env.insert("XDG_DOCUMENTS_DIR", h + "/Documents");
  env.insert("XDG_CONFIG_HOME", h + "/.config");
  env.insert("XDG_DATA_HOME", h + "/.local/share");
  env.insert("XDG_CACHE_HOME", h + "/.cache");
  env.insert("XDG_RUNTIME_DIR", h + "/run");
  env.insert("TZ", "Europe/Berlin");

  {
    TDataSetSize size;
    size.Terms = terms;
    size.Contacts = contacts;
    GenerateDataFolder(h + "/Documents/Marlevio/Daten/", size, QDate::currentDate());
    // The past-appointment check off, as a user who declined it once has it; the birthday
    // reminder off too: with thousands of contacts someone has a birthday today, and its
    // window would wait for the user in the middle of the timing.
    QDir().mkpath(h + "/.config/Marlevio");
    QFile ini(h + "/.config/Marlevio/Marlevio.ini");
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[TERMS]\r\nCheck=0\r\n[REMIND]\r\nBirthday=0\r\n") < 0)
      return 2;
  }

  std::printf("%d appointments, %d contacts\n", terms, contacts);
  std::fflush(stdout);
  QProcess self;
  self.setProcessEnvironment(env);
  self.setProcessChannelMode(QProcess::ForwardedChannels);
  self.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--run"), QString::number(switches)});
  if (!self.waitForFinished(300000))
    return 4;
  return self.exitCode();
}
