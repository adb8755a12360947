#pragma once

// A second X client for the timed benches: its own connection to the X server, clicks
// sent through XTest, and the pixels of an area seen as the X server holds them. The X
// server tells it each drawing into the watched window (Damage), and it reads the area
// back through shared memory only then, to tell a new picture from the same one drawn
// again; so what it adds to a figure is the way of one event to it, not a poll's period.
// With MARLEVIO_BENCH_XGETIMAGE=1 it polls with plain XGetImage back to back instead, as a
// simple outside poller does (each read about 10 ms for the planner on these machines).
//
// Its own share is measured on a window that repaints the moment the click reaches it
// (TInstantWindow), by the same code path as the program's window.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Xlib's names stay out of the users' sources: its macros (Expose, None, Bool, ...) clash
// with Qt's.
struct _XDisplay;
using Display = _XDisplay;
using XWindowId = unsigned long;

struct TXArea {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  bool Intersects(const TXArea& o) const { return X < o.X + o.W && o.X < X + W && Y < o.Y + o.H && o.Y < Y + H; }
};

// Nanoseconds of CLOCK_MONOTONIC, the clock all processes of the machine share.
std::int64_t MonotonicNs();

double MedianOf(std::vector<double> v);

// What one wait saw in the watched area: the times (MonotonicNs) of the first reading
// that differed from the picture before and of the first reading of the last picture.
struct TXChange {
  std::int64_t FirstNs = -1;
  std::int64_t LastNs = -1;
  int Pictures = 0;
  bool Changed() const { return Pictures > 0; }
  // Each new picture: when it was seen and where in the window it was drawn (the
  // drawings' bounding box; the whole area when polling).
  struct TPicture {
    std::int64_t Ns = 0;
    TXArea Drawn;
  };
  std::vector<TPicture> Seen;
};

class TXOutside {
public:
  TXOutside();
  TXOutside(const TXOutside&) = delete;
  TXOutside& operator=(const TXOutside&) = delete;
  ~TXOutside();

  // Connects to $DISPLAY; false (with the reason in Error()) without XTest or Damage.
  bool Open();
  const std::string& Error() const { return FError; }
  bool Polls() const { return FPoll; }
  const char* Method() const { return FPoll ? "XGetImage, back to back" : "Damage events, XShmGetImage"; }
  // Whether a window manager has said it runs (_NET_SUPPORTING_WM_CHECK on the root).
  bool WindowManagerRunning();

  // The largest viewable window of process pid (its _NET_WM_PID), at least minWidth
  // wide; 0 when there is none (yet).
  XWindowId FindWindowOfPid(pid_t pid, int minWidth = 100);
  // A window's inside on the root window, and its size.
  bool Place(XWindowId w, TXArea* inRoot);

  // Watches area (in w's coordinates) of w from now on; the picture now is the one
  // the next wait compares with.
  bool Watch(XWindowId w, const TXArea& area);
  // Before the watched window goes (its Damage goes with it).
  void Unwatch();
  void TakeReference();
  // Whether the picture taken last is of one colour (a window mapped, not yet painted).
  bool LastUniform() const;

  void MovePointer(int rootX, int rootY);
  // Clicks button 1 where the pointer is; returns the time the click was sent.
  std::int64_t Click();

  // Waits for changes of the watched area until it has been still for quietMs after a
  // change, or timeoutMs passed; a change at changedAt may have come before the wait.
  TXChange WaitForChange(int quietMs, int timeoutMs, std::int64_t changedAt = -1);

private:
  bool Read();
  bool SameAsLast();
  void DropEvents();
  // Waits up to ms for a Damage event inside the area; its arrival time, or -1.
  std::int64_t NextDamage(int ms);

  struct TImage;
  Display* FDisplay = nullptr;
  std::string FError;
  int FDamageEvent = 0;
  int FDamageError = 0;
  bool FPoll = false;
  XWindowId FWindow = 0;
  TXArea FArea;
  XWindowId FDamage = 0;
  TXArea FDrawn; // the bounding box of the drawings taken by the last NextDamage
  std::unique_ptr<TImage> FImage;
  std::vector<char> FLast;
};

// A window that repaints the moment a click reaches it: a thread on its own connection
// fills it with another colour at each button press. With roundTrip it first waits for an
// answer of the X server, as Qt's shared-memory backing store does before each paint (it
// waits until the server has read the previous picture): behind a busy server, that wait
// is part of what a reader's presence costs a program.
class TInstantWindow {
public:
  ~TInstantWindow();
  bool Open(const TXArea& place, bool roundTrip = false);
  XWindowId Id() const { return FWindow; }

private:
  void Run();
  Display* FDisplay = nullptr;
  XWindowId FWindow = 0;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  bool FRoundTrip = false;
  int FWake[2] = {-1, -1};
};

// The reader's own share: clicks on an instant window, click to first new pixels in ms.
std::vector<double> CalibrateOutside(TXOutside& x, int clicks, const TXArea& place, bool roundTrip = false);
