# SPDX-License-Identifier: MIT
"""A whole download by keyboard alone: Space on 添加文件, the path typed into the file dialog and
Enter; Enter walks the focus to 开始下载; Space; the box at the end closed by Enter. The
simulator's record must hold the image byte for byte, zero padded to 5120 bytes. The box stands
in the middle of the screen."""
from display_case import (ADD_FILE, PORT_BOX, START, check, check_equal, main)
from xsession import wait_until

IMAGE_BYTES = 3000
DONE = "下载完成！校验无误！"


def choose_file_by_keyboard(context, window, path):
    desktop = context.desktop
    check_equal(window.focus(), ADD_FILE, "the focus at start")
    desktop.key("space")
    dialog = window.other_window()
    desktop.focus(dialog)
    desktop.type(path)
    desktop.key("Return")
    desktop.wait_gone(dialog)
    file_line = wait_until(lambda: window.status_lines()[0] != "尚未添加文件!", 10,
                           "the file line to change")
    check("image.bin" in window.status_lines()[0],
          f"the file line reads {window.status_lines()[0]!r} after choosing the image")
    return file_line


def case(context):
    path = context.image(IMAGE_BYTES)
    device = context.device(serve=False)
    korvane, window = context.start(device)
    desktop = context.desktop
    window.shot("main-window")

    choose_file_by_keyboard(context, window, path)
    desktop.focus(window.window)
    check_equal(window.focus(), ADD_FILE, "the focus back from the file dialog")

    # Enter moves on along the tab stops: the port box, then the start button.
    visits = []
    for _ in range(2):
        desktop.key("Return")
        visits.append(window.focus())
    check_equal(visits, [PORT_BOX, START], "the focus after each Enter")

    desktop.key("space")
    box = window.other_window(timeout=60)
    check(DONE in context_texts(window, box), f"the box at the end says {DONE!r}")
    check_centred(desktop, box)
    context.screenshot(box, "download-complete-box")
    desktop.focus(box)
    desktop.key("Return")
    desktop.wait_gone(box)
    check(korvane.running(), "the program ended when the box closed")
    check_equal(window.status_lines()[1], DONE, "the port line after the run")
    window.shot("main-window-done")

    check_equal(device.process.wait(timeout=15), 0, "the simulator's exit status")
    report = device.report()
    check_equal(report["completed_downloads"], 1, "downloads the simulator completed")
    check_equal(report["violation_count"], 0, "wire format violations")
    with open(path, "rb") as f:
        expected = f.read().ljust(5120, b"\0")
    received = bytes.fromhex(report["downloads"][0]["image"])
    check(received == expected,
          f"the simulator stored {len(received)} bytes that differ from the image")
    # 开始下载 was disabled for the run with the focus on it: the window put the focus back on a
    # control, so Esc reaches the dialog as Esc.
    desktop.focus(window.window)
    check_equal(window.focus(), START, "the focus after the run")
    desktop.key("Escape")
    check_equal(korvane.wait_exit(), 0, "korvane's exit status after Esc")


def check_centred(desktop, box):
    """A message box stands in the middle of the screen (which has no panels here)."""
    x, y, width, height = desktop.frame_geometry(box)
    screen = desktop.screen_size()
    off = (abs(2 * x + width - screen[0]), abs(2 * y + height - screen[1]))
    check(max(off) <= 2, f"the box's frame at {x},{y} ({width}x{height}) is not centred on the "
          f"{screen[0]}x{screen[1]} screen")


def context_texts(window, box):
    title = window.desktop.title(box)
    return window.app.labels(title)


if __name__ == "__main__":
    main(case, __doc__)
