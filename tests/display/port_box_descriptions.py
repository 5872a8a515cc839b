#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real korvane on a real X server: reads its port box over the accessibility bus.

Starts Xvfb on a free display and a session bus of its own, points KORVANE_COM1 at a
pseudo-terminal, runs the program as a user would start it and reads, as a screen reader does,
the port box and its items over AT-SPI: every item keeps its text and tells in its description
which device its COM number names. Exits 77 (skipped) with the reason when a piece it needs is
missing, never passes without looking.

Usage: port_box_descriptions.py KORVANE_EXECUTABLE
"""
import os
import shutil
import subprocess
import sys
import time

SKIP = 77
A11Y_BUS_SERVICE = "/usr/share/dbus-1/services/org.a11y.Bus.service"
ITEMS = ["COM 1", "COM 2", "COM 3", "COM 4"]


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def fail(reason):
    print(f"FAIL: {reason}")
    sys.exit(1)


def check_prerequisites():
    for tool in ("Xvfb", "dbus-daemon"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if not os.path.exists(A11Y_BUS_SERVICE):
        skip("at-spi2-core is not installed")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError):
        skip("python3-gi or gir1.2-atspi-2.0 is not installed")


def start_x_server(processes):
    """Xvfb picks a free display itself and writes its number to us."""
    read_end, write_end = os.pipe()
    processes.append(subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = numbers.readline().strip()
    if not display:
        fail("Xvfb did not start")
    return ":" + display


def start_session_bus(processes):
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    processes.append(bus)
    address = bus.stdout.readline().strip()
    if not address:
        fail("the session bus did not start")
    return address


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, matches, depth=0):
    if matches(node):
        return node
    for child in children(node) if depth < 8 else []:
        found = find(child, matches, depth + 1)
        if found is not None:
            return found
    return None


def is_port_box(node):
    return node.get_role_name() == "combo box" and node.get_name() == "COM 1"


def find_port_box(atspi, deadline):
    """The combo box on COM 1, once the program's window is up."""
    while time.monotonic() < deadline:
        for app in children(atspi.get_desktop(0)):
            if app is not None and app.get_name() == "korvane":
                box = find(app, is_port_box)
                if box is not None:
                    return box
        time.sleep(0.2)
    fail("no port box on the accessibility bus")


def described_as_expected(item, description, pty):
    if item == "COM 1":
        return description == f"{pty} (set by KORVANE_COM1)"
    # The others name this machine's ports, or nothing; then where the kernel's console is, when
    # it is on a port that gets no number of its own.
    number = item.replace(" ", "")
    nothing = f"no serial port behind {number}"
    console = f"{nothing}; /dev/"
    return (description.startswith("/dev/") or description == nothing or
            (description.startswith(console) and "the kernel's console" in description))


def check_port_box(box, pty):
    items = children(find(box, lambda node: node.get_role_name() == "list"))
    texts = [item.get_name() for item in items]
    descriptions = [item.get_description() for item in items]
    for text, description in zip(texts, descriptions):
        print(f"{text}: {description}")
    if texts != ITEMS:
        fail(f"the items read {texts}")
    for text, description in zip(texts, descriptions):
        if not described_as_expected(text, description, pty):
            fail(f"{text} is described as {description!r}")
    if box.get_description() != descriptions[0]:
        fail(f"the box, on COM 1, is described as {box.get_description()!r}")


def run(korvane, processes, pty):
    env = dict(os.environ, DISPLAY=start_x_server(processes),
               DBUS_SESSION_BUS_ADDRESS=start_session_bus(processes),
               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", KORVANE_COM1=pty)
    for name in ("KORVANE_COM2", "KORVANE_COM3", "KORVANE_COM4", "AT_SPI_BUS_ADDRESS"):
        env.pop(name, None)
    # The reader finds the accessibility bus through the session bus of its own environment.
    os.environ.clear()
    os.environ.update(env)
    from gi.repository import Atspi
    processes.append(subprocess.Popen([korvane], env=env))
    check_port_box(find_port_box(Atspi, time.monotonic() + 30), pty)


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    check_prerequisites()
    processes = []
    master, slave = os.openpty()
    try:
        run(sys.argv[1], processes, os.ttyname(slave))
        print("PASS")
    finally:
        for process in reversed(processes):
            process.terminate()
            process.wait(timeout=10)
        os.close(master)
        os.close(slave)


if __name__ == "__main__":
    main()
