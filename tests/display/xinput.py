# SPDX-License-Identifier: MIT
"""Input and output through the X server only: keys and clicks go out as XTEST events (xdotool
without --window, so they reach whatever window has the X focus, as a keyboard's would), and
what comes back is what any X client can see: window titles, geometry, pictures."""
import re
import shutil
import subprocess
import time

from xsession import wait_until


class Desktop:
    def __init__(self, session):
        self.env = session.env

    def _xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                                text=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    # -- output ---------------------------------------------------------------------------
    def windows(self, title_pattern, pid=None):
        """The visible windows whose title matches the regular expression. xdotool matches the
        ICCCM name, which holds Latin titles faithfully only: find a Chinese title through the
        accessibility tree."""
        args = ["search", "--onlyvisible"]
        if pid:
            args += ["--pid", str(pid)]
        out = self._xdotool(*args, "--name", title_pattern, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, title_pattern, pid=None, timeout=20):
        found = wait_until(lambda: self.windows(title_pattern, pid), timeout,
                           f"a window titled /{title_pattern}/")
        return found[0]

    def wait_gone(self, window, timeout=10):
        wait_until(lambda: not self.is_viewable(window), timeout, f"window {window} to go")

    def is_viewable(self, window):
        result = subprocess.run(["xwininfo", "-id", str(window)], env=self.env,
                                capture_output=True, text=True)
        return result.returncode == 0 and "IsViewable" in result.stdout

    def title(self, window):
        return self._xdotool("getwindowname", str(window)).strip()

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        out = self._xdotool("getwindowgeometry", "--shell", str(window))
        values = dict(line.split("=", 1) for line in out.split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def frame_geometry(self, window):
        """(x, y, width, height) of the window with its window manager's frame, as the window
        manager states it (_NET_FRAME_EXTENTS); without a window manager there is no frame."""
        info = subprocess.run(["xwininfo", "-id", str(window)], env=self.env,
                              capture_output=True, text=True, check=True).stdout

        def number(label):
            return int(re.search(label + r":\s+(-?\d+)", info).group(1))
        x, y = number("Absolute upper-left X"), number("Absolute upper-left Y")
        width, height = number("Width"), number("Height")
        out = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=self.env,
                             capture_output=True, text=True).stdout
        found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        left, right, top, bottom = (int(v) for v in found.groups()) if found else (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    def screen_size(self):
        out = self._xdotool("getdisplaygeometry").split()
        return int(out[0]), int(out[1])

    def focused_window(self):
        return int(self._xdotool("getwindowfocus", "-f").strip() or 0)

    def screenshot(self, window, path):
        """A picture of the window as the X server shows it."""
        if not shutil.which("import"):
            return False
        subprocess.run(["import", "-window", str(window), path], env=self.env, check=True,
                       capture_output=True, timeout=30)
        return True

    def pixels(self, rect):
        """The screen's pixels in rect (x, y, width, height), row by row, three bytes each."""
        x, y, width, height = rect
        return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                               "+repage", "-depth", "8", "rgb:-"], env=self.env, check=True,
                              capture_output=True, timeout=30).stdout

    # -- input ----------------------------------------------------------------------------
    def focus(self, window):
        """Gives the window the X focus, as a click on it or the window manager would."""
        self._xdotool("windowfocus", "--sync", str(window))

    def key(self, *keys):
        self._xdotool("key", "--delay", "60", *keys)
        time.sleep(0.15)

    def type(self, text):
        self._xdotool("type", "--delay", "20", text)
        time.sleep(0.1)

    def click(self, window, x, y, button=1):
        """A click at (x, y) of the window's client area."""
        self._xdotool("mousemove", "--window", str(window), str(x), str(y))
        self._xdotool("click", str(button))
        time.sleep(0.15)

    def move_screen(self, x, y):
        self._xdotool("mousemove", str(x), str(y))

    def click_screen(self, x, y, button=1):
        self._xdotool("mousemove", str(x), str(y))
        self._xdotool("click", str(button))
        time.sleep(0.15)
