# SPDX-License-Identifier: MIT
"""What the cases of korvane-cli.exe share: several simulators mapped as COM ports at once (one
Wine session for all the runs of a case), the tool run under Wine as a console program with its
output in pipes, and the Linux build's korvane-cli beside it for the same image.

A console program needs no X server; the case's X server (wine_case.main) is there for Wine
itself. The Wine session is started apart, before the first run (start_session)."""
import os
import pty
import select
import signal
import subprocess
import threading
import tty

from wine_case import check_equal  # first: it puts the display tier's helpers on the path
from programs import Device  # noqa: E402
from xsession import wait_until  # noqa: E402


class Cli:
    def __init__(self, context):
        self.context = context
        self.session = context.session
        self.prefix = context.prefix
        self.exe = os.path.join(context.args.windows_bin, "korvane-cli.exe")
        self.devsim = os.path.join(context.args.linux_bin, "korvane-devsim")
        self.linux_cli = os.path.join(context.args.linux_bin, "korvane-cli")

    def devices(self, boards, others=None):
        """One simulator per {"COM5": [flags], ...}, each serving download after download, and
        the ports mapped to them, with `others` ({"COM4": path}) beside them; returns
        {"COM5": Device, ...}."""
        devices = {port: Device(self.session, self.devsim, *flags, name=port.lower())
                   for port, flags in boards.items()}
        ports = {port: d.link for port, d in devices.items()}
        ports.update(others or {})
        self.prefix.map_ports(self.session.env, ports)
        self.start_session()
        return devices

    def start_session(self):
        """The wineserver, kept, and the session's own processes (services, device drivers),
        started by a program of no account: they inherit its pipes, which would otherwise be the
        first run's, and hold them open after it."""
        quiet = dict(env=self.prefix.env(self.session.env), stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        subprocess.run(["wineserver", "-p"], check=True, **quiet)
        subprocess.run(["wine", "cmd", "/c", "exit"], check=True, **quiet)

    def run(self, *args, timeout=60, stdin=b""):
        """korvane-cli.exe with `args` to its end, fed `stdin` through a pipe: (exit status,
        standard output, standard error), both texts UTF-8."""
        result = subprocess.run(["wine", self.exe, *args], env=self.prefix.env(self.session.env),
                                cwd=self.session.dir, input=stdin, capture_output=True,
                                timeout=timeout)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def start(self, *args):
        """korvane-cli.exe started; its output goes to files in the case's folder."""
        out = open(os.path.join(self.session.dir, "cli.out"), "wb")
        err = open(os.path.join(self.session.dir, "cli.err"), "wb")
        return subprocess.Popen(["wine", self.exe, *args], env=self.prefix.env(self.session.env),
                                cwd=self.session.dir, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=err)

    def interrupt(self, process):
        """Ctrl+C as a Linux terminal gives it: SIGINT to the program's process, which Wine
        hands to the program as the console's Ctrl+C event."""
        process.send_signal(signal.SIGINT)

    def output(self):
        """What the program started last wrote on standard error so far."""
        with open(os.path.join(self.session.dir, "cli.err"), encoding="utf-8") as f:
            return f.read()

    def stdout(self):
        with open(os.path.join(self.session.dir, "cli.out"), encoding="utf-8") as f:
            return f.read()

    def linux_frames(self, image):
        """The frames the Linux build's korvane-cli sends for `image`, on a simulator of its
        own."""
        device = Device(self.session, self.devsim, serve=False, name="linux")
        result = subprocess.run([self.linux_cli, "flash", image, "--port", device.link, "-q"],
                                capture_output=True, timeout=60)
        check_equal(result.returncode, 0, "the Linux korvane-cli's exit status")
        wait_until(lambda: device.process.poll() is not None, 10, "the Linux run's simulator")
        return frames_of(device.report()["downloads"][-1])


class Echo:
    """A pty whose far end sends back every byte it is sent, as a cable looped back would: for
    the line's own checks. Its thread ends with stop()."""

    def __init__(self):
        self.master, self.slave = pty.openpty()  # the slave held: no hang-up between openers
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stopping.is_set():
            if select.select([self.master], [], [], 0.1)[0]:
                os.write(self.master, os.read(self.master, 4096))

    def stop(self):
        self.stopping.set()
        self.thread.join(timeout=10)
        os.close(self.master)
        os.close(self.slave)


def downloads(device, count, timeout=10):
    """The simulator's record once it holds `count` ended downloads: it writes the record after
    each one, which may come a moment after the tool has ended."""
    def ended():
        try:
            record = device.report()["downloads"]
        except (OSError, ValueError):
            return None
        return record if len(record) >= count else None
    return wait_until(ended, timeout, f"{count} downloads in {device.report_path}")


def frames_of(download):
    return [frame["bytes"] for frame in download["frames"]]
