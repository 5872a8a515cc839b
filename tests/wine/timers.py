# SPDX-License-Identifier: MIT
"""The run's timers on Wine's Win32: the sync byte's period and the watchdog of a silent chip.
The simulator greets only after 101 sync bytes and answers nothing after its greeting, so one
run shows both. The figures are printed for the record (the benchmark is where timing is
judged); the case checks that the sync bytes come and that the watchdog ends the run."""
import os
import time

from wine_case import (BOX_TITLE, check, check_equal, choose_image_by_keyboard, main,
                       start_by_keyboard)

SYNCS = 101


def cpu_seconds(pid):
    """User and system time the process has used so far."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def case(context):
    image = context.image(3000)
    device = context.device("--syncs", str(SYNCS), "--silent-after", "0", serve=True)
    korvane, window = context.start()
    choose_image_by_keyboard(context, window, image)
    start_by_keyboard(context)
    pressed = time.monotonic()
    cpu_before = cpu_seconds(korvane.pid)
    box = context.windows.wait(BOX_TITLE, timeout=60)
    ended = time.monotonic()
    cpu_used = cpu_seconds(korvane.pid) - cpu_before
    context.screenshot(window, "watchdog-failure")
    context.screenshot(box, "watchdog-failure-box")
    context.desktop.focus(box)
    context.desktop.key("Return")
    context.windows.wait_gone(BOX_TITLE)
    device.stop()

    run = device.report()["downloads"][0]
    check(run["greeted"], "the simulator never greeted: the sync bytes did not come")
    check(run["sync_count"] >= SYNCS, f"{run['sync_count']} sync bytes, {SYNCS} expected")
    greeting = run["replies"][0]["time_ms"]
    sync_phase_ms = greeting - run["started_ms"]
    period_ms = sync_phase_ms / (SYNCS - 1)
    # From the last frame written (the first command, right after the greeting) to the box
    # seen: the time from the key press to the box, less the sync phase before that frame.
    last_frame_ms = run["frames"][-1]["time_ms"]
    watchdog_s = (ended - pressed) - (last_frame_ms - run["started_ms"]) / 1000.0
    print(f"sync period: {period_ms:.2f} ms over {SYNCS - 1} periods")
    print(f"watchdog: {watchdog_s:.2f} s from the last frame to the box "
          "(the box is seen within about 0.2 s)")
    print(f"processor time of korvane.exe meanwhile: {cpu_used:.2f} s in {ended - pressed:.2f} s")
    check_equal([f["command"] for f in run["frames"]], ["setup1"], "frames of the silent run")


if __name__ == "__main__":
    main(case, __doc__)
