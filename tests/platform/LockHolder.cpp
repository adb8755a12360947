// platform_lock_holder <mode> <name>
//   hold <name>    takes TSingleInstance(name); prints "READY" or "BUSY" (and exits 1)
//   window <title> takes TWindowTitleLock(title); prints "READY" or "BUSY" (and exits 1)
//   probe <title>  prints "OPEN" or "CLOSED" for IsWindowTitleOpen(title) and exits
// While holding, it waits until its stdin ends, then releases and exits 0.
#include "SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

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
  } else if (std::strcmp(argv[1], "window") == 0) {
    window = std::make_unique<TWindowTitleLock>(name);
    held = window->IsHeld();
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
