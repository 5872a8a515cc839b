# SPDX-License-Identifier: MIT
"""The focus rectangle. The window opens before any key, as after a click: the focus is on 添加文件
with no rectangle drawn. Tab and Shift+Tab bring the focus back to 添加文件, now inside a dotted
rectangle: pictures of the button before and after differ in every other pixel of a frame three
pixels inside it, and nowhere else. The About box opened from the window's menu by the keyboard
shows its rectangle on 确定 at once; opened by the mouse, it shows none."""
from display_case import ADD_FILE, PORT_BOX, check, check_equal, main
from window_menu import ABOUT, click_node, open_menu
from xsession import require_programs, wait_until

INSET = 3  # pixels between a control's edge and its focus rectangle


def region(node):
    """(x, y, width, height) of an accessible object on the screen."""
    import accessibility
    extents = node.accessible.get_extents(accessibility.Atspi.CoordType.SCREEN)
    return extents.x, extents.y, extents.width, extents.height


def dotted_frame_between(before, after, rect, what):
    """Checks that the pictures differ on the dots of the frame INSET inside rect alone."""
    _, _, width, height = rect
    left, top, right, bottom = INSET, INSET, width - 1 - INSET, height - 1 - INSET
    changed, parities = 0, set()
    for y in range(height):
        for x in range(width):
            at = (y * width + x) * 3
            if before[at:at + 3] == after[at:at + 3]:
                continue
            on_frame = (left <= x <= right and top <= y <= bottom
                        and (x in (left, right) or y in (top, bottom)))
            check(on_frame, f"{what}: pixel {x},{y} changed off the focus rectangle")
            parities.add((x + y) % 2)
            changed += 1
    perimeter = 2 * ((right - left) + (bottom - top))
    check(changed >= perimeter // 2 - 2,
          f"{what}: {changed} pixels changed, a dotted frame has about {perimeter // 2}")
    check_equal(len(parities), 1, f"{what}: the changed pixels alternate as dots")


def about_ok_button(window):
    found = [n for top in window.app.top_levels() if top.name == ABOUT
             for n in top.find(role="button", name="确定")]
    check(found, "no 确定 in the About box")
    return found[0]


def open_about(context, window, how):
    """The About box, opened from the window's menu by keyboard (Alt+Space, Up, Enter) or by
    mouse (a right-click on the window, a click on the item)."""
    items = open_menu(context, window, "Alt+Space" if how == "keyboard" else "right-click")
    if how == "keyboard":
        context.desktop.key("Up", "Return")
    else:
        click_node(context, items[-1])
    box = window.other_window()
    wait_until(lambda: ABOUT in [t.name for t in window.app.top_levels()], 10,
               f"a window titled {ABOUT!r} in the accessibility tree")
    context.desktop.focus(box)
    wait_until(lambda: window.app.focus_name() == "确定", 10, "the focus on 确定")
    return box


def case(context):
    require_programs("import")
    device = context.device()
    korvane, window = context.start(device)
    desktop = context.desktop

    check_equal(window.focus(), ADD_FILE, "the focus at start")
    button = region(window.control(ADD_FILE))
    unfocused_cue = desktop.pixels(button)
    window.shot("focus-at-start")
    desktop.key("Tab")
    check_equal(window.focus(), PORT_BOX, "the focus after Tab")
    window.shot("focus-after-tab")
    desktop.key("shift+Tab")
    check_equal(window.focus(), ADD_FILE, "the focus after Shift+Tab")
    wait_until(lambda: desktop.pixels(button) != unfocused_cue, 5,
               "添加文件 to change once the keyboard moved the focus")
    dotted_frame_between(unfocused_cue, desktop.pixels(button), button, ADD_FILE)
    window.shot("focus-back-on-add-file")

    pictures = {}
    for how in ("mouse", "keyboard"):
        box = open_about(context, window, how)
        ok = region(about_ok_button(window))
        pictures[how] = desktop.pixels(ok)
        context.screenshot(box, f"about-box-by-{how}")
        desktop.key("Escape")
        desktop.wait_gone(box)
    dotted_frame_between(pictures["mouse"], pictures["keyboard"], ok,
                         "确定 opened by the keyboard against opened by the mouse")

    desktop.focus(window.window)
    desktop.key("Escape")
    check_equal(korvane.wait_exit(), 0, "korvane's exit status")


if __name__ == "__main__":
    main(case, __doc__)
