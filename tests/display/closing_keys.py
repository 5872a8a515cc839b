# SPDX-License-Identifier: MIT
"""Esc ends the program when idle, while it syncs and while it transfers, and Alt+F4 ends it
(under a window manager the manager's binding, without one the window's own); each time the
program exits cleanly and the port is free for the next program at once."""
from display_case import START, check_equal, main
from keyboard_download import choose_file_by_keyboard
from xsession import wait_until


def start_run(context, window, path):
    desktop = context.desktop
    choose_file_by_keyboard(context, window, path)
    desktop.focus(window.window)
    desktop.key("Tab", "Tab")
    check_equal(window.focus(START), START, "the focus after two Tabs")
    desktop.key("space")


def ends_and_frees_the_port(context, device, korvane, keys, what):
    context.desktop.key(*keys)
    check_equal(korvane.wait_exit(), 0, f"korvane's exit status after {what}")
    context.expect_port_free(device, korvane)


def case(context):
    path = context.image(4000)
    closing = ["alt+F4"] if context.args.window_manager else ["Escape"]
    name = "+".join(closing)

    # A device that falls silent after block 11 holds the run in its transfer for ~10 s.
    device = context.device("--silent-after", "20")
    korvane, window = context.start(device)
    ends_and_frees_the_port(context, device, korvane, closing, f"{name} when idle")

    korvane, window = context.start(device)
    start_run(context, window, path)
    window.wait_status("正在下载.....")
    wait_until(lambda: window.progress() >= 25, 10, "the progress bar to reach a quarter")
    window.shot("main-window-transfer")
    ends_and_frees_the_port(context, device, korvane, closing, f"{name} during a transfer")
    device.stop()

    # A device that ignores the sync bytes keeps the run in its first phase.
    device = context.device("--boot-delay", "600000")
    korvane, window = context.start(device)
    start_run(context, window, path)
    window.wait_status("开始下载.....")
    ends_and_frees_the_port(context, device, korvane, closing, f"{name} while syncing")
    if not context.args.window_manager:
        korvane, window = context.start(device)
        ends_and_frees_the_port(context, device, korvane, ["alt+F4"], "Alt+F4 without a manager")


if __name__ == "__main__":
    main(case, __doc__)
