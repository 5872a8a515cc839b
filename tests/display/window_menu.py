# SPDX-License-Identifier: MIT
"""The window's own menu: a right-click on the window opens it, and so does Alt+Space where no
window manager takes that key; while it is open its items are in the accessibility tree. Its
About item opens "关于 Korvane", which closes with 确定, with Esc and with its close box (or,
without a window manager, which draws no close box, with Enter). The window opens at the
screen's top-left and the About box over it, where their templates place them: at 0, 0 of the
screen and of the main window's client area, each frame then kept on the screen."""
import accessibility
from display_case import check, check_equal, main
from xsession import wait_until

ITEMS = ["最小化(N)", "关闭(C)", "关于 Korvane(A)..."]
ABOUT = "关于 Korvane"


def open_menu(context, window, how):
    desktop = context.desktop
    desktop.focus(window.window)
    if how == "right-click":
        _, _, width, height = desktop.geometry(window.window)
        desktop.click(window.window, width - 4, height - 4, button=3)  # the dialog's background
    else:
        desktop.key("alt+space")
    items = wait_until(lambda: menu_items(window), 10, f"the window's menu after {how}")
    check_equal([item.name for item in items], ITEMS, f"the menu's items after {how}")
    return items


def menu_items(window):
    """The items of the open window's menu, as the accessibility tree lists them."""
    for top in window.app.top_levels():
        for menu in top.find(role="popup menu"):
            if menu.showing:
                return [n for n in menu.children() if n.role == "menu item"]
    return []


def click_node(context, node):
    """Slides onto the object from its left end and clicks its middle, as a hand does. A menu
    takes a click where the pointer was when it opened for a stray one until the pointer has
    moved a few times, and Qt 6.8 knows the pointer's place only from its last event: the
    window menu opens where the last click left it, right on the About item."""
    extents = node.accessible.get_extents(accessibility.Atspi.CoordType.SCREEN)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    for step in range(8, 0, -1):
        context.desktop.move_screen(x - step * extents.width // 20, y)
    context.desktop.click_screen(x, y)


def open_about(context, window, how):
    items = open_menu(context, window, how)
    click_node(context, items[-1])
    box = window.other_window()
    wait_until(lambda: ABOUT in [t.name for t in window.app.top_levels()], 10,
               f"a window titled {ABOUT!r} in the accessibility tree")
    check("Korvane Version 1.0" in window.app.labels(ABOUT), "the About box's version line")
    context.desktop.focus(box)
    return box


def close_box(context, window, box, how):
    desktop = context.desktop
    if how == "确定":
        [ok] = [n for top in window.app.top_levels() if top.name == ABOUT
                for n in top.find(role="button", name="确定")]
        click_node(context, ok)
    elif how == "close box":
        x, y, width, _ = desktop.frame_geometry(box)
        desktop.click_screen(x + width - 11, y + 10)  # openbox puts it at the title's right end
    else:
        desktop.key(how)
    desktop.wait_gone(box)
    check(window.korvane.running(), f"closing the About box with {how} ended the program")
    check(not menu_items(window), "the window's menu is still open")


def check_placement(context, window, box):
    desktop = context.desktop
    main_frame = desktop.frame_geometry(window.window)
    check_equal(main_frame[:2], (0, 0), "the main window's frame on the screen")
    check_equal(desktop.frame_geometry(box)[:2], main_frame[:2],
                "the About box's frame, over the main window's")


def case(context):
    device = context.device()
    korvane, window = context.start(device)
    box = open_about(context, window, "right-click")
    check_placement(context, window, box)
    context.screenshot(box, "about-box")
    close_box(context, window, box, "确定")
    if context.args.window_manager:
        # Alt+Space is the window manager's own key here; its close box is on the frame.
        close_box(context, window, open_about(context, window, "right-click"), "close box")
        close_box(context, window, open_about(context, window, "right-click"), "Escape")
    else:
        close_box(context, window, open_about(context, window, "Alt+Space"), "Escape")
        close_box(context, window, open_about(context, window, "Alt+Space"), "Return")
    check_equal(window.status_lines()[1], "尚未打开串口!", "the port line after the About box")
    context.desktop.focus(window.window)
    context.desktop.key("Escape")
    check_equal(korvane.wait_exit(), 0, "korvane's exit status")


if __name__ == "__main__":
    main(case, __doc__)
