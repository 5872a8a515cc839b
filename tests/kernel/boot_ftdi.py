# SPDX-License-Identifier: MIT
"""ftdi_sio: three emulated FT232 adapters on xHCI with udev in the guest.

KV0001 and KV0003 have a willing chip behind them, KV0002 one that never answers (a board that
is off). Scenarios: the port listing against udev's links; byte-exact flashes by device, by
usb:VID:PID:SERIAL, by by-id name and by COMn; two adapters in one run; the lock file while a
run holds the port, a second program refused, the lock gone after success, failure, SIGINT and
SIGTERM; the line settings unchanged by a run; the DTR and RTS reset pulses on the wire; what
the line makes of the adapter (low latency; DTR and RTS raised, also on a port left at rate 0)."""
import re
import sys

import tier

IMAGE = tier.image(1)
DTR_MS, RTS_MS = 150, 400
CBAUD = 0o10017  # the rate's bits in the c_cflag word that stty -g prints third

JOB = r"""
A=$(device_of KV0001); B=$(device_of KV0002); C=$(device_of KV0003)
echo "$A $B $C" > /results/devices
for link in /dev/serial/by-id/*; do echo "$link $(readlink -f "$link")"; done > /results/udev-links
host list-usb
echo "tester:x:1000:1000::/:/bin/sh" >> /etc/passwd

scenario ports
run_to ports korvane-cli ports --json

scenario flash_by_name
stty -g -F "$A" > /results/stty-a-before
run_to by-device korvane-cli flash image.bin -p "$A" --json
stty -g -F "$A" > /results/stty-a-after
run_to by-usb korvane-cli flash image.bin -p usb:0403:6001:KV0001 --json
link=/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_KV0001-if00-port0
run_to by-id korvane-cli flash image.bin -p "$link" --json
run_to by-com korvane-cli flash image.bin -p COM1 --json
ls /run/lock > /results/locks-after-success

scenario two_adapters
run_to two korvane-cli flash image.bin -p "$A" -p "$C" --json

scenario reset_pulses
run_to reset-dtr korvane-cli flash image.bin -p "$A" --reset dtr:DTR_MS --json
run_to reset-rts korvane-cli flash image.bin -p "$A" --reset rts:RTS_MS --reset-invert --json

scenario failed_run_settings
stty -g -F "$B" > /results/stty-b-before
run_to no-answer korvane-cli flash image.bin -p "$B" --wait 0.5
stty -g -F "$B" > /results/stty-b-after

scenario lock_held
lock=/run/lock/LCK..${B#/dev/}
start_to holder korvane-cli flash image.bin -p "$B" --wait 3
# Once it holds the port the holder is stopped until the others have tried it: a guest short
# of processor time can take longer than its 3 s over them. Stopped, it holds the port all the
# same; let go on, it finds its time up and ends by its --wait.
wait_for "grep -q 'waiting for the chip' /results/holder.err" 60
kill -STOP "$(cat /results/holder.pid)"
tr -d ' \n' < "$lock" > /results/lock-content
run_to second korvane-cli flash image.bin -p "$B" --wait 1
run_to ports-held korvane-cli ports --json
chmod 666 "$B"
run_to second-stty su tester -c "stty -g -F $B"
kill -CONT "$(cat /results/holder.pid)"
finish holder
[ -e "$lock" ] && echo present > /results/lock-after-failure

for sig in INT TERM; do
    scenario "signal_$sig"
    start_to "sig$sig" korvane-cli flash image.bin -p "$B"
    wait_for "[ -s $lock ]" 60
    usleep 200000
    kill -$sig "$(cat /results/sig$sig.pid)"
    finish "sig$sig"
    [ -e "$lock" ] && echo present > "/results/lock-after-$sig"
done
stty -g -F "$B" > /results/stty-b-end

scenario line_facts
kernel_line_facts "$A" > /results/facts.json
# stty reads the settings back and compares them whole with what it asked for, the C library's
# input and output speed fields included, which after a change to or from rate 0 never match
# what it set: it reports a failure (with a stale errno, "No child processes") although the
# driver took the settings. What the port holds afterwards is what is checked.
stty -F "$A" 0 2> /results/stty-rate0.err
stty -g -F "$A" > /results/stty-a-rate0
kernel_line_facts "$A" > /results/facts-rate0.json
stty -F "$A" "$(cat /results/stty-a-before)" 2> /results/stty-restore.err
stty -g -F "$A" > /results/stty-a-restored
""".replace("DTR_MS", str(DTR_MS)).replace("RTS_MS", str(RTS_MS))


def build(boot):
    boot.env.update(MODULES="usb-serial", UDEV="1")
    boot.program(f"{boot.args.bin}/korvane-cli")
    boot.program(f"{boot.args.bin}/kernel_line_facts")
    boot.file("image.bin", IMAGE)
    boot.trace("usb_serial_handle_control")
    for number, flags in ((1, []), (2, ["--boot-delay", "3600000"]), (3, [])):
        sim = boot.devsim(f"kv{number}", flags)
        boot.usb_serial(f"adapter{number}", sim, f"KV000{number}")
    return JOB


def check_ports(boot, checks):
    ports = tier.result_json(boot, "ports.out") or []
    links = dict(line.split() for line in boot.text("udev-links").splitlines())
    usb = [p for p in ports if p.get("usb")]
    checks.equal([(p["com"], p["serial"]) for p in usb],
                 [("COM1", "KV0001"), ("COM2", "KV0002"), ("COM3", "KV0003")],
                 "ports: the adapters are COM1 to COM3 in the order of their by-id names")
    checks.true(all(p["driver"] == "ftdi_sio" and (p["vendor_id"], p["product_id"]) ==
                    ("0403", "6001") for p in usb), "ports: ftdi_sio, 0403:6001 on each")
    checks.equal({p["by_id"]: p["device"] for p in usb}, links,
                 "ports: the tool's by-id names are udev's links, to the same devices")


def check_flashes(boot, checks):
    for name in ("by-device", "by-usb", "by-id", "by-com", "two", "reset-dtr", "reset-rts"):
        checks.equal(tier.exit_of(boot, name), 0, f"flash {name}: exit 0")
    tier.check_flashes(checks, boot.devsims["kv1"].report(), IMAGE, 7, "KV0001")
    tier.check_flashes(checks, boot.devsims["kv3"].report(), IMAGE, 1, "KV0003")
    report = tier.result_json(boot, "by-device.out") or {}
    checks.equal(report.get("low_latency"), True,
                 "flash --json: the run had the adapter in low latency")
    two = [line for line in boot.text("two.out").splitlines() if line.startswith("{")]
    checks.equal(len(two), 2, "two adapters: a JSON line for each")
    checks.equal(boot.text("stty-a-after"), boot.text("stty-a-before"),
                 "stty -g is the same before and after a run")
    checks.equal(boot.text("locks-after-success").split(), [], "no lock file after success")


def check_locks(boot, checks):
    checks.equal(tier.exit_of(boot, "no-answer"), 5, "a chip that never answers: exit 5")
    checks.equal(boot.text("stty-b-after"), boot.text("stty-b-before"),
                 "stty -g is the same after a failed run")
    checks.equal(boot.text("lock-content"), boot.text("holder.pid").strip(),
                 "the lock file holds the pid of the run that holds the port")
    checks.equal(tier.exit_of(boot, "second"), 4, "a second korvane-cli is refused: exit 4")
    holder = int(boot.text("holder.pid") or 0)
    held = [p["holders"] for p in tier.result_json(boot, "ports-held.out") or []
            if p["serial"] == "KV0002"]
    checks.equal(held, [[{"pid": holder, "command": "korvane-cli", "lock": True, "open": True}]],
                 "ports names the holder of the port, by its lock file and its open device")
    checks.true("Device or resource busy" in boot.text("second-stty.err"),
                "another user's program is refused by the exclusive flag",
                boot.text("second-stty.err"))
    checks.equal(tier.exit_of(boot, "holder"), 5, "the holding run ends by its --wait")
    checks.equal(boot.text("lock-after-failure"), "", "no lock file after a failed run")
    for sig, code in (("INT", 130), ("TERM", 143)):
        checks.equal(tier.exit_of(boot, "sig" + sig), code, f"SIG{sig}: exit {code}")
        checks.equal(boot.text(f"lock-after-{sig}"), "", f"no lock file after SIG{sig}")
    checks.equal(boot.text("stty-b-end"), boot.text("stty-b-before"),
                 "stty -g is the same after the interrupted runs")


def modem_changes(boot, address):
    """(host seconds, value) of each FTDI modem-control request to the adapter at address."""
    changes = []
    pattern = re.compile(r"@(\d+\.\d+):usb_serial_handle_control dev \d+:(\d+) got control "
                         r"0x4001, value (0x[0-9a-f]+)")
    for line in boot.trace_lines():
        m = pattern.search(line)
        if m and int(m.group(2)) == address:
            changes.append((float(m.group(1)), int(m.group(3), 16)))
    return changes


def check_pulse(checks, changes, mask, start, end, ms, what):
    """One line switched to start, and back to end ms later; other requests touch both lines
    at once (the open raises them, the close drops them)."""
    single = [(t, v) for t, v in changes if v >> 8 == mask]
    pulses = [(t1, t2) for (t1, v1), (t2, v2) in zip(single, single[1:])
              if v1 & 0xFF == start and v2 & 0xFF == end]
    if not checks.true(pulses, f"{what}: the pulse is on the wire", str(changes)):
        return
    length = (pulses[0][1] - pulses[0][0]) * 1000
    checks.true(tier.pulse_within(length, ms),
                f"{what}: the pulse lasts {ms} ms ({length:.0f} ms)")


def check_reset(boot, checks):
    changes = modem_changes(boot, boot.usb_addresses().get("adapter1", -1))
    check_pulse(checks, changes, 0x01, 0x01, 0x00, DTR_MS, "--reset dtr")
    check_pulse(checks, changes, 0x02, 0x00, 0x02, RTS_MS, "--reset rts --reset-invert")



def check_line(boot, checks):
    facts = tier.result_json(boot, "facts.json") or {}
    checks.equal((facts.get("low_latency"), facts.get("driver_low_latency"),
                  facts.get("low_latency_after_close")), (True, True, False),
                 "low latency: set while the line is open, undone by the close")
    checks.equal((facts.get("dtr"), facts.get("rts")), (True, True), "DTR and RTS raised")
    rate0_flags = boot.text("stty-a-rate0").split(":")
    checks.true(len(rate0_flags) > 2 and int(rate0_flags[2], 16) & CBAUD == 0,
                "stty 0 leaves the port at rate 0", boot.text("stty-a-rate0"))
    rate0 = tier.result_json(boot, "facts-rate0.json") or {}
    checks.equal((rate0.get("dtr"), rate0.get("rts")), (True, True),
                 "DTR and RTS raised also on a port left at rate 0, which opens with both down")
    checks.equal(boot.text("stty-a-restored"), boot.text("stty-a-before"),
                 "the port's settings are put back after the rate 0 case")


if __name__ == "__main__":
    sys.exit(tier.main("ftdi", build, [check_ports, check_flashes, check_locks, check_reset,
                                      check_line]))
