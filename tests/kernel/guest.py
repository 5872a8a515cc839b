# SPDX-License-Identifier: MIT
"""One boot of the kernel tier: korvane-devsim on the host behind each emulated serial device,
a stock Debian kernel under QEMU, a job script in the guest, and what came back: the guest's
result files, the simulators' reports and QEMU's trace of the USB serial control requests.

A boot adds cpio members to the cached base initramfs: the programs under test with their
libraries, then the job (/job/env, /job/run.sh and its files). The guest asks the host for
actions (unplug, replug) with console lines "@@ host ACTION ARG"; the host answers through
QEMU's monitor, and the guest sees the effect in sysfs."""
import base64
import io
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tarfile
import time

import guest_cache

SKIP = 77


class BootFailed(Exception):
    pass


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


class Devsim:
    """A simulated boot loader on a host pty that QEMU opens as the device's chardev."""

    def __init__(self, program, work, name, flags):
        self.name = name
        self.link = os.path.join(work, name + ".pty")
        self.report_path = os.path.join(work, name + ".json")
        self.log = open(os.path.join(work, name + ".log"), "w")
        command = [program, "--serve", "--link", self.link, "--report", self.report_path,
                   "--timeout", "600"] + flags
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.log,
                                        text=True)
        self.process.stdout.readline()  # the pty's path: the link is there from now on

    def stop(self):
        if self.log.closed:
            return
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def report(self):
        with open(self.report_path) as f:
            return json.load(f)


class Monitor:
    """QEMU's machine protocol on a unix socket: device_del and device_add."""

    def __init__(self, path):
        self.path = path
        self.sock = None

    def connect(self, deadline):
        while self.sock is None:
            try:
                sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                sock.connect(self.path)
                self.sock = sock
            except OSError:
                if time.monotonic() > deadline:
                    raise BootFailed("QEMU's monitor socket never opened")
                time.sleep(0.05)
        self.reader = self.sock.makefile("r")
        self.reader.readline()  # the greeting
        self.command("qmp_capabilities")

    def command(self, name, **arguments):
        self.sock.sendall(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        while True:
            answer = json.loads(self.reader.readline())
            if "return" in answer:
                return answer["return"]
            if "error" in answer:
                raise BootFailed(f"{name}: {answer['error']}")


class Boot:
    def __init__(self, name, args):
        self.name = name
        self.args = args
        state = guest_cache.read_state(args.cache)
        if state.get("status") == "skip":
            skip(state.get("reason", "the guest cannot run here"))
        if state.get("status") != "ready":
            raise BootFailed("the guest is not ready: " + state.get("reason", "?"))
        self.cache = state["cache"]
        self.accel = state["accel"]
        self.work = os.path.join(args.work, name)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.devsims = {}
        self.devices = []
        self.traces = []
        self.files = {}
        self.programs = []
        self.libraries = []
        self.actions = {}
        self.env = {}
        self.append = ""
        self.memory_mb = 192
        self.memory_given_mb = 0
        self.initrd_mb = 0
        self.console_lines = []
        self.results = {}
        self.seconds = 0.0
        self.usb_listing = ""

    # --- what the boot is made of -----------------------------------------------------------

    def devsim(self, name, flags=()):
        sim = Devsim(os.path.join(self.args.bin, "korvane-devsim"), self.work, name, list(flags))
        self.devsims[name] = sim
        return sim

    def chardev(self, sim):
        cid = "ch-" + sim.name
        self.devices += ["-chardev", f"serial,id={cid},path={sim.link}"]
        return cid

    def usb_serial(self, ident, sim, serial):
        if not self.actions:
            self.devices += ["-device", "qemu-xhci,id=xhci"]
        cid = self.chardev(sim)
        self.devices += ["-device", f"usb-serial,id={ident},chardev={cid},serial={serial}"]
        self.actions[ident] = {"driver": "usb-serial", "id": ident, "chardev": cid,
                               "serial": serial}

    def isa_serial(self, sim, index):
        self.devices += ["-device", f"isa-serial,chardev={self.chardev(sim)},index={index}"]

    def pci_serial(self, sim):
        self.devices += ["-device", f"pci-serial,chardev={self.chardev(sim)}"]

    def trace(self, event):
        self.traces.append(event)

    def program(self, path):
        self.programs.append(path)

    def library(self, path):
        """A library a program loads at run time (a Qt plugin), at its own path."""
        self.libraries.append(path)

    def file(self, name, data):
        self.files[name] = data

    # --- the boot ---------------------------------------------------------------------------

    def _member(self, stage, target):
        guest_cache.write_cpio(stage, target)
        return target

    def _programs_member(self):
        stage = os.path.join(self.work, "programs")
        for path in self.programs:
            guest_cache.copy_with_libraries(path, stage, "/usr/bin")
        for path in self.libraries:
            guest_cache.copy_with_libraries(path, stage)
        return self._member(stage, os.path.join(self.work, "programs.cpio"))

    def _job_member(self, script):
        stage = os.path.join(self.work, "job-stage")
        os.makedirs(os.path.join(stage, "job"))
        env = "".join(f'export {key}="{value}"\n' for key, value in self.env.items())
        with open(os.path.join(stage, "job/env"), "w") as f:
            f.write(env)
        with open(os.path.join(stage, "job/run.sh"), "w") as f:
            f.write(script)
        for name, data in self.files.items():
            mode = "wb" if isinstance(data, bytes) else "w"
            with open(os.path.join(stage, "job", name), mode) as f:
                f.write(data)
        return self._member(stage, os.path.join(self.work, "job.cpio"))

    def run(self, script, quiet_limit=180, limit=540):
        """Boots the guest with the job script; returns the results (file name: bytes).

        A guest that keeps writing to its console is given the time it needs: on a loaded host
        TCG runs a guest five to ten times slower than on an idle one (a boot of 30 s took over
        150). One whose console stays quiet for quiet_limit seconds, longer than any wait of a
        job (120 s at most, with its "gave up" mark), is stuck; limit bounds the whole boot."""
        initrd = guest_cache.join_initrd(
            self.cache, [self._programs_member(), self._job_member(script)],
            os.path.join(self.work, "initrd"))
        console = os.path.join(self.work, "console.log")
        qmp = os.path.join(self.work, "qmp.sock")
        memory_mb = self._memory_for(initrd)
        command = guest_cache.qemu_base_command("qemu-system-x86_64", self.cache, self.accel,
                                                initrd, self.append, memory_mb)
        command += ["-chardev", f"file,id=console,path={console}", "-serial", "chardev:console",
                    "-qmp", f"unix:{qmp},server=on,wait=off"] + self.devices
        if self.traces:
            events = os.path.join(self.work, "trace-events")
            with open(events, "w") as f:
                f.write("\n".join(self.traces) + "\n")
            command += ["-msg", "timestamp=on", "-trace",
                        f"events={events},file={os.path.join(self.work, 'trace.log')}"]
        started = time.monotonic()
        with open(os.path.join(self.work, "qemu.log"), "w") as log:
            qemu = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
        try:
            self._follow(qemu, console, qmp, started, quiet_limit, limit)
        finally:
            if qemu.poll() is None:
                qemu.kill()
            qemu.wait()
            self.stop_devsims()
        self.seconds = time.monotonic() - started
        if any("Initramfs unpacking failed" in line for line in self.console_lines):
            self._stuck(f"the guest could not unpack its initramfs of "
                        f"{os.path.getsize(initrd) >> 20} MB in {memory_mb} MB of memory")
        self._read_results(console)
        return self.results

    def _memory_for(self, initrd):
        """The job's own memory, but at least what its files take: they live in the root file
        system, a tmpfs that may fill half of what the kernel leaves, and the job's results go
        there too (a Debian 13 guest's programs and modules outgrow 192 MB)."""
        self.initrd_mb = (os.path.getsize(initrd) >> 20) + 1
        self.memory_given_mb = max(self.memory_mb, 2 * self.initrd_mb + 256)
        return self.memory_given_mb

    def tidy(self):
        """Drops what only made the guest (its initrd and the staged programs, most of the
        boot's 100 MB or more); the results, reports, console and trace stay."""
        for name in ("initrd", "programs.cpio", "job.cpio"):
            path = os.path.join(self.work, name)
            if os.path.exists(path):
                os.unlink(path)
        shutil.rmtree(os.path.join(self.work, "programs"), ignore_errors=True)

    def stop_devsims(self):
        for sim in self.devsims.values():
            sim.stop()

    def _follow(self, qemu, console, qmp, started, quiet_limit, limit):
        """Reads the console as it grows, does what the guest asks, until QEMU exits."""
        monitor = Monitor(qmp)
        monitor.connect(started + quiet_limit)
        done = 0
        heard = time.monotonic()
        while True:
            exited = qemu.poll() is not None
            try:
                with open(console, "rb") as f:
                    f.seek(done)
                    chunk = f.read()
            except FileNotFoundError:
                chunk = b""
            complete = chunk[:chunk.rfind(b"\n") + 1]
            done += len(complete)
            now = time.monotonic()
            if complete:
                heard = now
            for line in complete.decode("utf-8", "replace").splitlines():
                line = line.rstrip("\r")
                self.console_lines.append(line)
                if line.startswith("@@ host "):
                    self._act(monitor, line.split()[2:])
            if exited:
                return
            if now - heard > quiet_limit:
                self._stuck(f"the guest's console was quiet for {quiet_limit} s")
            if now - started > limit:
                self._stuck(f"the guest did not finish within {limit} s")
            time.sleep(0.02)

    def _stuck(self, what):
        raise BootFailed(f"{what}; console:\n" + "\n".join(self.console_lines[-30:]))

    def _act(self, monitor, words):
        action, ident = words[0], words[1] if len(words) > 1 else None
        if action == "unplug":
            monitor.command("device_del", id=ident)
        elif action == "replug":
            monitor.command("device_add", **self.actions[ident])
        elif action == "list-usb":
            self.usb_listing = monitor.command("human-monitor-command", **{
                "command-line": "info usb"})
        else:
            raise BootFailed(f"the guest asked for {words}")

    def _read_results(self, console):
        lines = self.console_lines
        if "KORVANE-RESULTS-BEGIN" not in lines or "KORVANE-RESULTS-END" not in lines:
            raise BootFailed("the guest gave no results; console:\n" + "\n".join(lines[-40:]))
        begin = lines.index("KORVANE-RESULTS-BEGIN")
        end = lines.index("KORVANE-RESULTS-END")
        # Only base64 lines: a kernel message may land between them on the console.
        encoded = [line for line in lines[begin + 1:end]
                   if re.fullmatch(r"[A-Za-z0-9+/=]+", line)]
        data = base64.b64decode("".join(encoded))
        with tarfile.open(fileobj=io.BytesIO(data)) as tar:
            for member in tar.getmembers():
                if member.isfile():
                    name = member.name[2:] if member.name.startswith("./") else member.name
                    self.results[name] = tar.extractfile(member).read()
        folder = os.path.join(self.work, "results")  # to read when a check fails
        os.makedirs(folder, exist_ok=True)
        for name, data in self.results.items():
            with open(os.path.join(folder, name.replace("/", "_")), "wb") as f:
                f.write(data)

    # --- what came back ---------------------------------------------------------------------

    def text(self, name):
        return self.results.get(name, b"").decode("utf-8", "replace")

    def trace_channel_lines(self):
        """What the programs in the guest wrote on the face's trace channel (KORVANE_TRACE)."""
        return [f"{name}: {line}" for name, data in sorted(self.results.items())
                if name.endswith(".err")
                for line in data.decode("utf-8", "replace").splitlines()
                if line.startswith("fixme:")]

    def marks(self):
        """The guest's timing marks: '@@ ...' console lines."""
        return [line for line in self.console_lines if line.startswith("@@ ")]

    def usb_addresses(self):
        """QEMU's address of each USB device by its id, from "info usb" when the guest asked
        for it (list-usb): the address the trace names a device by."""
        found = re.findall(r"Device \d+\.(\d+),.*?ID: (\S+)", self.usb_listing)
        return {ident: int(address) for address, ident in found}

    def trace_lines(self):
        try:
            with open(os.path.join(self.work, "trace.log")) as f:
                return f.read().splitlines()
        except OSError:
            return []
