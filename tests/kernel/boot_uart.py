# SPDX-License-Identifier: MIT
"""8250: an ISA 16550 (ttyS1) and a PCI one (ttyS2), the kernel's console on ttyS0.

Scenarios: the listing holds the UARTs that have hardware and not the legacy entry without
(ttyS3), and marks the console, which gets no COM number and is refused a flash, also through
/dev/console and, on a tool whose terminal it is, /dev/tty; a byte-exact
flash on each and on both in one run; the line runs at 19200 8N1 while the tool has it and gets
its settings back afterwards; the DTR reset pulse reaches the UART's modem control register;
the lock file on an on-board port; what the line makes of the UART (low latency, DTR, RTS)."""
import os
import re
import sys

import tier

IMAGE = tier.image(8)
DTR_MS = 120

JOB = r"""
scenario ports
run_to ports korvane-cli ports --json

scenario console
run_to console-flash korvane-cli flash image.bin -p /dev/ttyS0 --wait 1
run_to console-device korvane-cli flash image.bin -p /dev/console --wait 1
setsid -c sh -c 'korvane-cli flash image.bin -p /dev/tty --wait 1 > /results/console-tty.out \
  2> /results/console-tty.err; echo $? > /results/console-tty.exit' < /dev/ttyS0

scenario flash_each
stty -g -F /dev/ttyS1 > /results/stty-before
run_to isa korvane-cli flash image.bin -p /dev/ttyS1 --json
stty -g -F /dev/ttyS1 > /results/stty-after
run_to pci korvane-cli flash image.bin -p /dev/ttyS2 --json

scenario two_uarts
run_to both korvane-cli flash image.bin -p /dev/ttyS1 -p /dev/ttyS2 --json

scenario reset_pulse
run_to reset korvane-cli flash image.bin -p /dev/ttyS1 --reset dtr:DTR_MS --json

scenario lock_held
start_to holder korvane-cli flash image.bin -p /dev/ttyS1 --wait 10 --reset dtr:2000
wait_for "[ -s /run/lock/LCK..ttyS1 ]" 60 && tr -d ' \n' < /run/lock/LCK..ttyS1 > /results/lock
kill -INT "$(cat /results/holder.pid)"
finish holder
ls /run/lock > /results/locks-after

scenario line_facts
kernel_line_facts /dev/ttyS1 > /results/facts.json
""".replace("DTR_MS", str(DTR_MS))


def build(boot):
    boot.program(f"{boot.args.bin}/korvane-cli")
    boot.program(f"{boot.args.bin}/kernel_line_facts")
    boot.file("image.bin", IMAGE)
    boot.isa_serial(boot.devsim("isa"), 1)
    boot.pci_serial(boot.devsim("pci"))
    boot.trace("serial_write")
    boot.trace("serial_update_parameters")
    return JOB


def check_ports(boot, checks):
    ports = {p["name"]: p for p in tier.result_json(boot, "ports.out") or []}
    checks.true("ttyS1" in ports and "ttyS2" in ports, "ports: ttyS1 and ttyS2 are listed",
                str(sorted(ports)))
    checks.true("ttyS3" not in ports, "ports: the legacy ttyS3 without a UART is not")
    numbers = {name: (port["com"], port["console"]) for name, port in ports.items()}
    checks.equal(numbers, {"ttyS0": (None, True), "ttyS1": ("COM1", False),
                           "ttyS2": ("COM2", False)},
                 "ports: the kernel's console (ttyS0) is marked and has no COM number")
    checks.equal(tier.exit_of(boot, "console-flash"), 4, "a flash on the console is refused")
    # /dev/console, and /dev/tty of a tool whose terminal is the serial console, stand for it.
    for name, stands_for in (("console-device", "the kernel's console, now /dev/ttyS0"),
                             ("console-tty", "the controlling terminal of the program that opens "
                                             "it, now /dev/ttyS0")):
        checks.equal(tier.exit_of(boot, name), 4, f"{name}: refused")
        checks.true(stands_for in boot.text(name + ".err"), f"{name}: names what it stands for",
                    boot.text(name + ".err"))
    with open(os.path.join(boot.work, "console.log"), "rb") as f:
        checks.true(b"\x7f" not in f.read(), "no sync byte reached the console")


def check_flashes(boot, checks):
    for name in ("isa", "pci", "both", "reset"):
        checks.equal(tier.exit_of(boot, name), 0, f"flash {name}: exit 0")
    tier.check_flashes(checks, boot.devsims["isa"].report(), IMAGE, 3, "ttyS1 (isa-serial)")
    tier.check_flashes(checks, boot.devsims["pci"].report(), IMAGE, 2, "ttyS2 (pci-serial)")
    checks.equal(boot.text("stty-after"), boot.text("stty-before"),
                 "stty -g is the same before and after a run")
    formats = re.findall(r"baudrate=(\d+) parity='(.)' data=(\d+) stop=(\d+)",
                         "\n".join(boot.trace_lines()))
    checks.true(("19200", "N", "8", "1") in formats, "the UART ran at 19200 8N1",
                str(sorted(set(formats))))


def modem_control(boot):
    """(host seconds, DTR, RTS) of each write to a UART's modem control register."""
    found = []
    pattern = re.compile(r"@(\d+\.\d+):serial_write write addr 0x04 val 0x([0-9a-f]+)")
    for line in boot.trace_lines():
        m = pattern.search(line)
        if m:
            value = int(m.group(2), 16)
            found.append((float(m.group(1)), value & 1, value >> 1 & 1))
    return found


def check_reset(boot, checks):
    """The pulse raises DTR (the open raised it already) and drops it DTR_MS later, RTS staying
    up. The trace does not tell the two UARTs apart, but only the pulse drops DTR alone."""
    writes = modem_control(boot)
    drops = [i for i, (_, dtr, rts) in enumerate(writes) if i and not dtr and rts
             and writes[i - 1][1] and writes[i - 1][2]]
    if not checks.true(drops, "--reset dtr: DTR drops while RTS stays raised", str(writes)):
        return
    length = (writes[drops[0]][0] - writes[drops[0] - 1][0]) * 1000
    checks.true(tier.pulse_within(length, DTR_MS),
                f"--reset dtr: DTR raised for {DTR_MS} ms ({length:.0f} ms)")


def check_lock(boot, checks):
    checks.equal(boot.text("lock"), boot.text("holder.pid").strip(),
                 "the lock file of ttyS1 holds the pid of its holder")
    checks.equal(tier.exit_of(boot, "holder"), 130, "SIGINT during the reset pulse: exit 130")
    checks.equal(boot.text("locks-after").split(), [], "no lock file left")



def check_line(boot, checks):
    facts = tier.result_json(boot, "facts.json") or {}
    checks.equal(facts.get("low_latency"), facts.get("driver_low_latency"),
                 f"low latency: the line says what the driver holds ({facts})")
    checks.equal((tier.result_json(boot, "isa.out") or {}).get("low_latency"),
                 facts.get("driver_low_latency"), "flash --json: low latency as the driver holds it")
    checks.equal((facts.get("dtr"), facts.get("rts")), (True, True), "DTR and RTS raised")


if __name__ == "__main__":
    sys.exit(tier.main("uart", build, [check_ports, check_flashes, check_reset, check_lock,
                                      check_line]))
