# SPDX-License-Identifier: MIT
"""Enter on every enabled control, in each state of the window (no file, a file chosen, a run
going on), moves the focus to the next enabled control and does nothing else: the window stays,
no button acts (no file dialog opens, no run starts or stops), no other window appears. Tab and
Shift+Tab walk the same stops both ways; Space presses the focused button."""
from display_case import ADD_FILE, PORT_BOX, START, STOP, check, check_equal, main
from keyboard_download import choose_file_by_keyboard
from xsession import wait_until


def enter_on_each(context, window, stops):
    """Enter on each of `stops` (the enabled tab stops, in tab order, the first focused)."""
    desktop = context.desktop
    before = window.status_lines()
    check_equal(window.focus(stops[0]), stops[0], "the focus before the first Enter")
    for i, name in enumerate(stops):
        desktop.key("Return")
        expected = stops[(i + 1) % len(stops)]
        check_equal(window.focus(expected), expected, f"the focus after Enter on {name}")
        check(window.korvane.running(), f"Enter on {name} ended the program")
        others = [w for w in desktop.windows(".", window.korvane.pid) if w != window.window
                  and desktop.title(w)]
        check(not others, f"Enter on {name} opened a window: "
              + ", ".join(desktop.title(w) for w in others))
        check_equal(window.status_lines(), before, f"the status lines after Enter on {name}")


def walk(context, window, key, expected):
    visits = []
    for name in expected:
        context.desktop.key(key)
        visits.append(window.focus(name))
    check_equal(visits, expected, f"the focus after each {key}")


def case(context):
    path = context.image(1000)
    device = context.device("--boot-delay", "600000")  # the run stays in its sync phase
    korvane, window = context.start(device)
    desktop = context.desktop

    enter_on_each(context, window, [ADD_FILE, PORT_BOX])

    choose_file_by_keyboard(context, window, path)
    desktop.focus(window.window)
    enter_on_each(context, window, [ADD_FILE, PORT_BOX, START])
    walk(context, window, "Tab", [PORT_BOX, START, ADD_FILE])
    walk(context, window, "shift+Tab", [START, PORT_BOX, ADD_FILE])

    # Tab to the start button, Space starts the run; then only the stop button is enabled.
    desktop.key("Tab", "Tab")
    check_equal(window.focus(START), START, "the focus after two Tabs")
    desktop.key("space")
    window.wait_status("开始下载.....")
    check_equal(window.focus(STOP), STOP, "the focus during the run")
    enter_on_each(context, window, [STOP])
    check_equal(window.status_lines()[1], "开始下载.....", "the run after Enter on 停止下载")

    desktop.key("space")  # Space still presses the focused button
    wait_until(lambda: window.control(START).enabled, 10, "Space on 停止下载 to stop the run")
    check_equal(window.focus(START), START, "the focus after the stop")
    desktop.key("Escape")
    korvane.wait_exit()


if __name__ == "__main__":
    main(case, __doc__)
