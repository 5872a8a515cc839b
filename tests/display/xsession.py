# SPDX-License-Identifier: MIT
"""A desktop of the test's own, started from nothing and torn down afterwards.

Xvfb on a display number it picks itself (-displayfd), a private session bus with the
accessibility bus switched on (as a screen reader switches it on), and openbox when the case
needs a window manager. Everything the programs of a case are started with comes from
Session.env; nothing of the caller's display, bus or Qt platform leaks in.

A case that cannot run here (a program missing) exits with SKIP_CODE and the reason on
standard output: ctest reports it as skipped, never as passed. A server that is there but does
not come up fails the case with its log: a loaded machine only makes it slower, and every wait
here is for the server's own word, bounded only against a hang.
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP_CODE = 77


def skip(reason):
    print(f"SKIPPED: {reason}", flush=True)
    sys.exit(SKIP_CODE)


def require_programs(*programs):
    missing = [p for p in programs if not shutil.which(p)]
    if missing:
        skip("not installed: " + ", ".join(missing))


def wait_until(condition, timeout, what, step=0.05):
    """Polls condition() until it returns something true; fails the case after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(step)


def _read_line(fd, timeout, what):
    """The line a starting program writes on fd when it is ready; "" if it ended first.

    Read through the newline: Xvfb writes its number and the newline apart, and ends if the
    pipe is closed before the second write (on a loaded machine the reader often wakes
    between the two)."""
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        data += chunk
    return data.decode().strip()


class Session:
    def __init__(self, window_manager=False, accessibility=True):
        self.window_manager = window_manager
        self.accessibility = accessibility
        self.processes = []
        self.failed = False  # set by a failing case: the programs' logs are printed at the end
        self.env = {}
        self.dir = None

    def __enter__(self):
        needed = ["Xvfb", "xdotool", "xprop", "xwininfo"]
        if self.accessibility:
            needed += ["dbus-daemon", "dbus-send"]
        if self.window_manager:
            needed.append("openbox")
        require_programs(*needed)
        self._tmp = tempfile.TemporaryDirectory(prefix="korvane-display-")
        self.dir = self._tmp.name
        runtime = os.path.join(self.dir, "run")
        os.mkdir(runtime, 0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("QT_", "DBUS_", "WAYLAND_", "XDG_", "AT_SPI"))
                    and k not in ("DISPLAY", "XAUTHORITY")}
        self.env.update(XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        try:
            self._start_x()
            if self.accessibility:
                self._start_bus()
            if self.window_manager:
                self._start_window_manager()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        # The accessibility client library of this process reads the same variables.
        os.environ.update(self.env)
        return self

    def __exit__(self, exc_type, exc, traceback):
        failed = self.failed or (exc_type is not None and not issubclass(exc_type, SystemExit))
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes.clear()
        self._print_trace_lines()
        if failed:
            self._print_logs()
        self._tmp.cleanup()

    def _print_trace_lines(self):
        """The lines the programs wrote on the face's trace channel (KORVANE_TRACE), for the
        test's output: the test command fails a case on any of them."""
        for name in sorted(os.listdir(self.dir)):
            if name.endswith(".log"):
                with open(os.path.join(self.dir, name), errors="replace") as f:
                    for line in f:
                        if line.startswith("fixme:"):
                            print(f"{name}: {line.rstrip()}")

    def _print_logs(self):
        """What the programs of a failed case said, for the test's output."""
        for name in sorted(os.listdir(self.dir)):
            if name.endswith(".log"):
                with open(os.path.join(self.dir, name), errors="replace") as f:
                    lines = f.read().splitlines()[-30:]
                if lines:
                    print(f"--- {name} (last lines)")
                    print("\n".join(lines))

    def log(self, name):
        return open(os.path.join(self.dir, name + ".log"), "wb")

    def start(self, args, log_name, **kwargs):
        """Starts a program of the case in this session; it is ended with the session."""
        process = subprocess.Popen(args, env=kwargs.pop("env", self.env),
                                   stdin=subprocess.DEVNULL, stdout=kwargs.pop("stdout", None)
                                   or self.log(log_name), stderr=subprocess.STDOUT, **kwargs)
        self.processes.append(process)
        return process

    def _start_x(self):
        # Several servers starting at once may race for a number; a server that lost the race
        # ends, and another try picks the next free number.
        for _ in range(5):
            if self._try_start_x():
                return
        with open(os.path.join(self.dir, "xvfb.log"), errors="replace") as f:
            said = " | ".join(f.read().split("\n")[-8:])
        raise AssertionError(f"Xvfb ended five times without a display: {said}")

    def _try_start_x(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log("xvfb"),
            stderr=subprocess.STDOUT)
        os.close(write_end)
        number = _read_line(read_end, 120, "Xvfb to name its display")
        os.close(read_end)
        display = ":" + number

        def answers():
            if xvfb.poll() is not None:
                return "ended"
            probe = subprocess.run(["xprop", "-display", display, "-root", "-len", "0"],
                                   capture_output=True)
            return "up" if probe.returncode == 0 else None
        if number.isdigit() and wait_until(answers, 60, "the X server") == "up":
            self.processes.append(xvfb)
            self.env["DISPLAY"] = display
            return True
        if xvfb.poll() is None:
            xvfb.kill()
        xvfb.wait()
        return False

    def _start_bus(self):
        read_end, write_end = os.pipe()
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
            pass_fds=(write_end,), env=self.env, stdin=subprocess.DEVNULL,
            stdout=self.log("dbus"), stderr=subprocess.STDOUT)
        os.close(write_end)
        self.processes.append(bus)
        address = _read_line(read_end, 120, "the session bus to give its address")
        os.close(read_end)
        if not address:
            raise AssertionError("the session bus ended at its start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # What a desktop does when a screen reader runs: the accessibility bus comes up and
        # says it is enabled, and Qt programs started afterwards publish their widgets on it.
        for switch in ("IsEnabled", "ScreenReaderEnabled"):
            enabled = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--reply-timeout=120000",
                 "--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                 "string:org.a11y.Status", f"string:{switch}", "variant:boolean:true"],
                env=self.env, capture_output=True, timeout=150)
            said = enabled.stderr.decode(errors="replace").strip()
            if enabled.returncode != 0 and "ServiceUnknown" in said:
                skip(f"no accessibility bus (at-spi2-core): {said}")
            if enabled.returncode != 0:
                raise AssertionError(f"the accessibility bus did not switch on: {said}")

    def _start_window_manager(self):
        self.start(["openbox", "--sm-disable"], "openbox")

        def managed():
            root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                  env=self.env, capture_output=True, text=True)
            return "window id" in root.stdout
        wait_until(managed, 20, "openbox to manage the display")
