# SPDX-License-Identifier: MIT
"""korvane-cli.exe flash on Wine's Win32, against simulators mapped as COM5 to COM9 and COM255,
all in one Wine session: one board, then three at once with a refusing one among them, each
with --json and its exit status; frames byte for byte those of the Linux build's korvane-cli for
the same image; an image piped in on standard input, its CR LF and Ctrl+Z bytes unchanged;
Ctrl+C and a hang-up in the middle of a run; the exit statuses of a bad image, bad usage (COM0
and COM05 as on Linux), a port that is not there and --reset on a port without modem lines; the
highest port Wine maps; the port list as far as Wine's SetupAPI and serial device map go, with
no COM port but the mapped ones; the loop's wait over more ports than one WaitForMultipleObjects
takes; and the line's waits while a second opener of its port, which Wine lets in, takes bytes
it was told of."""
import json
import os
import subprocess
import time

from cli_case import Cli, Echo, downloads, frames_of
from wine_case import check, check_equal, main
from xsession import wait_until

REFUSED_BLOCK = 7  # counted from 0: the eighth block, after seven confirmed


def outcomes(stdout):
    """The --json lines of a run, by port."""
    return {line["port"]: line for line in map(json.loads, stdout.splitlines())}


def one_board(cli, devices, image, linux_frames):
    status, out, err = cli.run("flash", image, "--port", "COM5", "--json")
    check_equal(status, 0, "exit status of one confirmed board: " + err)
    report = outcomes(out)["COM5"]
    check_equal((report["outcome"], report["blocks_confirmed"], report["device"]),
                ("confirmed", 40, "COM5"), "the board's outcome")
    run = downloads(devices["COM5"], 1)[-1]
    check(run["completed"] and not run["violations"], f"the simulator's record: {run}")
    check_equal(len(frames_of(run)), 49, "frames of korvane-cli.exe")
    check(frames_of(run) == linux_frames, "korvane-cli.exe's frames differ from the Linux tool's")
    check("confirmed 40/40 blocks" in err, "no outcome line on standard error: " + err)


def piped(cli, devices):
    """`flash -`: a raw image whose bytes a text-mode standard input would change (CR LF to LF,
    Ctrl+Z taken for its end) reaches the chip as it is."""
    image = bytes([0x0D, 0x0A, 0x1A, 0x0A, 0x0D] * 100)
    status, _, err = cli.run("flash", "-", "--port", "COM5", stdin=image)
    check_equal(status, 0, "exit status of an image piped in: " + err)
    received = downloads(devices["COM5"], 2)[-1]["image"]
    check_equal(received, image.ljust(5120, b"\0").hex(), "the image the chip received")


def three_boards(cli, devices, image):
    status, out, err = cli.run("flash", image, "-p", "COM5", "-p", "COM6", "-p", "com7",
                               "--json")
    check_equal(status, 6, "exit status when one board of three refuses a block: " + err)
    reports = outcomes(out)
    check_equal(sorted(reports), ["COM5", "COM6", "com7"], "the ports reported")
    for port in ("COM5", "COM6"):
        check_equal(reports[port]["outcome"], "confirmed", f"{port}'s outcome")
    check_equal((reports["com7"]["outcome"], reports["com7"]["blocks_confirmed"]),
                ("failed", REFUSED_BLOCK), "the refusing board's outcome")
    check("refused" in reports["com7"]["reason"], "the refusal's reason: " + reports["com7"]["reason"])
    devices["COM7"].stop()  # it writes its record at its end: the download did not complete
    refused = devices["COM7"].report()["downloads"][-1]
    check(not refused["completed"] and refused["blocks_stored"] == REFUSED_BLOCK,
          f"the refusing simulator's record: {refused['blocks_stored']} blocks stored")


def interrupted(cli, image):
    run = cli.start("flash", image, "--port", "COM8")
    wait_until(lambda: "handshake" in cli.output(), 20, "the handshake on COM8")
    cli.interrupt(run)
    wait_until(lambda: run.poll() is not None, 15, "korvane-cli.exe to end after Ctrl+C")
    check_equal(run.returncode, 130, "exit status after Ctrl+C: " + cli.output())
    check("interrupted" in cli.output(), "no word of the interruption: " + cli.output())


def hung_up(cli, devices, image):
    """The simulator gone in the middle of a run: its pty's other end closes, which Wine reports
    as a broken pipe; a real adapter's unplug is not shown here."""
    run = cli.start("flash", image, "--port", "COM9", "--json")
    wait_until(lambda: "handshake" in cli.output(), 20, "the handshake on COM9")
    devices["COM9"].stop()
    wait_until(lambda: run.poll() is not None, 15, "korvane-cli.exe to end after the hang-up")
    check_equal(run.returncode, 6, "exit status after a hang-up: " + cli.output())
    check("hung up" in cli.output(), "no word of the hang-up: " + cli.output())


def refusals(cli, image):
    no_number = "is no COM number: they run from COM1 to COM4096, without leading zeros"
    cases = [
        (3, ["flash", "no-such-image.bin", "--port", "COM5"], "no-such-image.bin"),
        (2, ["flash", image], "--port"),
        (2, ["flash", image, "--port", "COM5", "--reset", "sideways"], "--reset"),
        (4, ["flash", image, "--port", "COM42"], "COM42: cannot open"),
        (4, ["flash", image, "--port", "COM5", "--reset", "dtr"], "no modem control lines"),
        # The same bad command line as on Linux; a number Windows gives opens as it is.
        (2, ["flash", image, "--port", "COM0"], "korvane-cli: COM0: COM0 " + no_number),
        (2, ["flash", image, "--port", "COM05"], "korvane-cli: COM05: COM05 " + no_number),
        (2, ["flash", image, "--port", "com4097"], "com4097 " + no_number),
        (4, ["flash", image, "--port", "COM4096"], "COM4096: cannot open"),
    ]
    for expected, args, words in cases:
        status, _, err = cli.run(*args)
        check_equal(status, expected, f"exit status of {args}: {err}")
        check(words in err, f"{args}: {words!r} not in {err!r}")
    linux = subprocess.run([cli.linux_cli, "flash", image, "--port", "COM0"],
                           capture_output=True, timeout=30)
    check_equal((linux.returncode, linux.stderr.decode().strip()),
                (2, "korvane-cli: COM0: COM0 " + no_number), "the Linux tool on COM0")


def high_number(cli, devices, image):
    """Past COM9 a port opens by its \\.\ name; COM255 is the highest Wine maps."""
    status, _, err = cli.run("flash", image, "--port", "COM255")
    check_equal(status, 0, "exit status on COM255: " + err)
    check("COM255: confirmed 40/40 blocks" in err, "no outcome line for COM255: " + err)
    downloads(devices["COM255"], 1)


def listing(cli, mapped):
    status, out, err = cli.run("ports", "--json")
    check_equal(status, 0, "exit status of ports: " + err)
    ports = {port["device"]: port for port in json.loads(out)}
    # Wine would give the machine's own serial ports the numbers left free; the prefix keeps
    # every one of them off (scripts/wine-ports.sh).
    check_equal(sorted(ports), sorted(mapped), "the COM ports listed")
    for name in ("COM5", "COM6", "COM8"):
        check(name in ports, f"{name} is not listed: {sorted(ports)}")
        check_equal((ports[name]["usb"], ports[name]["driver"], ports[name]["com"]),
                    (False, "Serial", name), f"{name} as Wine's device map shows it")
    status, out, _ = cli.run("ports")
    check(status == 0 and out.startswith("DEVICE") and "COM8" in out, "the table: " + out)


def run_check(context, cli, program, *args):
    """A check program of the Windows build on the real Win32: its lines printed, its exit status
    0."""
    path = os.path.join(context.args.windows_bin, program)
    result = subprocess.run(["wine", path, *args], env=cli.prefix.env(context.session.env),
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    print(result.stdout.decode(errors="replace"), end="")
    check_equal(result.returncode, 0, f"{program}'s exit status")


def waits(context, cli, echoed_port):
    """The serial line's wait over many lines, with the second tier of waits
    past 64 handles (tests/platform/serial_line/port_wait_check.cpp); the
    line's read of held bytes on a pipe whose read never completes, and on
    `echoed_port`, looped back and shared with a second handle
    (tests/platform/serial_line/line_wait_check.cpp)."""
    run_check(context, cli, "port_wait_check.exe")
    run_check(context, cli, "line_wait_check.exe", echoed_port)


def case(context):
    cli = Cli(context)
    image = context.image(3000)
    linux_frames = cli.linux_frames(image)
    echo = Echo()
    devices = cli.devices({
        "COM5": [],
        "COM6": [],
        "COM7": ["--refuse-block", str(REFUSED_BLOCK)],
        "COM8": ["--silent-after", "0"],
        "COM9": ["--silent-after", "0"],
        "COM255": [],
    }, others={"COM4": echo.path})
    started = time.monotonic()
    one_board(cli, devices, context.prefix.windows_path(image), linux_frames)
    piped(cli, devices)
    three_boards(cli, devices, image)
    interrupted(cli, image)
    hung_up(cli, devices, image)
    refusals(cli, image)
    high_number(cli, devices, image)
    listing(cli, sorted(devices) + ["COM4"])
    waits(context, cli, "COM4")
    echo.stop()
    print(f"korvane-cli.exe runs: {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main(case, __doc__)
