# SPDX-License-Identifier: MIT
"""A real Web Serial port for a browser check, reaching korvane-devsim and nothing else.

    web_serial_port.py --devsim BIN [--devsim-arg ARG]... -- COMMAND [ARG]...

Chromium lists only the ttys of the kernel's serial drivers (ttyS*, ttyUSB*, ttyACM*), never a
pseudo-terminal, and asks the user before a page may open one. So COMMAND (a check that starts
chromium) runs in a private mount namespace where every such node of the machine is covered by
a pseudo-terminal of the guard's (serial_node_guard.py), the first of them by the simulator's
own on top, and a folder of policies is bound over /etc/chromium that grants the page's origin
every port (SerialAllowAllPortsForUrls), so that getPorts() offers the simulator's at once.

COMMAND gets KORVANE_HTTP_PORT (the page's origin is http://127.0.0.1:PORT), KORVANE_SERIAL_NODE
(the node the simulator is seen at), KORVANE_DEVSIM_PID and KORVANE_DEVSIM_REPORT (its JSON
report, written after each download and at exit). The status is COMMAND's; it fails when
anything reached one of the guard's nodes, and skips (77) with the reason where the machine has
no serial node to cover or the namespace cannot be made. The machine's own ports are never
opened.
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from serial_node_guard import SKIP_CODE, SerialNodeGuard  # noqa: E402

CHROMIUM_ETC = "/etc/chromium"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def policy_folder(work, origin):
    """/etc/chromium as it is, with a managed policy granting `origin` every serial port."""
    folder = os.path.join(work, "etc-chromium")
    shutil.copytree(CHROMIUM_ETC, folder, symlinks=True)
    managed = os.path.join(folder, "policies", "managed")
    os.makedirs(managed, exist_ok=True)
    with open(os.path.join(managed, "korvane-tests.json"), "w") as policy:
        json.dump({"SerialAllowAllPortsForUrls": [origin]}, policy)
    return folder


def start_devsim(devsim, args, report):
    process = subprocess.Popen([devsim, "--serve", "--quiet", "--report", report, *args],
                               stdout=subprocess.PIPE, text=True)
    pty = process.stdout.readline().strip()
    if not pty:
        process.kill()
        sys.exit(f"web_serial_port: korvane-devsim printed no pty (status {process.wait()})")
    return process, pty


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--devsim", required=True)
    parser.add_argument("--devsim-arg", action="append", default=[])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not os.path.isdir(CHROMIUM_ETC):
        print(f"SKIPPED: {CHROMIUM_ETC} is missing (Debian's chromium)", flush=True)
        return SKIP_CODE

    with tempfile.TemporaryDirectory(prefix="korvane-web-serial-") as work, \
            SerialNodeGuard() as guard:
        if not guard.stand_ins:
            print("SKIPPED: this machine has no serial node (ttyS*, ttyUSB*, ttyACM*) that "
                  "chromium would list, so there is none to bind the simulator over", flush=True)
            return SKIP_CODE
        node = sorted(guard.stand_ins)[0]
        port = free_port()
        policies = policy_folder(work, f"http://127.0.0.1:{port}")
        report = os.path.join(work, "devsim.json")
        devsim, pty = start_devsim(options.devsim, options.devsim_arg, report)
        env = dict(os.environ, KORVANE_HTTP_PORT=str(port), KORVANE_SERIAL_NODE=node,
                   KORVANE_DEVSIM_PID=str(devsim.pid), KORVANE_DEVSIM_REPORT=report)
        try:
            # Every node is covered by the guard's pty first, the chosen one then by the
            # simulator's on top of it: chromium's open of any node meets no real port.
            status = subprocess.run(guard.command(command, binds=[(pty, node),
                                                                 (policies, CHROMIUM_ETC)]),
                                    env=env).returncode
        finally:
            if devsim.poll() is None:
                devsim.terminate()
            devsim.wait()
        findings = guard.findings()
    if findings:
        print("FAILED: the machine's own serial ports were reached:", flush=True)
        for finding in findings:
            print("  " + finding, flush=True)
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
