# SPDX-License-Identifier: MIT
"""A Wine prefix of the tier's own: made once per test run, used by one case at a time.

What it holds beyond Wine's defaults is set once, when it is made:
- a virtual desktop for every program (Wine draws the window frames, the caption and the
  window menu itself, as Windows does, with no window manager on the X server);
- a replacement for the "SimSun" face with WenQuanYi Micro Hei (fonts-wqy-microhei). Dialogs
  ask for "MS Shell Dlg", which Wine substitutes by Tahoma and links to SimSun for the Chinese
  glyphs. Wine writes the "MS Shell Dlg" substitute itself whenever the code page changes, and
  korvane.exe runs with code page UTF-8 while Wine's own programs do not, so a substitute of our
  own would not last;
- no crash dialog: a crash ends the case at once instead of waiting for a click;
- no COM port: scripts/wine-ports.sh keeps every number Wine would give the machine's own serial
  ports away from them, from the prefix's first session on.
Each case maps the COM ports it uses (COM1, or COM5 and up) to its simulators, by the same
script, and has those and no other.
"""
import os
import shutil
import subprocess

READY_MARK = "korvane-prefix-ready"
PORTS_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                            "wine-ports.sh")

RECIPE = r"""REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="640x480"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"SimSun"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
"""


class Prefix:
    def __init__(self, path):
        self.path = os.path.abspath(path)

    def env(self, base):
        """The environment of a Wine program on this prefix, on the display base names."""
        env = dict(base)
        env.update(WINEPREFIX=self.path, WINEARCH="win64", WINEDEBUG="-all",
                   # No Mono or Gecko to offer: nothing here needs .NET or HTML.
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        return env

    def ready(self):
        return os.path.exists(os.path.join(self.path, READY_MARK))

    def wine(self, base_env, *args, timeout=120, check=True):
        result = subprocess.run(["wine", *args], env=self.env(base_env), capture_output=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError(f"wine {' '.join(args)} ended with {result.returncode}: "
                                 + result.stderr.decode(errors="replace")[-2000:])
        return result

    def end_session(self, base_env):
        """Ends every Wine process of this prefix and waits for its wineserver to go."""
        env = self.env(base_env)
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=60)

    def make(self, base_env, work_dir):
        if os.path.exists(self.path):
            self.end_session(base_env)
            shutil.rmtree(self.path)
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        self.map_ports(base_env, {}, timeout=170)
        recipe = os.path.join(work_dir, "recipe.reg")
        with open(recipe, "w", encoding="ascii") as f:
            f.write(RECIPE)
        self.wine(base_env, "regedit", "/S", recipe)
        self.end_session(base_env)
        open(os.path.join(self.path, READY_MARK), "w").close()

    def map_com1(self, base_env, device):
        """COM1 is `device` for the programs started from now on."""
        self.map_ports(base_env, {"COM1": device})

    def map_ports(self, base_env, devices, timeout=60):
        """Each port of {"COM5": device, ...} is its device, and no other COM port leads
        anywhere, for the programs started from now on (the script ends those running)."""
        mappings = [f"{port}={os.path.realpath(device)}" for port, device in devices.items()]
        result = subprocess.run(["/bin/sh", PORTS_SCRIPT, *mappings], env=self.env(base_env),
                                capture_output=True, timeout=timeout)
        if result.returncode != 0:
            raise AssertionError("wine-ports.sh " + " ".join(mappings) + " ended with "
                                 f"{result.returncode}: "
                                 + result.stderr.decode(errors="replace")[-2000:])

    @staticmethod
    def windows_path(unix_path):
        """The same file as Wine's programs name it (Z: is the root of the Unix tree)."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")
