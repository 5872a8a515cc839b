# SPDX-License-Identifier: MIT
"""The real programs of a case: korvane-devsim on a pseudo-terminal as the device on COM 1, and
the korvane executable with COM 1 pointing at it, each a process of its own."""
import fcntl
import glob
import json
import os
import signal
import struct
import subprocess

from xsession import wait_until

MAIN_TITLE = "^Korvane-V1.0"
# _IOR('T', 0x40, int): whether the terminal's exclusive flag is up. Root opens a terminal in
# spite of the flag, so it is read, not merely tried.
TIOCGEXCL = 0x80045440


class Device:
    """The simulated boot loader; its report says what crossed the wire."""

    def __init__(self, session, devsim, *flags, serve=True, name="com1", logged=False):
        """`name` tells several simulators of one case apart: their links, reports and logs.
        A `logged` simulator logs every frame and reply (log()), for a case that waits for a
        download to reach a point that the report, written once a download ends, cannot show."""
        self.link = os.path.join(session.dir, name)
        self.report_path = os.path.join(session.dir, "report.json" if name == "com1"
                                        else f"report-{name}.json")
        self.log_path = os.path.join(session.dir, f"devsim-{name}.log")  # as session.log names it
        args = [devsim, "--link", self.link, "--report", self.report_path,
                "--verbose" if logged else "--quiet", *flags]
        if serve:
            args.append("--serve")
        out = session.log(f"devsim-{name}") if logged else subprocess.DEVNULL
        self.process = session.start(args, "devsim", stdout=out)
        wait_until(lambda: os.path.islink(self.link) or self.process.poll() is not None, 10,
                   "the simulator's pty")
        if self.process.poll() is not None:
            raise AssertionError(f"korvane-devsim ended with {self.process.returncode}")

    def report(self):
        with open(self.report_path, encoding="utf-8") as f:
            return json.load(f)

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        """Ends the simulator; it writes its final report on the way out."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        return self.process.wait(timeout=10)


class Korvane:
    def __init__(self, session, program, device, extra_env=None):
        env = dict(session.env, KORVANE_COM1=device.link)
        env.update(extra_env or {})
        self.session = session
        self.process = session.start([program], "korvane", env=env, cwd=session.dir)

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=15):
        wait_until(lambda: not self.running(), timeout, "korvane to end")
        return self.process.returncode

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()


def port_is_free(device_path, holder_pid):
    """True when nothing holds the port: it opens, no exclusive flag is left up, an exclusive
    flock is granted, and no lock file in /run/lock names the old holder."""
    try:
        fd = os.open(device_path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return False
    try:
        if struct.unpack("i", fcntl.ioctl(fd, TIOCGEXCL, bytes(4)))[0]:
            return False
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        return False
    finally:
        os.close(fd)
    for lock in glob.glob("/run/lock/LCK..*") + glob.glob("/var/lock/LCK..*"):
        try:
            with open(lock, encoding="ascii", errors="replace") as f:
                if f.read().strip() == str(holder_pid):
                    return False
        except OSError:
            continue
    return True
