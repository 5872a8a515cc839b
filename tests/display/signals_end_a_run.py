# SPDX-License-Identifier: MIT
"""SIGTERM, SIGINT and SIGHUP from outside while the real program transfers, SIGTERM while it
syncs and SIGHUP while the outcome's box is open: each time the program closes its port on the
way out and ends by that very signal, and the port is free for the next program at once."""
import signal

from closing_keys import start_run
from display_case import check_equal, main
from xsession import wait_until

END_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def started_as_in_a_terminal():
    """The programs get the signals at their default action, as a shell's foreground job does,
    even when this script was started with some of them ignored (a background job)."""
    for sig in END_SIGNALS:
        if signal.getsignal(sig) == signal.SIG_IGN:
            signal.signal(sig, signal.SIG_DFL)


def ends_by(context, device, korvane, sig, what):
    korvane.process.send_signal(sig)
    check_equal(korvane.wait_exit(), -sig, f"korvane's exit status after {sig.name} {what}")
    context.expect_port_free(device, korvane)


def case(context):
    started_as_in_a_terminal()
    path = context.image(4000)

    # A device that falls silent after block 11 holds the run in its transfer for ~10 s.
    device = context.device("--silent-after", "20")
    for sig in END_SIGNALS:
        korvane, window = context.start(device)
        start_run(context, window, path)
        window.wait_status("正在下载.....")
        wait_until(lambda: window.progress() >= 25, 10, "the progress bar to reach a quarter")
        ends_by(context, device, korvane, sig, "during a transfer")
    device.stop()

    # A device that ignores the sync bytes keeps the run in its first phase.
    device = context.device("--boot-delay", "600000")
    korvane, window = context.start(device)
    start_run(context, window, path)
    window.wait_status("开始下载.....")
    ends_by(context, device, korvane, signal.SIGTERM, "while syncing")
    device.stop()

    device = context.device()
    korvane, window = context.start(device)
    start_run(context, window, path)
    window.other_window(timeout=60)
    ends_by(context, device, korvane, signal.SIGHUP, "with the outcome's box open")


if __name__ == "__main__":
    main(case, __doc__)
