# SPDX-License-Identifier: MIT
"""korvane.exe on Wine's Win32, by keyboard alone: the About box from the window's menu
(Alt+Space, up to the last item, Enter), a whole download (Space on 添加文件, the path typed into the
file dialog, Enter walking the focus to 开始下载, Space, Enter on the closing box), then Esc to end.
The simulator's record must hold the image byte for byte, and its frames must be those the
Linux build sends for the same image."""
import os
import subprocess

from wine_case import (ABOUT_TITLE, BOX_TITLE, MAIN_TITLE, check, check_equal,
                       choose_image_by_keyboard, main, start_by_keyboard)
from xsession import wait_until

IMAGE_BYTES = 3000


def about_box_from_the_window_menu(context, window):
    desktop = context.desktop
    desktop.key("alt+space")
    # The program's item comes last. Wine's own "About Wine" above it shares its letter A.
    desktop.key("Up", "Return")
    about = context.windows.wait(ABOUT_TITLE)
    context.screenshot(about, "about-box")
    desktop.focus(about)
    desktop.key("Return")  # 确定, the default button
    context.windows.wait_gone(ABOUT_TITLE)
    desktop.focus(window)


def download_by_keyboard(context, window, image):
    choose_image_by_keyboard(context, window, image)
    start_by_keyboard(context)
    box = context.windows.wait(BOX_TITLE, timeout=60)
    context.screenshot(window, "main-window-done")
    context.screenshot(box, "download-complete-box")
    context.desktop.focus(box)
    context.desktop.key("Return")
    context.windows.wait_gone(BOX_TITLE)


def linux_frames(context, image):
    """The frames the Linux build's window sends for the same image, played in-process."""
    device = context.device(wine_com1=False)
    env = dict(context.session.env, QT_QPA_PLATFORM="offscreen", KORVANE_COM1=device.link,
               KORVANE_TEST_IMAGE=image)
    program = os.path.join(context.args.linux_bin, "korvane_user_played")
    played = context.session.start([program], "linux-korvane", env=env)
    try:
        check_equal(device.process.wait(timeout=60), 0, "the Linux run's simulator exit status")
    finally:
        played.kill()
        played.wait()
    return [frame["bytes"] for frame in device.report()["downloads"][0]["frames"]]


def case(context):
    image = context.image(IMAGE_BYTES)
    device = context.device()
    korvane, window = context.start()
    context.screenshot(window, "main-window")

    about_box_from_the_window_menu(context, window)
    download_by_keyboard(context, window, image)

    check_equal(device.process.wait(timeout=20), 0, "the simulator's exit status")
    report = device.report()
    check_equal(report["completed_downloads"], 1, "downloads the simulator completed")
    check_equal(report["violation_count"], 0, "wire format violations")
    run = report["downloads"][0]
    check_equal(run["end"], "closing_frame", "how the run ended at the device")
    with open(image, "rb") as f:
        expected = f.read().ljust(5120, b"\0")
    check(bytes.fromhex(run["image"]) == expected,
          "the simulator stored bytes that differ from the image")

    windows_frames = [frame["bytes"] for frame in run["frames"]]
    check_equal(len(windows_frames), 49, "frames of the Windows build")
    check(windows_frames == linux_frames(context, image),
          "the Windows build's frames differ from the Linux build's")

    context.desktop.focus(window)
    context.desktop.key("Escape")
    wait_until(lambda: korvane.poll() is not None, 15, "korvane.exe to end after Esc")
    check_equal(korvane.returncode, 0, "korvane.exe's exit status")
    check(not context.windows.titled(MAIN_TITLE), "the main window is still there")


if __name__ == "__main__":
    main(case, __doc__)
