# SPDX-License-Identifier: MIT
"""cdc_acm: the guest is its own USB device. dummy_hcd with g_serial makes a CDC-ACM gadget
(ttyGS0) that the guest's cdc_acm driver sees as ttyACM0; korvane-devsim runs in the guest on
ttyGS0 and korvane-cli flashes through ttyACM0, with udev for the by-id link.

Scenarios: the listing (cdc_acm, the gadget's ids, udev's link); a byte-exact flash by device
and by usb:VID:PID; the line settings unchanged by a run; what low latency does on this
driver, while the tool has the port and after."""
import sys

import tier

IMAGE = tier.image(32)

JOB = r"""
wait_for "[ -e /dev/ttyACM0 ] && [ -e /dev/ttyGS0 ]" 30
udevadm settle --timeout=30
for link in /dev/serial/by-id/*; do echo "$link $(readlink -f "$link")"; done > /results/udev-links
korvane-devsim --device /dev/ttyGS0 --serve --quiet --report /results/devsim.json &
devsim=$!

scenario ports
run_to ports korvane-cli ports --json

scenario flash_acm
stty -g -F /dev/ttyACM0 > /results/stty-before
run_to by-device korvane-cli flash image.bin -p /dev/ttyACM0 --json
stty -g -F /dev/ttyACM0 > /results/stty-after
run_to by-usb korvane-cli flash image.bin -p usb:0525:a4a7 --json
ls /run/lock > /results/locks-after

scenario line_facts
kernel_line_facts /dev/ttyACM0 > /results/facts.json

kill -TERM $devsim
wait $devsim
"""


def build(boot):
    boot.env.update(MODULES="acm", UDEV="1")
    boot.program(f"{boot.args.bin}/korvane-cli")
    boot.program(f"{boot.args.bin}/korvane-devsim")
    boot.program(f"{boot.args.bin}/kernel_line_facts")
    boot.file("image.bin", IMAGE)
    return JOB


def check(boot, checks):
    ports = [p for p in tier.result_json(boot, "ports.out") or [] if p["name"] == "ttyACM0"]
    if checks.true(ports, "ports: ttyACM0 is listed"):
        acm = ports[0]
        checks.equal((acm["driver"], acm["vendor_id"], acm["product_id"]),
                     ("cdc_acm", "0525", "a4a7"), "ports: cdc_acm, the gadget's 0525:a4a7")
        links = dict(line.split() for line in boot.text("udev-links").splitlines())
        checks.equal({acm["by_id"]: acm["device"]}, links,
                     "ports: the tool's by-id name is udev's link")
    for name in ("by-device", "by-usb"):
        checks.equal(tier.exit_of(boot, name), 0, f"flash {name}: exit 0")
    report = tier.result_json(boot, "devsim.json") or {"downloads": [], "violation_count": -1}
    tier.check_flashes(checks, report, IMAGE, 2, "ttyACM0")
    checks.equal(boot.text("stty-after"), boot.text("stty-before"),
                 "stty -g is the same before and after a run")
    checks.equal(boot.text("locks-after").split(), [], "no lock file after the runs")
    facts = tier.result_json(boot, "facts.json") or {}
    checks.equal((facts.get("low_latency"), facts.get("driver_low_latency")), (False, False),
                 "low latency: cdc_acm takes the request but keeps nothing, and the line says so")
    checks.equal((tier.result_json(boot, "by-device.out") or {}).get("low_latency"), False,
                 "flash --json: no low latency on cdc_acm, which keeps none")
    checks.equal((facts.get("dtr"), facts.get("rts")), (True, True), "DTR and RTS raised")


if __name__ == "__main__":
    sys.exit(tier.main("acm", build, [check]))
