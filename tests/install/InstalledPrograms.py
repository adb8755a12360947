#!/usr/bin/python3
"""Both programs as a user gets them from an installation, not from the build tree.

  InstalledPrograms.py <build> <source> <screenshot folder>

Installs the build into a temporary DESTDIR (prefix /usr), checks what went where, checks
the desktop entries with desktop-file-validate and the AppStream metadata with
appstreamcli, and then, in a mount namespace of its own where the build and source trees
are covered by empty folders and with an environment that names neither, starts the
installed Marlevio and Chimewell on an X server of their own and opens help with F1 in
each. Exit status 0 when every check held.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

failures = []


def expect(cond, text):
    print(("ok   " if cond else "FAIL ") + text, flush=True)
    if not cond:
        failures.append(text)
    return cond


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def install(build, dest):
    env = dict(os.environ, DESTDIR=dest)
    r = run(["cmake", "--install", build, "--prefix", "/usr"], env=env)
    if not expect(r.returncode == 0, "cmake --install into a DESTDIR"):
        print(r.stdout, r.stderr)
        return False
    usr = dest + "/usr"
    expected = [
        "bin/Marlevio", "bin/Chimewell",
        "lib/marlevio/libmarlevio_map.so", "lib/marlevio/libmarlevio_sound.so",
        "share/marlevio/help/Marlevio/index.html", "share/marlevio/help/Chimewell/index.html",
        "share/applications/org.marlevio.organizer.desktop", "share/applications/org.marlevio.chimewell.desktop",
        "share/metainfo/org.marlevio.organizer.metainfo.xml", "share/metainfo/org.marlevio.chimewell.metainfo.xml",
        "share/icons/hicolor/scalable/apps/org.marlevio.organizer.svg",
        "share/icons/hicolor/48x48/apps/org.marlevio.organizer.png",
        "share/icons/hicolor/256x256/apps/org.marlevio.chimewell.png",
    ]
    for rel in expected:
        expect(os.path.isfile(os.path.join(usr, rel)), "installed: " + rel)
    expect(sorted(os.listdir(usr + "/bin")) == ["Chimewell", "Marlevio"], "bin/ holds the two programs and nothing else")
    for folder, pattern in (("share/applications", ".desktop"), ("share/metainfo", ".xml")):
        files = [os.path.join(usr, folder, f) for f in sorted(os.listdir(os.path.join(usr, folder))) if f.endswith(pattern)]
        tool = ["desktop-file-validate"] if pattern == ".desktop" else ["appstreamcli", "validate", "--no-net"]
        r = run(tool + files)
        expect(r.returncode == 0 and "error" not in (r.stdout + r.stderr).lower(),
               " ".join(tool[:2]) + " of " + folder + (": " + (r.stdout + r.stderr).strip() if r.returncode else ""))
    return True


class XServer:
    def __init__(self, work):
        read, write = os.pipe()
        # -noreset: see tests/support/OwnXvfb.sh (a start racing a reset is dropped).
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset",
                                      "-screen", "0", "1280x800x24"],
                                     pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(5)


def windows(env, name):
    r = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name], env=env)
    return r.stdout.split()


def wait_for(check, seconds):
    end = time.time() + seconds
    while time.time() < end:
        got = check()
        if got:
            return got
        time.sleep(0.05)
    return None


def press(env, window, key):
    # `windowfocus --sync` has no limit of its own; each try is bounded, as in the walks.
    for _ in range(3):
        try:
            if run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=5).returncode == 0:
                break
        except subprocess.TimeoutExpired:
            pass
    run(["xdotool", "key", "--window", window, key], env=env)
    run(["xdotool", "key", key], env=env)


def start_and_open_help(env, program, title, help_title, shots, shot_name, procs):
    p = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    procs.append(p)
    main = wait_for(lambda: windows(env, title), 60)
    if not expect(bool(main), "%s shows its window %r" % (os.path.basename(program), title)):
        shown = run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env).stdout.split()
        print("windows shown:", [run(["xdotool", "getwindowname", w], env=env).stdout.strip() for w in shown])
        if p.poll() is not None:
            print("it ended with %s:\n%s" % (p.returncode, p.stderr.read()))
        return
    main = main[0]
    # A notice of the first start (no printer) comes once; it is answered like a user does.
    for notice in ("Hinweis", "Information"):
        box = wait_for(lambda: windows(env, notice), 1.5)
        if box:
            press(env, box[0], "Return")
            wait_for(lambda: not windows(env, notice), 5)
    viewer = None
    for _ in range(3):
        press(env, main, "F1")
        viewer = wait_for(lambda: windows(env, help_title), 10)
        if viewer:
            break
    expect(bool(viewer), "F1 in %s opens %r" % (os.path.basename(program), help_title))
    missing = windows(env, "Fehlermeldung")
    expect(not missing, "no error box (help or module not found)")
    run(["import", "-display", env["DISPLAY"], "-window", "root", os.path.join(shots, shot_name)], env=env)
    # The process maps nothing of the build or source tree.
    with open("/proc/%d/maps" % p.pid) as f:
        maps = f.read()
    expect(env["MARLEVIO_HIDDEN_BUILD"] not in maps and env["MARLEVIO_HIDDEN_SOURCE"] not in maps,
           "%s maps no file of the build or source tree" % os.path.basename(program))


def in_namespace(build, source, shots, work):
    usr = work + "/dest/usr"
    # The build tree first: it may lie inside the source tree, which then hides it too.
    for tree in (build, source):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "hidden", tree], check=True)
    def empty(tree):
        return not os.path.exists(tree) or not os.listdir(tree)
    expect(empty(build) and empty(source), "the build and source trees are out of reach")
    os.chdir(work)
    home = work + "/home"
    for d in ("Documents", ".config", "runtime"):
        os.makedirs(os.path.join(home, d), exist_ok=True)
    os.chmod(home + "/runtime", 0o700)
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_CONFIG_HOME": home + "/.config",
           "XDG_DATA_HOME": home + "/.local/share", "XDG_DOCUMENTS_DIR": home + "/Documents",
           "XDG_RUNTIME_DIR": home + "/runtime", "LANG": "C.UTF-8", "TZ": "Europe/Berlin"}
    # A sanitized build (CI) keeps its options; the leak list is read from a copy.
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    if os.path.isfile(work + "/lsan.supp"):
        env["LSAN_OPTIONS"] = "suppressions=%s/lsan.supp:print_suppressions=0" % work
    x = XServer(work)
    env["DISPLAY"] = x.display
    check_env = dict(env, MARLEVIO_HIDDEN_BUILD=build, MARLEVIO_HIDDEN_SOURCE=source)
    procs = []
    try:
        start_and_open_help(check_env, usr + "/bin/Marlevio", r"Marlevio Organizer \(64-bit\)", "Marlevio Organizer - Hilfe",
                            shots, "installed-marlevio-help.png", procs)
        start_and_open_help(check_env, usr + "/bin/Chimewell", "Chimewell", "Chimewell - Hilfe",
                            shots, "installed-chimewell-help.png", procs)
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        x.close()
    return 1 if failures else 0


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--inside":
        build, source, shots, work = sys.argv[2:6]
        return in_namespace(build, source, shots, work)
    build, source, shots = (os.path.realpath(a) for a in sys.argv[1:4])
    # Covering the trees needs a mount namespace of our own (root, as CI runs); without
    # one the test cannot keep the build out of reach and says it was skipped.
    if subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode != 0:
        print("skipped: no mount namespace can be made here (run as root)")
        return 77
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="marlevio-installed-")
    try:
        if not install(build, work + "/dest"):
            return 1
        supp = os.path.join(source, "tests", "lsan.supp")
        if os.path.isfile(supp):
            shutil.copy(supp, work + "/lsan.supp")
        # The script itself lives in the source tree, which the namespace covers: it runs
        # from a copy.
        shutil.copy(os.path.abspath(__file__), work + "/InstalledPrograms.py")
        inner = subprocess.run(["unshare", "--mount", "--propagation", "private", "/usr/bin/python3",
                                work + "/InstalledPrograms.py", "--inside", build, source, shots, work])
        return 1 if failures or inner.returncode else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
