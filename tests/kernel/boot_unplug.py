# SPDX-License-Identifier: MIT
"""An adapter unplugged mid-run and plugged in again, on ftdi_sio with udev in the guest.

KV0004 (COM1) has a chip that falls silent after reply 20, in the middle of the data blocks,
so the run is still waiting when QEMU's device_del pulls the adapter; KV0005 (COM2) stays.
The run must fail with its reason soon after the kernel's disconnect, well before the silent
chip's watchdog could end it, leave no lock file, and the port must leave the listing; after
device_add the adapter is COM1 again."""
import re
import sys

import tier

IMAGE = tier.image(4)
# The hang-up is to end the run at once, not the watchdog of a silent chip 10 s after its last
# reply, which comes just before the disconnect. Half of that tells the two apart; a guest
# short of processor time can take over a second to get the job's own commands run (1.6 s
# seen on a loaded host).
NOTICED_WITHIN = 5.0

JOB = r"""
A=$(device_of KV0004)
run_to ports-before korvane-cli ports --json

scenario unplug_mid_run
start_to run korvane-cli flash image.bin -p "$A" --json
wait_for "grep -q 'sending the 40 blocks' /results/run.err" 60
usleep 500000
host unplug adapter4
wait_for "[ ! -e $A ]" 30
finish run
dmesg | grep 'now disconnected' > /results/disconnect
ls /run/lock > /results/locks-after-unplug
run_to ports-unplugged korvane-cli ports --json
run_to reopen korvane-cli flash image.bin -p "$A" --wait 1
ls /dev/serial/by-id > /results/links-unplugged

scenario replug
host replug adapter4
wait_for "ls /dev/serial/by-id | grep -q KV0004" 30
udevadm settle --timeout=30
run_to ports-replugged korvane-cli ports --json
"""


def build(boot):
    boot.env.update(MODULES="usb-serial", UDEV="1")
    boot.program(f"{boot.args.bin}/korvane-cli")
    boot.file("image.bin", IMAGE)
    boot.usb_serial("adapter4", boot.devsim("kv4", ["--silent-after", "20"]), "KV0004")
    boot.usb_serial("adapter5", boot.devsim("kv5"), "KV0005")
    return JOB


def usb_ports(boot, name):
    return [(p["com"], p["serial"]) for p in tier.result_json(boot, name) or [] if p["usb"]]


def check(boot, checks):
    both = [("COM1", "KV0004"), ("COM2", "KV0005")]
    checks.equal(usb_ports(boot, "ports-before.out"), both, "before: KV0004 COM1, KV0005 COM2")
    checks.equal(tier.exit_of(boot, "run"), 6, "the unplugged run fails: exit 6")
    checks.true("hung up" in boot.text("run.err"), "its reason: the port hung up",
                boot.text("run.err"))
    stored = [d["blocks_stored"] for d in tier.downloads(boot.devsims["kv4"].report())]
    checks.true(stored and 0 < stored[0] < 40, f"unplugged among the data blocks ({stored})")
    disconnect = re.findall(r"\[\s*(\d+\.\d+)\]", boot.text("disconnect"))
    ended = boot.text("run.ended").strip()
    if checks.true(disconnect and ended, "the disconnect and the end of the run are known"):
        delay = float(ended) - float(disconnect[0])
        checks.true(0 <= delay < NOTICED_WITHIN,
                    f"the run ends within {NOTICED_WITHIN} s of the disconnect ({delay:.2f} s)")
    checks.equal(boot.text("locks-after-unplug").split(), [], "no lock file after the unplug")
    checks.equal(usb_ports(boot, "ports-unplugged.out"), [("COM1", "KV0005")],
                 "unplugged: KV0004 is gone from the listing, KV0005 moves up")
    checks.true("KV0004" not in boot.text("links-unplugged"), "udev's link is gone too")
    checks.equal(tier.exit_of(boot, "reopen"), 4, "a run on the pulled adapter: exit 4")
    checks.true("no such device" in boot.text("reopen.err"), "its reason: no such device",
                boot.text("reopen.err"))
    checks.equal(usb_ports(boot, "ports-replugged.out"), both,
                 "replugged: KV0004 is COM1 again")


if __name__ == "__main__":
    sys.exit(tier.main("unplug", build, [check]))
