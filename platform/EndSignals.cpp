#include "EndSignals.h"

#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the event loop: a signal handler may do nothing else
// that is safe (no lock, no allocation, no Qt).
int EndSignalPipe[2] = {-1, -1};

void EndSignalHandler(int signal)
{
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(EndSignalPipe[1], &byte, 1);
  errno = saved;
}

} // namespace

bool OnEndSignals(QObject* context, std::function<void()> end)
{
  if (EndSignalPipe[0] >= 0)
    return false;
  if (::pipe2(EndSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    EndSignalPipe[0] = EndSignalPipe[1] = -1;
    return false;
  }
  auto* notifier = new QSocketNotifier(EndSignalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [end = std::move(end)] {
    unsigned char bytes[16];
    while (::read(EndSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    end();
  });
  struct sigaction action {};
  action.sa_handler = EndSignalHandler;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the handler serves one signal of each kind; the next one has its default.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  bool all = true;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // A signal ignored when the program started (nohup, a job started in the background)
    // stays ignored: whoever started it asked for a run that such a signal does not end.
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && !(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
      continue;
    all = ::sigaction(signal, &action, nullptr) == 0 && all;
  }
  return all;
}

void StayOutOfSavedSessions(QGuiApplication& app)
{
  // Qt fills in a restart command of its own before each of these signals; both are
  // answered, since a manager may ask for either alone (a local or a global save).
  const auto never = [](QSessionManager& manager) {
    manager.setRestartHint(QSessionManager::RestartNever);
    manager.setRestartCommand({});
  };
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, never);
  QObject::connect(&app, &QGuiApplication::saveStateRequest, &app, never);
}
