#pragma once

// The end of a run asked from outside the program: SIGTERM (a shutdown, the end of a
// desktop session), SIGHUP (the session or terminal gone) and SIGINT (Ctrl+C in a
// terminal). Left to their default, each ends the process on the spot, and what the
// program writes at its normal end never reaches the disk. Once these are installed, a
// signal only wakes the event loop, which then calls end(): the program ends through its
// normal close. A second signal of the same kind ends the process at once, as it always
// did, for an end that hangs. A signal ignored when the program started (nohup, a job
// started in the background) stays ignored.

#include <functional>

class QGuiApplication;
class QObject;

// Once per process; the notifier lives as long as context. False when the signals could
// not be taken over (they then keep their default).
bool OnEndSignals(QObject* context, std::function<void()> end);

// Keeps the program out of the session a desktop's session manager saves: at each save it
// is told never to restart the program, and no restart command goes with that. The
// autostart entry and the user start the programs; a session restart on top of that
// started each a second time at every login.
void StayOutOfSavedSessions(QGuiApplication& app);
