# SPDX-License-Identifier: MIT
"""The machine's serial ports out of a test's reach, and proof that nothing reached for them.

Every /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* of the machine (one of them may be the kernel's
console) is replaced, for a command and everything it starts, by a pseudo-terminal of the
guard's own, bound over the node in a private mount namespace (private_mounts.sh). The guard
holds each pseudo-terminal's other end and watches its node: afterwards, findings() tells every
open of one and every byte written into one. A program that picks serial devices by itself
(Wine gives every such node a COM number; a browser lists them for Web Serial) meets only the
guard's stand-ins, and a test shows that it never opened them.

    guard = SerialNodeGuard()
    status = subprocess.run(guard.command(["wine", "korvane-cli.exe", "ports"])).returncode
    assert not guard.findings()

Without the rights to make the namespace, the command ends at once with SKIP_CODE and the
reason on standard error, never run on the real nodes. A machine without such nodes needs no
namespace.
"""
import ctypes
import errno
import glob
import os
import stat
import struct
import subprocess
import sys

SKIP_CODE = 77
HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "private_mounts.sh")
SERIAL_NODES = ("/dev/ttyS*", "/dev/ttyUSB*", "/dev/ttyACM*")

_IN_OPEN = 0x20
_IN_NONBLOCK = os.O_NONBLOCK
_IN_CLOEXEC = os.O_CLOEXEC
_EVENT = struct.Struct("iIII")  # wd, mask, cookie, length of the name that follows


def serial_nodes(patterns=SERIAL_NODES):
    """The character devices of the machine that the patterns name, sorted."""
    nodes = set()
    for pattern in patterns:
        for path in glob.glob(pattern):
            try:
                if stat.S_ISCHR(os.stat(path).st_mode):
                    nodes.add(path)
            except OSError:
                pass
    return sorted(nodes)


class _OpenWatch:
    """Sees the opens of files through inotify, whichever path they are opened by. The kernel
    folds repeated opens into one event: it tells whether, not how often."""

    def __init__(self):
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(_IN_NONBLOCK | _IN_CLOEXEC)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self._files = {}  # watch descriptor: path
        self.opened = {}

    def add(self, path):
        wd = self._libc.inotify_add_watch(self._fd, os.fsencode(path), _IN_OPEN)
        if wd < 0:
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {path}")
        self._files[wd] = path
        self.opened[path] = False

    def collect(self):
        while True:
            try:
                data = os.read(self._fd, 65536)
            except BlockingIOError:
                return
            offset = 0
            while offset < len(data):
                wd, mask, _, length = _EVENT.unpack_from(data, offset)
                offset += _EVENT.size + length
                if mask & _IN_OPEN and wd in self._files:
                    self.opened[self._files[wd]] = True

    def close(self):
        os.close(self._fd)


class SerialNodeGuard:
    def __init__(self, patterns=SERIAL_NODES):
        self.stand_ins = {}  # node: (our end of its pseudo-terminal, the path of the other)
        self.received = {}
        self._watch = _OpenWatch()
        for node in serial_nodes(patterns):
            ours, theirs = os.openpty()
            path = os.ttyname(theirs)
            os.close(theirs)  # watched from here on: every later open is someone else's
            os.set_blocking(ours, False)
            self.stand_ins[node] = (ours, path)
            self.received[node] = b""
            self._watch.add(path)

    def command(self, argv, binds=()):
        """argv run with every serial node replaced, and each (source, target) of `binds` as
        well; argv itself on a machine with nothing to replace."""
        if not self.stand_ins and not binds:
            return list(argv)
        mounts = []
        for node, (_, path) in self.stand_ins.items():
            mounts += ["--bind", path, node]
        for source, target in binds:
            mounts += ["--bind", source, target]
        return ["/bin/sh", HELPER, *mounts, "--", *argv]

    def _drain(self):
        for node, (ours, _) in self.stand_ins.items():
            while True:
                try:
                    data = os.read(ours, 4096)
                except BlockingIOError:
                    break
                except OSError as error:  # EIO: nothing has the other end open
                    if error.errno != errno.EIO:
                        raise
                    break
                if not data:
                    break
                self.received[node] += data

    def findings(self):
        """What reached the stand-ins so far: one line per node that was opened or written."""
        self._watch.collect()
        self._drain()
        found = []
        for node, (_, path) in self.stand_ins.items():
            opened, data = self._watch.opened[path], self.received[node]
            if opened or data:
                found.append(f"{node} (its stand-in {path}): "
                             f"{'opened' if opened else 'not opened'}, "
                             f"{len(data)} bytes written into it {data[:64]!r}")
        return found

    def close(self):
        self._watch.close()
        for ours, _ in self.stand_ins.values():
            os.close(ours)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


GUARDED_MARK = "KORVANE_SERIAL_NODES_GUARDED"


def run_script_guarded():
    """Runs the calling script again, whole, with the machine's serial nodes guarded, and ends
    with its status; fails it when anything reached a node. Returns at once inside the guard."""
    if os.environ.get(GUARDED_MARK) == "1":
        return
    with SerialNodeGuard() as guard:
        env = dict(os.environ, **{GUARDED_MARK: "1"})
        status = subprocess.run(guard.command([sys.executable, *sys.argv]), env=env).returncode
        findings = guard.findings()
    if findings:
        print("FAILED: the machine's own serial ports were reached:", flush=True)
        for finding in findings:
            print("  " + finding, flush=True)
        sys.exit(1)
    sys.exit(status)
