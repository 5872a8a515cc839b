# SPDX-License-Identifier: MIT
# Ctrl+C in a script that flashes: every run ends, each port is closed with its settings put
# back and its lock released, and the KeyboardInterrupt reaches the script. Each case is a
# Python of its own, its SIGINT sent from here while a board is being flashed.
import json
import signal

from conftest import python_script

SCRIPT = r"""
import json, os, sys, termios, korvane

image, port, mode = sys.argv[1:]

def settings():
    fd = os.open(port, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)  # fails while korvane holds it
    try:
        return termios.tcgetattr(fd)
    finally:
        os.close(fd)

def on_event(event):
    if event["state"] == "transfer" and event["blocks_confirmed"] == 3:
        print("transfer", flush=True)

before = settings()
outcome = {"raised": None, "results": None}
try:
    if mode == "flash":
        outcome["results"] = korvane.flash(image, port, on_event=on_event)
    else:
        for record in korvane.station(image, port, on_event=on_event):
            outcome["results"] = record
except KeyboardInterrupt:
    outcome["raised"] = "KeyboardInterrupt"
outcome["restored"] = settings() == before
print(json.dumps(outcome), flush=True)
"""


def interrupted(sims, image, mode):
    sim = sims("--pace", "--serve")
    script = python_script(SCRIPT, str(image), sim.path, mode)
    try:
        assert script.stdout.readline() == "transfer\n", script.stderr.read()
        script.send_signal(signal.SIGINT)
        out, err = script.communicate(timeout=30)
    finally:
        if script.poll() is None:
            script.kill()
            script.wait()
    assert script.returncode == 0, err
    return json.loads(out), sim


def test_ctrl_c_ends_flash_and_gives_the_port_back(sims, image):
    outcome, sim = interrupted(sims, image, "flash")
    assert outcome == {"raised": "KeyboardInterrupt", "results": None, "restored": True}
    sim.stop()
    assert not sim.report()["downloads"][0]["completed"]


def test_ctrl_c_ends_a_station_and_gives_the_port_back(sims, image):
    outcome, _ = interrupted(sims, image, "station")
    assert outcome == {"raised": "KeyboardInterrupt", "results": None, "restored": True}
