# SPDX-License-Identifier: MIT
"""korvane-cli.exe station on Wine's Win32: three simulated fixtures mapped as COM5 to COM7, three
boards each one after another, the second board of COM6 refusing a block. The station flashes
the nine boards and ends with exit status 6; its log holds one line per board, in the same
order and with the same fields as --json's standard output, each line against what its
simulated board recorded, and its unit serial, one of 1 to 8 and each once (the refusing board
got none), in the SHA-256 of the bytes its board received, from a state file replaced whole at every number. Then
Ctrl+C ends a station with a board under way: exit status 130, the board cut off as failed;
meanwhile a second station given the same state file is turned away by its lock. Last,
an image and a log whose absolute paths pass Windows' 260 characters: the board is flashed and
logged. Before all that, logs that are no file (NUL, COM5 itself, a folder) or that are the image
under another name are refused before any port is touched, the image left as it was."""
import hashlib
import json
import os
import shutil

from cli_case import Cli
from wine_case import check, check_equal, main
from xsession import wait_until

REFUSED_BLOCK = 11
SERIAL_AT = 3100  # past the image's 3000 bytes


def serials(context):
    state = os.path.join(context.session.dir, "line.serials")
    return state, ["--unit-serial-at", str(SERIAL_AT), "--unit-serial-format", "u32le",
                   "--unit-serial-state", context.prefix.windows_path(state)]


def lines(text):
    """The records of a log: one JSON object a line; a line that does not parse (cut short by a
    power cut or a full disk) is skipped, saying so."""
    records = []
    for number, line in enumerate(text.splitlines(), 1):
        try:
            records.append(json.loads(line))
        except ValueError:
            print(f"log line {number} does not parse, skipped: {line!r}")
    return records


def refused_logs(context, cli, image):
    windows = context.prefix.windows_path
    os.link(image, image + ".link")
    folder = os.path.join(context.session.dir, "sub")
    os.mkdir(folder)
    with open(image, "rb") as f:
        before = f.read()
    the_image = "is the image file itself"
    no_file = "; only a regular file keeps the records"
    for log, says in [(windows(image), the_image),
                      (windows(folder) + "\\..\\" + os.path.basename(image), the_image),
                      (windows(image + ".link"), the_image),
                      ("NUL", "is a device" + no_file), ("COM5", "is a device" + no_file),
                      ("\\\\.\\COM5", "is a device" + no_file),
                      (windows(folder), "is a directory" + no_file)]:
        status, _, err = cli.run("station", image, "-p", "COM5", "--log", log)
        check_equal(status, 1, f"exit status with --log {log}: {err}")
        check(says in err and "the station does not start without its log" in err,
              f"why --log {log} is refused: {err}")
    with open(image, "rb") as f:
        check_equal(f.read(), before, "the image after the refused logs")


def nine_boards(context, cli, image):
    log = os.path.join(context.session.dir, "station.jsonl")
    state, unit_serials = serials(context)
    status, out, err = cli.run("station", image, "-p", "COM5", "-p", "COM6", "-p", "COM7",
                               "--boards", "9", "--log", context.prefix.windows_path(log),
                               "--json", *unit_serials, timeout=120)
    check_equal(status, 6, "exit status of a station with a failed board: " + err)
    check("9 of 9 boards: 8 confirmed, 1 failed" in err, "the summary: " + err)
    with open(log, encoding="utf-8") as f:
        logged = lines(f.read())
    check_equal(logged, lines(out), "--json's lines against the log's")
    check_equal(len(logged), 9, "lines in the log")
    with open(image, "rb") as f:
        chip = f.read().ljust(5120, b"\0")
    # The board that refused a block before the unit serial's got none.
    check_equal(sorted(line["unit_serial"] for line in logged if line["unit_serial"]),
                list(range(1, 9)), "the unit serials")
    with open(state, encoding="utf-8") as f:
        text = f.read()
    check("range local 1 4294967295 9\n" in text and "\nreserved " not in text,
          "the state file after the nine boards: " + text)
    check(not os.path.exists(state + ".new"), "no new state file left behind")
    for port in ("COM5", "COM6", "COM7"):
        boards = [line for line in logged if line["port"] == port]
        check_equal([line["board"] for line in boards], [1, 2, 3], f"{port}'s boards")
        for line in boards:
            refused = port == "COM6" and line["board"] == 2
            check_equal((line["outcome"], line["blocks_confirmed"], line["device"]),
                        ("failed" if refused else "confirmed", REFUSED_BLOCK if refused else 40,
                         port), f"{port} board {line['board']}")
            check_equal(line["unit_serial"] is None, refused, "the refused board's unit serial")
            number = line["unit_serial"] or 0
            own = chip if refused else (chip[:SERIAL_AT] + number.to_bytes(4, "little") +
                                        chip[SERIAL_AT + 4:])
            check_equal(line["firmware_sha256"], hashlib.sha256(chip).hexdigest(), "the digest")
            check_equal(line["image_sha256"], hashlib.sha256(own).hexdigest(),
                        "the digest of the board's own bytes")


def stopped(context, cli, image, device):
    state, unit_serials = serials(context)
    run = cli.start("station", image, "--port", "COM8", "--json", *unit_serials)
    # The board greets at the first sync byte, answers three frames, then falls silent: the
    # fourth frame, which gets no answer, has a board under way.
    wait_until(lambda: "frame 3 (" in device.log(), 20, "the board to fall silent")
    status, _, err = cli.run("station", image, "-p", "COM9", *unit_serials)
    check_equal(status, 1, "exit status of a second station on the same state: " + err)
    check("another station uses the unit serial state" in err, "why it is turned away: " + err)
    cli.interrupt(run)
    wait_until(lambda: run.poll() is not None, 15, "the station to end after Ctrl+C")
    check_equal(run.returncode, 130, "exit status after Ctrl+C: " + cli.output())
    cut_off = lines(cli.stdout())
    check_equal([(line["outcome"], line["reason"]) for line in cut_off],
                [("failed", "cut off: the station was stopped by Ctrl+C")], "the board cut off")


def long_paths(context, cli, image):
    folder = context.session.dir
    while len(context.prefix.windows_path(folder)) <= 300:
        folder = os.path.join(folder, "a-folder-of-the-line-with-a-rather-long-name")
    os.makedirs(folder)
    long_image = os.path.join(folder, "image.bin")
    shutil.copy(image, long_image)
    log = os.path.join(folder, "station.jsonl")
    status, out, err = cli.run("station", context.prefix.windows_path(long_image), "-p", "COM9",
                               "--boards", "1", "--log", context.prefix.windows_path(log),
                               "--json")
    check_equal(status, 0, "exit status with an image and a log past 260 characters: " + err)
    with open(log, encoding="utf-8") as f:
        logged = lines(f.read())
    check_equal([(line["outcome"], line["blocks_confirmed"]) for line in logged],
                [("confirmed", 40)], "the board in the log past 260 characters")
    check_equal(logged, lines(out), "--json's line against the log's")


def case(context):
    cli = Cli(context)
    image = context.image(3000)
    fixture = ["--boards", "3", "--gap", "200"]
    devices = cli.devices({
        "COM5": fixture,
        "COM6": fixture + ["--misbehaving-boards", "2", "--refuse-block", str(REFUSED_BLOCK)],
        "COM7": fixture,
        "COM8": ["--boards", "1", "--silent-after", "3"],
        "COM9": ["--boards", "1"],
    }, logged=("COM8",))
    refused_logs(context, cli, image)
    nine_boards(context, cli, image)
    stopped(context, cli, image, devices["COM8"])
    long_paths(context, cli, image)


if __name__ == "__main__":
    main(case, __doc__)
