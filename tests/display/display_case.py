# SPDX-License-Identifier: MIT
"""What every case of the real-display tier shares: its command line, its desktop, the programs
under test, and how it reports. A case is a function of a Context; it fails by raising."""
import argparse
import os
import sys
import time
import traceback

import accessibility
from programs import MAIN_TITLE, Device, Korvane, port_is_free
from xinput import Desktop
from xsession import Session, skip, wait_until

ADD_FILE, START, STOP, PORT_BOX = "添加文件", "开始下载", "停止下载", "COM 1"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise AssertionError(f"{what}: got {actual!r}, expected {expected!r}")


class MainWindow:
    """The running program, seen from outside: its X window and its accessibility tree."""

    def __init__(self, context, korvane):
        self.context = context
        self.korvane = korvane
        self.desktop = context.desktop
        self.window = self.desktop.wait_window(MAIN_TITLE, korvane.pid)
        self.app = accessibility.Application(korvane.pid)
        wait_until(lambda: self.app.focus_name(), 10, "the first control to take the focus")
        self.desktop.focus(self.window)

    def focus(self, expected):
        """The name of the control with the keyboard focus once it is `expected`, or, when the
        focus has not got there within 10 s, the name it has then: a key's effect is waited
        for, never given a while. Right after the window is activated no control may hold the
        focus yet: its focus event is still on its way."""
        deadline = time.monotonic() + 10
        while True:
            name = self.app.focus_name()
            if name == expected or time.monotonic() > deadline:
                return name
            time.sleep(0.05)

    def control(self, name):
        """The control of the main window with this accessible name."""
        found = [n for top in self.app.top_levels() if top.name.startswith("Korvane-V1.0")
                 for n in top.find(name=name)]
        check(found, f"no control {name!r} in the main window")
        return found[0]

    def progress(self):
        """The progress bar's value, in percent."""
        main = [t for t in self.app.top_levels() if t.name.startswith("Korvane-V1.0")]
        bars = [n for n in main[0].walk() if n.role == "progress bar"] if main else []
        check(bars, "no progress bar in the main window")
        return bars[0].accessible.get_value_iface().get_current_value()

    def status_lines(self):
        """(file line, port line): the two wide labels of the main window, top to bottom."""
        main = [t for t in self.app.top_levels() if t.name.startswith("Korvane-V1.0")]
        check(main, "the main window is not in the accessibility tree")
        labels = []
        for node in main[0].walk():
            if node.role == "label":
                extents = node.accessible.get_extents(accessibility.Atspi.CoordType.SCREEN)
                labels.append((extents.width, extents.y, node.name))
        wide = sorted(sorted(labels, reverse=True)[:2], key=lambda label: label[1])
        return tuple(label[2] for label in wide)

    def wait_status(self, port_text, timeout=30):
        wait_until(lambda: self.status_lines()[1] == port_text, timeout,
                   f"the status line to read {port_text!r} (it reads "
                   f"{self.status_lines()[1]!r})")

    def other_window(self, timeout=10):
        """A window of the program other than the main one (a box or a dialog)."""
        def find():
            ours = self.desktop.windows(".", self.korvane.pid)
            return [w for w in ours if w != self.window and self.desktop.title(w)
                    and not self.desktop.title(w).startswith("Korvane-V1.0")]
        return wait_until(find, timeout, "a second window of the program")[0]

    def shot(self, name):
        self.context.screenshot(self.window, name)


class Context:
    def __init__(self, session, args):
        self.session = session
        self.args = args
        self.desktop = Desktop(session)

    def device(self, *flags, serve=True):
        return Device(self.session, os.path.join(self.args.bin, "korvane-devsim"), *flags,
                      serve=serve)

    def start(self, device, extra_env=None):
        korvane = Korvane(self.session, os.path.join(self.args.bin, "korvane"), device,
                          extra_env)
        return korvane, MainWindow(self, korvane)

    def image(self, size=3000):
        """An image file of `size` bytes that no two blocks share."""
        path = os.path.join(self.session.dir, "image.bin")
        with open(path, "wb") as f:
            f.write(bytes((i * 7 + i // 256 + 1) & 0xFF for i in range(size)))
        return path

    def screenshot(self, window, name):
        if not self.args.shots:
            return
        os.makedirs(self.args.shots, exist_ok=True)
        path = os.path.join(self.args.shots, name + ".png")
        if self.desktop.screenshot(window, path):
            print(f"picture: {path}")

    def expect_port_free(self, device, korvane):
        wait_until(lambda: port_is_free(device.link, korvane.pid), 10,
                   "the port to be released")


def main(case, description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--bin", required=True, help="folder of korvane and korvane-devsim")
    parser.add_argument("--window-manager", action="store_true", help="run under openbox")
    parser.add_argument("--shots", help="keep pictures of the windows in this folder")
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    for program in ("korvane", "korvane-devsim"):
        if not os.access(os.path.join(args.bin, program), os.X_OK):
            skip(f"{program} is not built in {args.bin}")
    started = time.monotonic()
    with Session(window_manager=args.window_manager) as session:
        try:
            case(Context(session, args))
        except AssertionError:
            traceback.print_exc(file=sys.stdout)
            print("FAILED", flush=True)
            session.failed = True
            sys.exit(1)
    print(f"passed in {time.monotonic() - started:.1f} s")
