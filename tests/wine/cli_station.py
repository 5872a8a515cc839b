# SPDX-License-Identifier: MIT
"""korvane-cli.exe station on Wine's Win32: three simulated fixtures mapped as COM5 to COM7, three
boards each one after another, the second board of COM6 refusing a block. The station flashes
the nine boards and ends with exit status 6; its log holds one line per board, in the same
order and with the same fields as --json's standard output, each line against what its
simulated board recorded, and the image's SHA-256 of the 5120 bytes the boards received. Then
Ctrl+C ends a station with a board under way: exit status 130, the board cut off as failed. Last,
an image and a log whose absolute paths pass Windows' 260 characters: the board is flashed and
logged."""
import hashlib
import json
import os
import shutil
import time

from cli_case import Cli
from wine_case import check, check_equal, main
from xsession import wait_until

REFUSED_BLOCK = 11


def lines(text):
    return [json.loads(line) for line in text.splitlines() if line.strip()]


def nine_boards(context, cli, image):
    log = os.path.join(context.session.dir, "station.jsonl")
    status, out, err = cli.run("station", image, "-p", "COM5", "-p", "COM6", "-p", "COM7",
                               "--boards", "9", "--log", context.prefix.windows_path(log),
                               "--json", timeout=120)
    check_equal(status, 6, "exit status of a station with a failed board: " + err)
    check("9 of 9 boards: 8 confirmed, 1 failed" in err, "the summary: " + err)
    with open(log, encoding="utf-8") as f:
        logged = lines(f.read())
    check_equal(logged, lines(out), "--json's lines against the log's")
    check_equal(len(logged), 9, "lines in the log")
    with open(image, "rb") as f:
        chip = f.read().ljust(5120, b"\0")
    for port in ("COM5", "COM6", "COM7"):
        boards = [line for line in logged if line["port"] == port]
        check_equal([line["board"] for line in boards], [1, 2, 3], f"{port}'s boards")
        for line in boards:
            refused = port == "COM6" and line["board"] == 2
            check_equal((line["outcome"], line["blocks_confirmed"], line["device"]),
                        ("failed" if refused else "confirmed", REFUSED_BLOCK if refused else 40,
                         port), f"{port} board {line['board']}")
            check_equal(line["image_sha256"], hashlib.sha256(chip).hexdigest(), "the digest")


def stopped(cli, image):
    run = cli.start("station", image, "--port", "COM8", "--json")
    wait_until(lambda: "station on 1 port" in cli.output(), 20, "the station to start")
    time.sleep(1)  # the board greets at the first sync byte, then falls silent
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
    cli.devices({
        "COM5": fixture,
        "COM6": fixture + ["--misbehaving-boards", "2", "--refuse-block", str(REFUSED_BLOCK)],
        "COM7": fixture,
        "COM8": ["--boards", "1", "--silent-after", "3"],
        "COM9": ["--boards", "1"],
    })
    nine_boards(context, cli, image)
    stopped(cli, image)
    long_paths(context, cli, image)


if __name__ == "__main__":
    main(case, __doc__)
