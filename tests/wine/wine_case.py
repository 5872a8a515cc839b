# SPDX-License-Identifier: MIT
"""What every case of the Wine tier shares: its command line, its X server, the Wine prefix,
the simulator on COM1 and korvane.exe, seen and driven from outside through X alone.

Under Wine's virtual desktop each window of the program is an X window of its own with the
window's title as its name (_NET_WM_NAME, UTF-8), so windows are found by title; what they
show is read from the simulator's record and checked in pictures."""
import argparse
import os
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "display"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

from programs import Device  # noqa: E402
from serial_node_guard import run_script_guarded  # noqa: E402
from wine_prefix import Prefix  # noqa: E402
from xinput import Desktop  # noqa: E402
from xsession import Session, require_programs, skip, wait_until  # noqa: E402

MAIN_TITLE = "Korvane-V1.0  korvane@example.com"
ABOUT_TITLE = "关于 Korvane"
BOX_TITLE = "korvane"  # message boxes carry the executable's name


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise AssertionError(f"{what}: got {actual!r}, expected {expected!r}")


def parse_args(description, extra=()):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--windows-bin", required=True, help="folder of korvane.exe")
    parser.add_argument("--linux-bin", required=True, help="folder of korvane-devsim")
    parser.add_argument("--prefix", required=True, help="the tier's Wine prefix")
    parser.add_argument("--shots", help="keep pictures of the windows in this folder")
    for flag, options in extra:
        parser.add_argument(flag, **options)
    args = parser.parse_args()
    for name in ("windows_bin", "linux_bin", "prefix"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    return args


def require_wine():
    require_programs("wine", "wineserver", "wineboot", "Xvfb", "xdotool", "xprop")


def guard_serial_ports():
    """Runs the case again where every serial node of the machine is a pseudo-terminal of the
    guard's, and fails it if any Wine process opened one: Wine gives such nodes COM numbers by
    itself, and one of them may be the kernel's console (tests/support/serial_node_guard.py)."""
    run_script_guarded()


class Windows:
    """The top-level windows of the Wine programs on the case's display."""

    def __init__(self, session):
        self.env = session.env
        self.desktop = Desktop(session)

    def title(self, window):
        out = subprocess.run(["xprop", "-id", str(window), "-notype", "_NET_WM_NAME"],
                             env=self.env, capture_output=True, text=True).stdout
        return out.split(" = ", 1)[1].strip().strip('"') if " = " in out else ""

    def titled(self, title):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                             env=self.env, capture_output=True, text=True).stdout
        return [int(w) for w in out.split() if self.title(int(w)) == title]

    def wait(self, title, timeout=30):
        return wait_until(lambda: self.titled(title), timeout, f"a window titled {title!r}")[0]

    def wait_gone(self, title, timeout=15):
        wait_until(lambda: not self.titled(title), timeout, f"the window {title!r} to go")


class Context:
    def __init__(self, session, args):
        self.session = session
        self.args = args
        self.prefix = Prefix(args.prefix)
        self.desktop = Desktop(session)
        self.windows = Windows(session)
        self.exe = os.path.join(args.windows_bin, "korvane.exe")

    def device(self, *flags, serve=False, wine_com1=True):
        """The simulator, as COM1 of the Wine programs started from now on (which ends those
        running) unless wine_com1 is false."""
        device = Device(self.session, os.path.join(self.args.linux_bin, "korvane-devsim"),
                        *flags, serve=serve)
        if wine_com1:
            self.prefix.map_com1(self.session.env, device.link)
        return device

    def start(self, exe=None, wine_path=None):
        """korvane.exe under Wine, in the case's folder; returns the process and its window."""
        program = wine_path or exe or self.exe
        process = self.session.start(["wine", program], "korvane",
                                     env=self.prefix.env(self.session.env), cwd=self.session.dir)
        window = self.windows.wait(MAIN_TITLE, timeout=60)
        self.desktop.focus(window)
        return process, window

    def image(self, size=3000):
        """An image file of `size` bytes that no two blocks share, in the case's folder."""
        path = os.path.join(self.session.dir, "image.bin")
        with open(path, "wb") as f:
            f.write(bytes((i * 7 + i // 256 + 1) & 0xFF for i in range(size)))
        return path

    def screenshot(self, window, name):
        if not self.args.shots:
            return None
        os.makedirs(self.args.shots, exist_ok=True)
        path = os.path.join(self.args.shots, name + ".png")
        if self.desktop.screenshot(window, path):
            print(f"picture: {path}")
            return path
        return None


def choose_image_by_keyboard(context, window, image):
    """Space on 添加文件 (the first control), the image's path typed into the file dialog."""
    desktop = context.desktop
    desktop.key("space")
    files = context.windows.wait("Open")
    desktop.focus(files)
    desktop.type(context.prefix.windows_path(image))
    desktop.key("Return")
    context.windows.wait_gone("Open")
    desktop.focus(window)


def start_by_keyboard(context):
    """Enter twice, past the port box to 开始下载, then Space."""
    context.desktop.key("Return", "Return")
    context.desktop.key("space")


def main(case, description):
    args = parse_args(description)
    require_wine()
    for path in (os.path.join(args.windows_bin, "korvane.exe"),
                 os.path.join(args.linux_bin, "korvane-devsim")):
        if not os.path.exists(path):
            skip(f"{path} is not built (the Windows build needs mingw-w64: scripts/setup.sh)")
    if not Prefix(args.prefix).ready():
        skip("no Wine prefix: the wine.prefix case did not make one")
    guard_serial_ports()
    started = time.monotonic()
    with Session(accessibility=False) as session:
        context = Context(session, args)
        try:
            case(context)
        except AssertionError:
            traceback.print_exc(file=sys.stdout)
            print("FAILED", flush=True)
            session.failed = True
            sys.exit(1)
        finally:
            context.prefix.end_session(session.env)
    print(f"passed in {time.monotonic() - started:.1f} s")
