# SPDX-License-Identifier: MIT
# The korvane package against korvane-devsim on pseudo-terminals. The test command gives the
# build's programs (KORVANE_BIN) and its package (PYTHONPATH); nothing here opens a serial port
# of the machine.
import json
import os
import pty
import subprocess
import sys

import pytest

BIN = os.environ.get("KORVANE_BIN", "")
IMAGE_BYTES = 5120


def program(name):
    path = os.path.join(BIN, name)
    if not os.access(path, os.X_OK):
        pytest.fail(f"{path} missing: KORVANE_BIN names the build's bin folder")
    return path


class Sim:
    """One korvane-devsim on a pty of its own; `path` is the host's end."""

    def __init__(self, folder, name, options):
        self.report_path = os.path.join(folder, name + ".report.json")
        self.process = subprocess.Popen(
            [program("korvane-devsim"), "--quiet", "--report", self.report_path, *options],
            stdout=subprocess.PIPE, text=True)
        self.path = self.process.stdout.readline().strip()
        assert self.path.startswith("/dev/"), f"korvane-devsim gave no pty: {self.path!r}"

    def wait(self, timeout=30):
        """The simulator's exit status once it ended by itself (its downloads are over)."""
        return self.process.wait(timeout)

    def report(self):
        with open(self.report_path) as file:
            return json.load(file)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.process.stdout.close()


@pytest.fixture
def sims(tmp_path):
    """sims(*options) starts a simulator; each is stopped after the test."""
    started = []

    def start(*options):
        sim = Sim(str(tmp_path), f"sim{len(started)}", list(options))
        started.append(sim)
        return sim

    yield start
    for sim in started:
        sim.stop()


@pytest.fixture
def silent_port():
    """A pty nobody answers on: a board that is not switched on."""
    controller, line = pty.openpty()
    path = os.ttyname(line)
    os.close(line)
    yield path
    os.close(controller)


@pytest.fixture
def image(tmp_path):
    """A raw image of a few kilobytes, different in every byte position."""
    path = tmp_path / "fw.bin"
    path.write_bytes(bytes((i * 7 + 3) % 256 for i in range(3000)))
    return path


def cli_json(*arguments):
    """korvane-cli with --json: its lines as dicts, and its exit status."""
    done = subprocess.run([program("korvane-cli"), *arguments, "--json", "--quiet"],
                          capture_output=True, text=True, timeout=60)
    return [json.loads(line) for line in done.stdout.splitlines()], done.returncode


def python_script(source, *arguments):
    """A fresh /usr/bin/python3 (the interpreter under test) running `source`."""
    return subprocess.Popen([sys.executable, "-c", source, *arguments], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
