#!/usr/bin/python3
"""The real Chimewell on its own X server (Xvfb 1024 x 768), with a window manager
(openbox), a notification area that may come later (trayer) and a second process that
writes the appointment file.

  ChimewellUnderXvfb.py tray <build> <screenshot folder>
      Starts Chimewell before the notification area: its window shows whole on the
      screen; "Schließen" takes it down and a second start brings it forward again;
      trayer comes: the window goes into it; a click on the icon shows the window
      again; another program taking the focus, and minimizing, send it back to the tray.
      A screenshot of each state. Exit status 0 when every state was as expected.
  ChimewellUnderXvfb.py alarm <build> <screenshot folder>
      The alarm window while the user types into another program, on a session bus of
      its own whose notification service takes every call and never answers: an alarm
      comes while Return is typed into another program's window: the window is up within
      the poll's second, the keys do not reach it and the reminder stays on in the file;
      once the user switches to it, Return acknowledges it; the next alarm comes in its
      second too. Exit status 0 when every step was as expected.
  ChimewellUnderXvfb.py latency <build> <screenshot folder> [minutes]
      The generated 50,000 appointments (reminders off), three X servers side by side: a
      quiet file, and a second process changing the file every 2 s and every 250 ms. Each
      minute one reminder falls due at the minute's start: the sample is the time from
      that moment to the alarm window on the screen. Between those, reminders made due by
      a write at random moments give a second figure (it includes the wait for the next
      poll, up to a second). Prints median and maximum; a screenshot of one alarm per
      rhythm. Exit status 0 when every minute sample is under 1.1 s.
"""
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SCREEN = (1024, 768)
# How long a wait for a window or a state may last before it counts as failed. Each wait
# ends the moment its state is there; the deadline is only a safety net for a machine
# that is busy with other programs (a test that waited a fixed time failed there).
DEADLINE = 60.0
# The alarm mode's bound on an alarm's lateness: far above the poll's second even on a
# busy machine, far below the 25 s a call to the hung notification service would hold it.
HUNG_BOUND_MS = 12000


def now_ms():
    return time.time_ns() / 1e6


class Session:
    def __init__(self, build, shots):
        self.build = os.path.abspath(build)
        self.shots = os.path.abspath(shots)
        os.makedirs(self.shots, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="chimewell-xvfb-")
        self.procs = []
        self.display = None
        home = self.work
        self.env = dict(os.environ)
        self.env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
                        XDG_DOCUMENTS_DIR=home + "/Documents", XDG_RUNTIME_DIR=home + "/runtime",
                        QT_QPA_PLATFORM="xcb")
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        for d in ("Documents/Marlevio/Daten", ".config", "runtime"):
            os.makedirs(os.path.join(home, d), exist_ok=True)
        os.chmod(home + "/runtime", 0o700)
        self.data = home + "/Documents/Marlevio/Daten/"
        self.term_file = self.data + "Marlevio.ter"

    def start(self, args, **kw):
        p = subprocess.Popen(args, env=self.env, **kw)
        self.procs.append(p)
        return p

    def xserver(self):
        # Xvfb picks a free display itself and names it once it takes connections, so two
        # sessions started at the same time never share one. -noreset: without it the server
        # starts over each time its last client leaves and drops a connection that arrives
        # meanwhile (see tests/support/OwnXvfb.sh).
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp",
                    "-noreset"],
                   stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as named:
            number = named.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display
        if not self.wait(lambda: self.run(["xdpyinfo"], check=False).returncode == 0, step=0.05):
            raise RuntimeError("Xvfb did not start")

    def run(self, args, check=True):
        return subprocess.run(args, env=self.env, check=check, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True)

    def window_manager(self):
        """Starts openbox and answers once it has taken the screen (its check window is
        announced on the root window): a window mapped before that is not managed, and
        activating one fails."""
        self.start(["openbox", "--sm-disable"], stderr=subprocess.DEVNULL)
        return bool(self.wait(
            lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout,
            step=0.02))

    def tray(self):
        self.trayer = self.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                  "--width", "120", "--height", "24", "--transparent", "false",
                                  "--tint", "0xdddddd", "--SetDockType", "true"],
                                 stderr=subprocess.DEVNULL)

    def chimewell(self):
        self.program = self.start([self.build + "/reminder/Chimewell"], stderr=subprocess.PIPE, text=True)

    def writer(self, *args):
        return self.run([self.build + "/reminder/chimewell_term_writer", *args])

    def windows(self, name):
        """Ids of the viewable top-level windows with that exact name."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name], check=False).stdout
        return [w for w in out.split() if w]

    def wait(self, predicate, timeout=DEADLINE, step=0.005):
        end = time.time() + timeout
        while time.time() < end:
            value = predicate()
            if value:
                return value
            time.sleep(step)
        return None

    def idle(self, process, span=0.0):
        """Waits until the program has handled what it was sent: its main thread asleep in
        the event loop and no CPU time used over three looks in a row, and at least `span`
        seconds long (a span over one of its timers' periods has their tick in it)."""
        last, same, since = None, 0, time.time()
        end = time.time() + DEADLINE
        while time.time() < end:
            try:
                with open("/proc/%d/stat" % process.pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                return False
            now = (fields[0], int(fields[11]) + int(fields[12]))
            if now[0] == "S" and now == last:
                same += 1
            else:
                same, since = 0, time.time()
            if same >= 3 and time.time() - since >= span:
                return True
            last = now
            time.sleep(0.03)
        return False

    def geometry(self, window):
        out = self.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def settled_geometry(self, window, still=0.3):
        """The window's geometry once it has stopped changing (the window manager's
        placing, a slide): the same value read for `still` seconds."""
        last, since = None, time.time()
        end = time.time() + DEADLINE
        while time.time() < end:
            now = self.geometry(window)
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= still:
                break
            time.sleep(0.02)
        return last

    def active_window(self):
        """The active window's id as xdotool prints it (decimal), or ""."""
        return self.run(["xdotool", "getactivewindow"], check=False).stdout.strip()

    def activate(self, window):
        """Asks the window manager to activate the window and answers once it is active.
        (xdotool's own --sync waits without an end.)"""
        want = str(int(window, 0))
        self.run(["xdotool", "windowactivate", window], check=False)
        return bool(self.wait(lambda: self.active_window() == want, step=0.02))

    def shot(self, name):
        path = os.path.join(self.shots, name)
        self.run(["import", "-display", self.display, "-window", "root", path])
        return path

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(3)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def tray_mode(s):
    failures = []

    def expect(cond, text):
        print(("ok   " if cond else "FAIL ") + text)
        if not cond:
            failures.append(text)

    open(s.term_file, "wb").close()
    s.xserver()
    expect(s.window_manager(), "the window manager has taken the screen")
    s.chimewell()
    main = s.wait(lambda: s.windows("Chimewell"))
    expect(bool(main), "without a notification area the window shows")
    if not main:
        return 1
    main = main[0]
    x, y, w, h = s.settled_geometry(main)
    expect(x >= 0 and y >= 0 and x + w <= SCREEN[0] and y + h <= SCREEN[1],
           "the window lies whole on the 1024 x 768 screen (%d,%d %dx%d)" % (x, y, w, h))
    s.shot("chimewell-1-no-tray.png")

    # "Schließen" (Escape) without a notification area: the window goes down and nothing of
    # the program is in view. A second start brings it forward and ends quietly.
    expect(s.activate(main), "the window takes the focus")
    s.run(["xdotool", "key", "--window", main, "Escape"], check=False)
    down = s.wait(lambda: not s.windows("Chimewell"), timeout=DEADLINE)
    expect(bool(down), "\"Schließen\" without a notification area: the window goes down")
    second = s.start([s.build + "/reminder/Chimewell"], stderr=subprocess.PIPE, text=True)
    ended = s.wait(lambda: second.poll() is not None, timeout=DEADLINE)
    if not ended:
        s.shot("chimewell-1b-second-start-hangs.png")
        second.kill()
    expect(bool(ended) and second.returncode == 0, "the second start ends by itself, without a message to answer")
    back = s.wait(lambda: s.windows("Chimewell"), timeout=DEADLINE)
    expect(bool(back), "the second start brings the running one's window forward")
    time.sleep(0.3)
    s.shot("chimewell-1b-second-start.png")
    if back:
        main = back[0]

    s.tray()
    gone = s.wait(lambda: not s.windows("Chimewell"))
    expect(bool(gone), "a notification area that comes later: the window moves into it")
    time.sleep(0.5)
    s.shot("chimewell-2-tray-came.png")

    # The icon sits in trayer's strip at the top right of the screen; clicked once the
    # program has settled (its icon docked and drawn).
    def click_icon():
        s.idle(s.program)
        s.run(["xdotool", "mousemove", str(SCREEN[0] - 12), "12", "click", "1"])
    click_icon()
    shown = s.wait(lambda: s.windows("Chimewell"))
    expect(bool(shown), "a click on the tray icon shows the window")
    time.sleep(0.5)
    s.shot("chimewell-3-tray-click.png")

    other = s.start(["xmessage", "-geometry", "+20+500", "Ein anderes Programm"])
    xm = s.wait(lambda: s.windows("xmessage"))
    if xm:
        s.run(["xdotool", "windowactivate", xm[0]], check=False)
    gone = s.wait(lambda: not s.windows("Chimewell"))
    expect(bool(gone), "another program takes the focus: the window goes into the tray")
    time.sleep(0.3)
    s.shot("chimewell-4-deactivated.png")
    other.kill()

    click_icon()
    shown = s.wait(lambda: s.windows("Chimewell"))
    expect(bool(shown), "the tray icon again shows the window")
    if shown:
        s.run(["xdotool", "windowminimize", shown[0]], check=False)
    gone = s.wait(lambda: not s.windows("Chimewell"))
    expect(bool(gone), "minimized: the window goes into the tray")
    time.sleep(0.3)
    s.shot("chimewell-5-minimized.png")

    s.trayer.kill()
    back = s.wait(lambda: s.windows("Chimewell"))
    expect(bool(back), "the notification area goes away: the window comes back")
    s.shot("chimewell-6-tray-gone.png")
    return 1 if failures else 0


def session_bus(s):
    """A session bus of the test's own, with the notification service that never answers."""
    bus = s.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE, text=True)
    s.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    service = s.start([s.build + "/tests/reminder/chimewell_hung_notifications"], stdout=subprocess.PIPE, text=True)
    return service, service.stdout.readline().strip() == "ready"


def alarm_mode(s):
    failures = []

    def expect(cond, text):
        print(("ok   " if cond else "FAIL ") + text, flush=True)
        if not cond:
            failures.append(text)

    def remind(id):
        return s.writer("--remind", s.data, id).stdout.strip()

    open(s.term_file, "wb").close()
    s.xserver()
    expect(s.window_manager(), "the window manager has taken the screen")
    service, ready = session_bus(s)
    expect(ready, "the notification service that never answers owns its name on the bus")
    # The program the user is typing into.
    xm = s.start(["xmessage", "-geometry", "+20+200", "Ein anderes Programm"], stderr=subprocess.PIPE, text=True)
    other = s.wait(lambda: s.windows("xmessage"))
    expect(bool(other), "another program is on the screen")
    if not other:
        print("xmessage:", "running" if xm.poll() is None else "ended %s" % xm.returncode, flush=True)
        print(s.run(["xwininfo", "-root", "-tree"], check=False).stdout, flush=True)
        return 1
    other = other[0]
    s.chimewell()
    # Shown means polling: the program reads the file and arms its poll before its
    # window comes up.
    main = s.wait(lambda: s.windows("Chimewell"))
    expect(bool(main), "Chimewell is up")
    if not main:
        return 1
    # The window manager gives the new window the focus; the user goes back to typing.
    s.wait(lambda: s.active_window() == str(int(main[0], 0)), timeout=5, step=0.02)
    if not s.activate(other):
        expect(False, "the other program has the focus again")
        return 1

    due = float(s.writer("--due", s.data, "000001").stdout.strip())
    card = s.wait(lambda: s.windows("Terminerinnerung"), step=0.002)
    late = now_ms() - due
    expect(bool(card), "the alarm comes")
    if not card:
        return 1
    card = card[0]
    # The alarm rings at the first poll after it fell due (how soon is measured by the
    # latency mode on a quiet machine). Here it only must not wait for the hung service:
    # a call that waited for it would hold the poll for the bus's timeout (25 s).
    expect(late < HUNG_BOUND_MS, "the alarm window is up %.0f ms after the reminder became due" % late)
    # Return typed into the other program while the card appears and slides in: at
    # least the time a user takes for it, and until the card rests in its place.
    focused = set()
    started, last, still_since = time.time(), None, time.time()
    while time.time() - started < DEADLINE:
        focused.add(s.run(["xdotool", "getwindowfocus"], check=False).stdout.strip())
        s.run(["xdotool", "key", "Return"], check=False)
        place = s.run(["xdotool", "getwindowgeometry", card], check=False).stdout
        if place != last:
            last, still_since = place, time.time()
        if time.time() - started >= 1.5 and time.time() - still_since >= 0.3:
            break
        time.sleep(0.03)
    # The last key through the X server to whichever window has the focus, and handled.
    s.run(["xdpyinfo"], check=False)
    s.idle(s.program)
    expect(str(int(card)) not in focused and card not in focused, "the card never had the keyboard focus")
    expect(bool(s.windows("Terminerinnerung")), "Return typed into another program leaves the alarm open")
    expect(remind("000001") == "1", "and the reminder on in the file")
    s.shot("chimewell-alarm-unfocused.png")

    # The user switches to the card: now Return is for it.
    switched = s.activate(card)
    expect(switched, "the user switches to the card")
    if not switched:
        return 1
    typed = now_ms()
    s.run(["xdotool", "key", "Return"], check=False)
    closed = s.wait(lambda: not s.windows("Terminerinnerung"))
    # The notice of this alarm is still held by the service: a program waiting for it
    # would take the key only when the bus gives up.
    took = now_ms() - typed
    expect(bool(closed) and took < HUNG_BOUND_MS,
           "switched to, the card takes Return and closes (%.0f ms)" % took)
    expect(bool(s.wait(lambda: remind("000001") == "0")), "the acknowledgement clears the reminder")

    # The next alarm is not held up by the first notice the service still holds.
    due = float(s.writer("--due", s.data, "000002").stdout.strip())
    card = s.wait(lambda: s.windows("Terminerinnerung"), step=0.002)
    late = now_ms() - due
    expect(bool(card) and late < HUNG_BOUND_MS, "the next alarm is up %.0f ms after it became due" % late)
    calls = 0
    service.terminate()
    out = service.communicate(timeout=DEADLINE)[0]
    calls = out.count("Notify")
    expect(calls >= 2, "each alarm sent its notice (%d calls taken, none answered)" % calls)
    return 1 if failures else 0


def alarm_sample(s, since_ms, shot=None):
    """Waits for the alarm window; answers the milliseconds from since_ms to its showing
    and closes it with a click on the card (the acknowledgement is written then)."""
    found = s.wait(lambda: s.windows("Terminerinnerung"), timeout=10, step=0.002)
    shown = now_ms()
    if not found:
        return float("inf")
    if shot:
        time.sleep(0.8)  # the slide-in
        s.shot(shot)
    x, y, w, h = s.geometry(found[0])
    s.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
    s.wait(lambda: not s.windows("Terminerinnerung"), timeout=5)
    return shown - since_ms


def latency_session(s, every, minutes, out):
    """One rhythm of the writer on its own X server. Each minute one reminder falls due at
    the minute's start (written five seconds before); between those minutes more are made
    due at random moments by a write. Both kinds of samples go to out."""
    s.run([s.build + "/bench/marlevio_gen_data", s.data])
    s.writer("--mute", s.data)
    s.xserver()
    s.window_manager()
    s.tray()
    time.sleep(0.5)
    s.chimewell()
    time.sleep(2.0)
    writer = None
    if every:
        writer = s.start([s.build + "/reminder/chimewell_term_writer", "--every", str(every), "3600", s.data],
                         stdout=subprocess.DEVNULL)
    name = "quiet" if not every else "%dms" % every
    serial = 0
    for k in range(minutes):
        start = time.time()
        boundary = (int(start) // 60 + 1) * 60
        if boundary - start < 8:
            boundary += 60
        # Made due at random moments until shortly before the minute.
        while time.time() < boundary - 10:
            time.sleep(random.uniform(0.2, 1.2))
            serial += 1
            due = float(s.writer("--due", s.data, "8%05d" % serial).stdout.strip())
            out["write"].append(alarm_sample(s, due))
        time.sleep(max(0.0, boundary - 5 - time.time()))
        serial += 1
        at = time.strftime("%H:%M", time.localtime(boundary))
        s.writer("--due", s.data, "9%05d" % serial, at)
        time.sleep(max(0.0, boundary - time.time() - 0.5))
        out["minute"].append(alarm_sample(s, boundary * 1000.0,
                                          "chimewell-alarm-%s.png" % name if k == 0 else None))
    if writer:
        writer.send_signal(signal.SIGTERM)
        writer.wait()


def latency_mode(build, shots, minutes):
    rhythms = ((0, "quiet file"), (2000, "file changed every 2 s"), (250, "file changed every 250 ms"))
    results = {}
    threads = []
    sessions = []
    import threading
    for every, label in rhythms:
        s = Session(build, shots)
        sessions.append(s)
        results[label] = {"minute": [], "write": []}
        t = threading.Thread(target=latency_session, args=(s, every, minutes, results[label]))
        t.start()
        threads.append(t)
    for t in threads:
        t.join()
    for s in sessions:
        s.close()
    ok = True
    print("Alarm latency of the real Chimewell (50,000 appointments, Xvfb, openbox, trayer):")
    for _, label in rhythms:
        m = results[label]["minute"]
        w = results[label]["write"]
        print("  %-26s from the reminder minute: %d alarms, median %.0f ms, max %.0f ms;"
              " from a write that made one due: %d alarms, median %.0f ms, max %.0f ms"
              % (label, len(m), statistics.median(m), max(m), len(w), statistics.median(w) if w else 0,
                 max(w) if w else 0), flush=True)
        ok = ok and max(m) < 1100
    return 0 if ok else 1


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("tray", "alarm", "latency"):
        print(__doc__)
        return 2
    if sys.argv[1] == "latency":
        return latency_mode(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 5)
    s = Session(sys.argv[2], sys.argv[3])
    try:
        return alarm_mode(s) if sys.argv[1] == "alarm" else tray_mode(s)
    finally:
        s.close()


if __name__ == "__main__":
    sys.exit(main())
