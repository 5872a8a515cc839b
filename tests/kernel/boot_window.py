# SPDX-License-Identifier: MIT
"""The window's serial stack on ftdi_sio: the program as it ships (dialog, CSerialPort, the
receive worker, the COM port API and the serial line), Qt offscreen, with a user played
in-process who chooses the image and presses start; it tells each message box on stdout.

KV0001 has a willing chip, KV0002 one that never answers, held by korvane-cli meanwhile, and
KV0003 one that falls silent among the data blocks, so that its adapter is pulled mid-run."""
import sys

import tier

IMAGE = tier.image(16)
VERIFIED, BUSY, FAILED = "下载完成！校验无误！", "COM1 串口被占用或是不存在", "flash下载失败！！"

JOB = r"""
A=$(device_of KV0001); B=$(device_of KV0002); C=$(device_of KV0003)
export QT_QPA_PLATFORM=offscreen KORVANE_TEST_IMAGE=/job/image.bin XDG_RUNTIME_DIR=/tmp

# Runs the window on COM1 = $2 until its first message box, or $3 seconds, then ends it with
# signal $4. (The played user waits out its own 20 s for a run that a box refused: KILL
# spares that wait where no port was taken.) The waits are for a guest short of processor
# time, where the window takes its 5 s idle figure ten times over; they end with the box.
window() {
    KORVANE_COM1=$2 start_to "$1" korvane_user_played
    wait_for "grep -q '^box' /results/$1.out" "$3"
    kill -"$4" "$(cat "/results/$1.pid")"
    finish "$1"
}

scenario window_download
window download "$A" 120 TERM
ls /run/lock > /results/locks-after-download

scenario window_port_held
start_to holder korvane-cli flash image.bin -p "$B" --wait 600
wait_for "[ -s /run/lock/LCK..${B#/dev/} ]" 60
window held "$B" 120 KILL
kill -INT "$(cat /results/holder.pid)"
finish holder

scenario window_unplugged
KORVANE_COM1=$C start_to unplugged korvane_user_played
wait_for "grep -q running /results/unplugged.out" 120
usleep 500000
host unplug adapter3
wait_for "grep -q '^box' /results/unplugged.out" 120
kill -TERM "$(cat /results/unplugged.pid)"
finish unplugged
ls /run/lock > /results/locks-after-unplug
"""

QT_PLATFORM = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqoffscreen.so"


def build(boot):
    boot.env.update(MODULES="usb-serial", UDEV="1")
    boot.memory_mb = 512
    boot.program(f"{boot.args.bin}/korvane-cli")
    boot.program(f"{boot.args.bin}/korvane_user_played")
    boot.library(QT_PLATFORM)
    boot.file("image.bin", IMAGE)
    boot.usb_serial("adapter1", boot.devsim("kv1"), "KV0001")
    boot.usb_serial("adapter2", boot.devsim("kv2", ["--boot-delay", "3600000"]), "KV0002")
    boot.usb_serial("adapter3", boot.devsim("kv3", ["--silent-after", "20"]), "KV0003")
    return JOB


def boxes(boot, name):
    return [line[4:] for line in boot.text(name + ".out").splitlines() if line.startswith("box ")]


def check(boot, checks):
    checks.equal(boxes(boot, "download"), [VERIFIED], "the window's run: the success box")
    tier.check_flashes(checks, boot.devsims["kv1"].report(), IMAGE, 1, "the window on KV0001")
    checks.equal(boot.text("locks-after-download").split(), [], "no lock file after the run")
    checks.equal(boxes(boot, "held"), [BUSY], "a port korvane-cli holds: the busy box")
    checks.equal(tier.exit_of(boot, "holder"), 130, "the holder kept the port to the end")
    checks.equal(boxes(boot, "unplugged"), [FAILED], "an adapter pulled mid-run: the failure box")
    stored = [d["blocks_stored"] for d in tier.downloads(boot.devsims["kv3"].report())]
    checks.true(stored and 0 < stored[0] < 40, f"pulled among the data blocks ({stored})")
    checks.equal(boot.text("locks-after-unplug").split(), [], "no lock file after the unplug")
    for name in ("download", "unplugged"):
        checks.equal(tier.exit_of(boot, name), 143, f"{name}: SIGTERM ends the window")


if __name__ == "__main__":
    sys.exit(tier.main("window", build, [check]))
