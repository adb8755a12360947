// platform_lock_holder <mode> <name>
//   hold <name>    takes TSingleInstance(name); prints "READY" or "BUSY" (and exits 1), or
//                  "UNSAFE <reason>" when the lock folder is not this user's own (exits 1)
//   window <title> takes TWindowTitleLock(title); prints "READY" or "BUSY" (and exits 1)
//   probe <title>  prints "OPEN" or "CLOSED" for IsWindowTitleOpen(title) and exits
//   bell <name>    takes TSingleInstance(name) and listens at its doorbell; prints "READY"
//                  (or "BUSY", "DEAF"), then "RUNG" for every ring it heard
//   starved <name> as bell, but with no descriptor left for a ringer until a line "free"
//                  comes on stdin
//   ring <name>    prints "HEARD", "UNANSWERED" or "UNHEARD" for RingRunningInstance(name)
// While holding, it waits until its stdin ends, then releases and exits 0.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 3)
    return 2;
  const QString name = QString::fromUtf8(argv[2]);
  bool held = false;
  std::unique_ptr<TSingleInstance> instance;
  std::unique_ptr<TWindowTitleLock> window;
  if (std::strcmp(argv[1], "hold") == 0) {
    instance = std::make_unique<TSingleInstance>(name);
    held = instance->TryAcquire();
    if (!held && !instance->FolderProblem().isEmpty()) {
      std::printf("UNSAFE %s\n", qUtf8Printable(instance->FolderProblem()));
      return 1;
    }
  } else if (std::strcmp(argv[1], "window") == 0) {
    window = std::make_unique<TWindowTitleLock>(name);
    held = window->IsHeld();
  } else if (std::strcmp(argv[1], "ring") == 0) {
    const TRingResult ring = RingRunningInstance(name);
    std::puts(ring == TRingResult::Heard ? "HEARD" : ring == TRingResult::NoAnswer ? "UNANSWERED" : "UNHEARD");
    return 0;
  } else if (std::strcmp(argv[1], "bell") == 0 || std::strcmp(argv[1], "starved") == 0) {
    TSingleInstance lock(name);
    if (!lock.TryAcquire()) {
      std::puts("BUSY");
      return 1;
    }
    TInstanceDoorbell doorbell(name, [] {
      std::puts("RUNG");
      std::fflush(stdout);
    });
    if (!doorbell.Listen()) {
      std::puts("DEAF");
      return 1;
    }
    // The limit at the lowest free descriptor: the next accept finds none.
    rlimit before{};
    ::getrlimit(RLIMIT_NOFILE, &before);
    if (std::strcmp(argv[1], "starved") == 0) {
      const int lowest = ::dup(0);
      ::close(lowest);
      const rlimit starved{rlim_t(lowest), before.rlim_max};
      ::setrlimit(RLIMIT_NOFILE, &starved);
    }
    std::puts("READY");
    std::fflush(stdout);
    // Ends when stdin does, as the other modes.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
      char buffer[64];
      const ssize_t n = ::read(0, buffer, sizeof buffer);
      if (n <= 0)
        app.quit();
      else if (std::strncmp(buffer, "free", 4) == 0)
        ::setrlimit(RLIMIT_NOFILE, &before);
    });
    return app.exec();
  } else if (std::strcmp(argv[1], "probe") == 0) {
    std::puts(IsWindowTitleOpen(name) ? "OPEN" : "CLOSED");
    return 0;
  } else {
    return 2;
  }
  std::puts(held ? "READY" : "BUSY");
  std::fflush(stdout);
  if (!held)
    return 1;
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
  }
  return 0;
}
