#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Shell completion of korvane-cli as a user meets it, from an unpacked package.

Starts a real interactive bash (with bash-completion, finding the package's file where
bash-completion looks: XDG_DATA_DIRS) and a real zsh (compinit, the package's vendor-completions
folder in fpath) on a pseudo-terminal each, types half a command line and Tab as a user does,
and reads what the shell lists: subcommands, options, image files by extension, and ports from
`korvane-cli ports` (KORVANE_COM1 names /dev/null, so the listing holds a known device, and
KORVANE_COM2 /dev/console, a console, offered only with --force).

Usage: check_completions.py PACKAGE_ROOT
Exits 1 with what was typed and what the shell showed when a listing lacks a candidate or
holds one it must not.
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
ANSI = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[=>()][0-9A-Za-z]?|\r")



def help_text(root, *args):
    return subprocess.run([f"{root}/usr/bin/korvane-cli", *args, "--help"], capture_output=True,
                          text=True, check=True).stdout


def subcommands(root):
    """The names under "Subcommands:" in the program's own help."""
    section = help_text(root).split("Subcommands:\n", 1)[1].split("\n\n", 1)[0]
    return [line.split()[0] for line in section.splitlines() if line.strip()]


def long_options(root, command):
    """The long options of a subcommand, as its help lists them."""
    lines = help_text(root, command).splitlines()
    return sorted({option for line in lines if line.startswith("  -")
                   for option in re.findall(r"--[a-z-]+", line.split()[0])})


def cases(root):
    """What is typed before the Tab, what the listing must show, and what it must not. The
    subcommands and options are the program's own: a completion that falls behind fails."""
    return [
        ("korvane-cli ", subcommands(root), ["fw.hex"]),
        ("korvane-cli flash --", long_options(root, "flash"), []),
        ("korvane-cli station --", long_options(root, "station"), []),
        ("korvane-cli flash ", ["fw.hex", "fw.ihx", "app.bin", "build/"], ["notes.txt"]),
        ("korvane-cli flash fw.hex -p ", ["COM1", "/dev/null"], ["fw.ihx", "COM2", "/dev/console"]),
        ("korvane-cli flash fw.hex --force -p ", ["COM1", "COM2", "/dev/console"], []),
        ("korvane-cli flash fw.hex --reset ", ["dtr", "rts", "dtr:100"], []),
        ("korvane-cli ports --", long_options(root, "ports"), ["--port"]),
        ("korvane-cli report --", long_options(root, "report"), ["--port"]),
        ("korvane-cli report ", ["fw.hex", "notes.txt", "build/"], []),
    ]


class Shell:
    def __init__(self, argv, env, cwd):
        self.master, slave = pty.openpty()
        # A terminal of a usual size: with none, a shell lays its listings out in no columns.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 120, 0, 0))
        os.set_blocking(self.master, False)
        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                                        cwd=cwd, start_new_session=True)
        os.close(slave)

    def type(self, text):
        os.write(self.master, text.encode())

    def read(self, quiet=0.6, longest=8.0):
        """What the terminal showed until it stayed quiet for a moment."""
        shown, end, last = b"", time.monotonic() + longest, time.monotonic()
        while time.monotonic() < end and time.monotonic() - last < quiet:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    shown += os.read(self.master, 65536)
                except OSError:
                    break
                last = time.monotonic()
        return ANSI.sub(" ", shown.decode(errors="replace"))

    def close(self):
        self.process.kill()
        self.process.wait()
        os.close(self.master)


def workspace():
    folder = tempfile.mkdtemp(prefix="korvane-completion-")
    for name in ("fw.hex", "fw.ihx", "app.bin", "notes.txt"):
        open(os.path.join(folder, name), "w").close()
    os.mkdir(os.path.join(folder, "build"))
    return folder


def environment(root, home):
    return {"HOME": home, "TERM": "xterm", "LANG": "C.UTF-8", "KORVANE_COM1": "/dev/null",
            "KORVANE_COM2": "/dev/console",
            "PATH": f"{root}/usr/bin:/usr/bin:/bin", "XDG_DATA_DIRS": f"{root}/usr/share"}


def start_bash(root, folder):
    shell = Shell(["bash", "--norc", "--noprofile", "-i"], environment(root, folder), folder)
    shell.type(f"source {BASH_COMPLETION}; PS1='ready> '; bind 'set bell-style none'\n")
    return shell, "\t\t"


def start_zsh(root, folder):
    shell = Shell(["zsh", "-f", "-i"], environment(root, folder), folder)
    shell.type(f"fpath=({root}/usr/share/zsh/vendor-completions $fpath); "
               "autoload -Uz compinit; compinit -u; PS1='ready> '; unsetopt beep\n")
    return shell, "\t"


def check_shell(name, start, root, folder):
    shell, tab = start(root, folder)
    failures = 0
    try:
        shell.read(quiet=1.0)
        for typed, wanted, unwanted in cases(root):
            shell.type(typed + tab)
            shown = shell.read()
            shell.type("\x15")  # Ctrl+U: an empty line for the next case
            shell.read(quiet=0.3)
            words = set(shown.split())
            missing = [word for word in wanted if word not in words]
            present = [word for word in unwanted if word in words]
            if typed.endswith("--"):  # every option the help has, and no other
                present += sorted(word for word in words
                                  if word.startswith("--") and len(word) > 2 and word not in wanted)
            if missing or present:
                failures += 1
                print(f"FAIL: {name}: '{typed}' + Tab lacks {missing}, shows {present}:\n{shown}")
            else:
                print(f"{name}: '{typed}' + Tab: {' '.join(sorted(w for w in words if w in wanted))}")
    finally:
        shell.close()
    return failures


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[1])
    folder = workspace()
    failures = 0
    for name, start in (("bash", start_bash), ("zsh", start_zsh)):
        failures += check_shell(name, start, root, folder)
    subprocess.run(["rm", "-rf", folder], check=False)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
