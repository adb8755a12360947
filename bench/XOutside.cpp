/*
 * Times how fast another program's window answers input, seen from outside as a separate X client.
 * After Open, a window is found by process ID, Watch fixes the rectangle and the reference
 * picture, Click sends input through XTest, and WaitForChange collects the pictures that follow.
 * Damage events tell when something was drawn; the comparison with the last picture kept decides
 * whether it counts as a change. Without shared memory, or on request, the picture is read over
 * and over instead. CalibrateOutside sends the same path against a window that repaints at once
 * from its own thread, which gives the delay of the measuring itself.
 */
#include "XOutside.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Not moved by setting the wall clock, so differences between two values hold.
std::int64_t MonotonicNs()
{
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Sorts its own copy. An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
// Empty input gives -1.
double MedianOf(std::vector<double> v)
{
  if (v.empty())
    return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

namespace {

void SleepMsXOutside(int ms)
{
  timespec ts{ms / 1000, long(ms % 1000) * 1'000'000L};
  ::nanosleep(&ts, nullptr);
}

} // namespace

// The picture read back: in shared memory, or (polling) as XGetImage hands it over.
struct TXOutside::TImage {
  XImage* Image = nullptr;
  XShmSegmentInfo Shm{};
  // Tells Free whether the pixels lie in the shared segment or belong to the XImage itself.
  bool ShmAttached = false;

  void Free(Display* display)
  {
    if (!Image)
      return;
    if (ShmAttached) {
      XShmDetach(display, &Shm);
      // Cleared before the XImage is destroyed, so the segment's memory is left to shmdt alone.
      Image->data = nullptr;
    }
    XDestroyImage(Image);
    if (ShmAttached)
      ::shmdt(Shm.shmaddr);
    // Null makes a second Free harmless and tells Watch that a new image is needed.
    Image = nullptr;
    ShmAttached = false;
  }
};

TXOutside::TXOutside() : FImage(std::make_unique<TImage>()) {}

TXOutside::~TXOutside()
{
  // The damage object and the image need the connection, so it is closed last.
  if (FDisplay) {
    if (FDamage)
      XDamageDestroy(FDisplay, FDamage);
    FImage->Free(FDisplay);
    XCloseDisplay(FDisplay);
  }
}

namespace {

// A watched window may go at any moment (the program ends, a window closes): the errors
// of requests about it are expected, not the end of the reader.
int IgnoreXErrorXOutside(Display*, XErrorEvent*)
{
  return 0;
}

} // namespace

bool TXOutside::Open()
{
  // The handler holds for the whole process, TInstantWindow's connection included. Failed requests
  // then show only in their return values.
  XSetErrorHandler(IgnoreXErrorXOutside);
  FDisplay = XOpenDisplay(nullptr);
  if (!FDisplay) {
    FError = "no X display";
    return false;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) {
    FError = "the X server has no XTest";
    return false;
  }
  if (!XDamageQueryExtension(FDisplay, &FDamageEvent, &FDamageError)) {
    FError = "the X server has no Damage";
    return false;
  }
  const char* poll = std::getenv("MARLEVIO_BENCH_XGETIMAGE");
  // A value that atoi reads as 0, such as "yes", does not force polling. Damage is required above
  // even when polling.
  FPoll = (poll && std::atoi(poll) != 0) || !XShmQueryExtension(FDisplay);
  return true;
}

// Walks the window tree from the root and returns the largest viewable window that carries this
// process ID and is at least minWidth wide, or 0 when there is none.
XWindowId TXOutside::FindWindowOfPid(pid_t pid, int minWidth)
{
  const Atom pidAtom = XInternAtom(FDisplay, "_NET_WM_PID", False);
  XWindowId best = 0;
  long bestArea = 0;
  std::vector<Window> todo{DefaultRootWindow(FDisplay)};
  while (!todo.empty()) {
    const XWindowId w = todo.back();
    todo.pop_back();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(FDisplay, w, &root, &parent, &children, &count))
      continue;
    for (unsigned i = 0; i < count; ++i) {
      const Window c = children[i];
      XWindowAttributes a{};
      // Skipping a window skips its subtree too; nothing inside an unmapped window is viewable.
      if (!XGetWindowAttributes(FDisplay, c, &a) || a.map_state != IsViewable)
        continue;
      todo.push_back(c); // a window manager's frame holds the program's window
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(FDisplay, c, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
              Success &&
          data) {
        // Xlib hands over format 32 items as C longs, 8 bytes each on 64-bit Linux, hence the
        // unsigned long.
        const bool mine = format == 32 && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
        XFree(data);
        if (mine && a.width >= minWidth && long(a.width) * a.height > bestArea) {
          best = c;
          bestArea = long(a.width) * a.height;
        }
      }
    }
    if (children)
      XFree(children);
  }
  return best;
}

bool TXOutside::WindowManagerRunning()
{
  const Atom check = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(FDisplay, DefaultRootWindow(FDisplay), check, 0, 1, False, AnyPropertyType,
                                        &type, &format, &items, &after, &data) == Success &&
                     items == 1;
  if (data)
    XFree(data);
  return found;
}

bool TXOutside::Place(XWindowId w, TXArea* inRoot)
{
  XWindowAttributes a{};
  if (!XGetWindowAttributes(FDisplay, w, &a))
    return false;
  Window child = 0;
  int x = 0, y = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame;
  // the translation gives it relative to the root.
  if (!XTranslateCoordinates(FDisplay, w, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child))
    return false;
  *inRoot = {x, y, a.width, a.height};
  return true;
}

// Keeps the image, so a following Watch of the same size can use it again.
void TXOutside::Unwatch()
{
  if (FDamage) {
    XDamageDestroy(FDisplay, FDamage);
    XSync(FDisplay, False);
    FDamage = 0;
  }
  FWindow = 0;
}

bool TXOutside::Watch(XWindowId w, const TXArea& area)
{
  Unwatch();
  // Must be worked out before FArea takes the new area.
  const bool sameSize = FImage->Image && FArea.W == area.W && FArea.H == area.H;
  FWindow = w;
  FArea = area;
  if (!sameSize)
    FImage->Free(FDisplay);
  if (!FPoll && !FImage->Image) {
    const int screen = DefaultScreen(FDisplay);
    XShmSegmentInfo& shm = FImage->Shm;
    XImage* image = XShmCreateImage(FDisplay, DefaultVisual(FDisplay, screen), unsigned(DefaultDepth(FDisplay, screen)),
                                    ZPixmap, nullptr, &shm, unsigned(area.W), unsigned(area.H));
    if (!image)
      return false;
    FImage->Image = image;
    shm.shmid = ::shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(::shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    // A failed shmget ends here as well, because shmat on the ID -1 also returns -1.
    FImage->ShmAttached = shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(FDisplay, &shm);
    // XShmAttach is only queued; the server has to handle it before the segment is marked for
    // removal.
    XSync(FDisplay, False);
    ::shmctl(shm.shmid, IPC_RMID, nullptr); // freed with the last detach
    if (!FImage->ShmAttached) {
      image->data = nullptr;
      XDestroyImage(image);
      FImage->Image = nullptr;
      return false;
    }
  }
  // Every drawing into the window is reported, each with its rectangle.
  FDamage = XDamageCreate(FDisplay, w, XDamageReportRawRectangles);
  TakeReference();
  // When polling, the image comes from the read inside TakeReference, so null means that the
  // window could not be read.
  return FImage->Image != nullptr;
}

bool TXOutside::Read()
{
  if (!FPoll)
    return XShmGetImage(FDisplay, FWindow, FImage->Image, FArea.X, FArea.Y, AllPlanes);
  // XGetImage allocates a new image at each call, so the previous one goes first.
  FImage->Free(FDisplay);
  FImage->Image =
      XGetImage(FDisplay, FWindow, FArea.X, FArea.Y, unsigned(FArea.W), unsigned(FArea.H), AllPlanes, ZPixmap);
  return FImage->Image != nullptr;
}

// Events are dropped before the read. The other way round, a drawing between the two would lose
// its event while missing from the reference.
void TXOutside::TakeReference()
{
  DropEvents();
  if (!Read())
    return;
  const XImage* image = FImage->Image;
  FLast.assign(image->data, image->data + std::size_t(image->bytes_per_line) * image->height);
}

// Needs a successful Read before it. A differing picture becomes the new reference, so the next
// comparison is against that one.
bool TXOutside::SameAsLast()
{
  const XImage* image = FImage->Image;
  const std::size_t bytes = std::size_t(image->bytes_per_line) * image->height;
  if (FLast.size() == bytes && std::memcmp(FLast.data(), image->data, bytes) == 0)
    return true;
  FLast.assign(image->data, image->data + bytes);
  return false;
}

void TXOutside::DropEvents()
{
  // The round trip brings in the events of requests the server has already handled, so they are
  // dropped too.
  XSync(FDisplay, False);
  while (XPending(FDisplay)) {
    XEvent e;
    XNextEvent(FDisplay, &e);
  }
}

// Returns when the first drawing that touches FArea was taken from the queue, or -1 after ms
// milliseconds. FDrawn becomes the rectangle around all such drawings taken in that pass.
std::int64_t TXOutside::NextDamage(int ms)
{
  const std::int64_t end = MonotonicNs() + std::int64_t(ms) * 1'000'000;
  std::int64_t hit = -1;
  for (;;) {
    while (XPending(FDisplay)) {
      XEvent e;
      XNextEvent(FDisplay, &e);
      if (e.type != FDamageEvent + XDamageNotify)
        continue;
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
      const TXArea drawn{d.area.x, d.area.y, d.area.width, d.area.height};
      if (!FArea.Intersects(drawn))
        continue;
      if (hit < 0) {
        hit = MonotonicNs();
        FDrawn = drawn;
      } else {
        // Right and bottom come first, as they need the old X and Y. 20x20 at (10,10) joined with
        // 10x10 at (25,5) gives 25x25 at (10,5).
        const int right = std::max(FDrawn.X + FDrawn.W, drawn.X + drawn.W);
        const int bottom = std::max(FDrawn.Y + FDrawn.H, drawn.Y + drawn.H);
        FDrawn.X = std::min(FDrawn.X, drawn.X);
        FDrawn.Y = std::min(FDrawn.Y, drawn.Y);
        FDrawn.W = right - FDrawn.X;
        FDrawn.H = bottom - FDrawn.Y;
      }
    }
    // A drawing comes as several requests: those already here are taken before the read.
    if (hit >= 0)
      return hit;
    const std::int64_t left = end - MonotonicNs();
    if (left <= 0)
      return -1;
    // Waits only once Xlib's queue is empty, since events already queued there do not make the
    // socket readable. The minimum of 1 ms avoids spinning on a rest below a millisecond.
    pollfd p{ConnectionNumber(FDisplay), POLLIN, 0};
    ::poll(&p, 1, int(std::max<std::int64_t>(1, left / 1'000'000)));
  }
}

void TXOutside::MovePointer(int rootX, int rootY)
{
  XTestFakeMotionEvent(FDisplay, -1, rootX, rootY, 0);
  XFlush(FDisplay);
}

std::int64_t TXOutside::Click()
{
  // Taken before the requests, so sending them is part of the measured time. The click lands
  // wherever MovePointer left the pointer.
  const std::int64_t t = MonotonicNs();
  XTestFakeButtonEvent(FDisplay, 1, True, 0);
  XTestFakeButtonEvent(FDisplay, 1, False, 0);
  XFlush(FDisplay);
  return t;
}

// Compares 4-byte pixels; an empty picture counts as uniform.
bool TXOutside::LastUniform() const
{
  const auto* px = reinterpret_cast<const std::uint32_t*>(FLast.data());
  const std::size_t n = FLast.size() / 4;
  return std::all_of(px, px + n, [first = n ? px[0] : 0u](std::uint32_t p) { return p == first; });
}

// Returns once quietMs have passed since the last new picture, or at the timeout with whatever was
// found. With 20 ms of quiet, changes at 5 and 12 ms end the wait just after 32 ms.
TXChange TXOutside::WaitForChange(int quietMs, int timeoutMs, std::int64_t changedAt)
{
  TXChange c;
  // A change the caller already saw counts as the first picture but gets no entry in Seen.
  if (changedAt >= 0) {
    c.FirstNs = c.LastNs = changedAt;
    c.Pictures = 1;
  }
  const std::int64_t deadline = MonotonicNs() + std::int64_t(timeoutMs) * 1'000'000;
  const std::int64_t quiet = std::int64_t(quietMs) * 1'000'000;
  for (;;) {
    const std::int64_t now = MonotonicNs();
    if (now > deadline || (c.Changed() && now - c.LastNs > quiet))
      return c;
    std::int64_t at = -1;
    if (FPoll) {
      if (!Read())
        return c;
      at = MonotonicNs();
      FDrawn = FArea;
    } else {
      const std::int64_t wait = c.Changed() ? c.LastNs + quiet - now : deadline - now;
      // The added millisecond makes up for the division rounding down: 7.4 ms left waits 8, so the
      // check above then ends the loop.
      at = NextDamage(int(std::max<std::int64_t>(1, wait / 1'000'000 + 1)));
      if (at < 0)
        continue;
      if (!Read())
        return c;
    }
    // A drawing that leaves the same pixels neither counts nor prolongs the quiet time.
    if (!SameAsLast()) {
      if (!c.Changed())
        c.FirstNs = at;
      c.LastNs = at;
      ++c.Pictures;
      c.Seen.push_back({at, FDrawn});
    }
  }
}

TInstantWindow::~TInstantWindow()
{
  // The byte in the pipe wakes the thread from its poll, which could otherwise last up to a
  // second. The join comes before the pipe and the connection are closed, because Run uses both.
  FStop = true;
  if (FWake[1] >= 0)
    (void)::write(FWake[1], "x", 1);
  if (FThread.joinable())
    FThread.join();
  for (int fd : FWake)
    if (fd >= 0)
      ::close(fd);
  if (FDisplay) {
    XDestroyWindow(FDisplay, FWindow);
    XCloseDisplay(FDisplay);
  }
}

bool TInstantWindow::Open(const TXArea& place, bool roundTrip)
{
  FRoundTrip = roundTrip;
  FDisplay = XOpenDisplay(nullptr);
  if (!FDisplay || ::pipe(FWake) != 0)
    return false;
  XSetWindowAttributes a{};
  a.override_redirect = True; // placed where asked, under a window manager too
  a.background_pixel = BlackPixel(FDisplay, DefaultScreen(FDisplay));
  a.event_mask = ButtonPressMask | ExposureMask | StructureNotifyMask;
  FWindow = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), place.X, place.Y, unsigned(place.W),
                          unsigned(place.H), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
  XMapRaised(FDisplay, FWindow);
  // MapNotify arrives because of StructureNotifyMask. Events dropped here do no harm, as Run
  // paints once at its start.
  for (;;) {
    XEvent e;
    XNextEvent(FDisplay, &e);
    if (e.type == MapNotify)
      break;
  }
  XSync(FDisplay, False);
  // From here until the join the connection belongs to Run.
  FThread = std::thread([this] { Run(); });
  return true;
}

void TInstantWindow::Run()
{
  GC gc = XCreateGC(FDisplay, FWindow, 0, nullptr);
  unsigned long colour = 0x204080;
  XWindowAttributes a{};
  XGetWindowAttributes(FDisplay, FWindow, &a);
  const auto fill = [&] {
    XSetForeground(FDisplay, gc, colour);
    XFillRectangle(FDisplay, FWindow, gc, 0, 0, unsigned(a.width), unsigned(a.height));
    XFlush(FDisplay);
  };
  fill();
  while (!FStop) {
    while (XPending(FDisplay)) {
      XEvent e;
      XNextEvent(FDisplay, &e);
      if (e.type == ButtonPress) {
        if (FRoundTrip)
          XSync(FDisplay, False);
        // Flips all 24 colour bits, 0x204080 to 0xDFBF7F and back, so each click changes every
        // pixel.
        colour ^= 0xFFFFFF;
        fill();
      } else if (e.type == Expose && e.xexpose.count == 0) {
        // Reached at the last Expose of a series, so one fill covers them all.
        fill();
      }
    }
    pollfd p[2] = {{ConnectionNumber(FDisplay), POLLIN, 0}, {FWake[0], POLLIN, 0}};
    ::poll(p, 2, 1000);
  }
  XFreeGC(FDisplay, gc);
}

// Gives the milliseconds from each click to the first changed picture. Clicks without a change
// within 2 s are left out, so there may be fewer values than clicks; a window that cannot be
// opened or watched gives none.
std::vector<double> CalibrateOutside(TXOutside& x, int clicks, const TXArea& place, bool roundTrip)
{
  std::vector<double> ms;
  TInstantWindow window;
  if (!window.Open(place, roundTrip))
    return ms;
  TXArea onScreen;
  // The watched area is relative to the window, while the pointer below needs the root position
  // from Place.
  if (!x.Place(window.Id(), &onScreen) || !x.Watch(window.Id(), {0, 0, place.W, place.H}))
    return ms;
  x.MovePointer(onScreen.X + place.W / 2, onScreen.Y + place.H / 2);
  SleepMsXOutside(100);
  for (int i = 0; i < clicks; ++i) {
    // A fresh reference keeps leftovers of the previous click out of this sample.
    x.TakeReference();
    const std::int64_t t0 = x.Click();
    const TXChange c = x.WaitForChange(20, 2000);
    if (c.Changed())
      ms.push_back(double(c.FirstNs - t0) / 1e6);
    SleepMsXOutside(30);
  }
  x.Unwatch();
  return ms;
}
