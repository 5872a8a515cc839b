# SPDX-License-Identifier: MIT
# korvane.station() against simulated production lines: the records as the station writes
# them, the queue that lets a script fall behind, the stop, and what keeps it from starting.
import json
import threading

import pytest

import korvane
from conftest import cli_json


def log_lines(path):
    return [json.loads(line) for line in path.read_text().splitlines()]


def test_records_are_the_logs_lines_with_the_tools_fields(sims, image, tmp_path):
    line = sims("--boards", "3", "--gap", "100", "--refuse-block", "4",
                "--misbehaving-boards", "2")
    log = tmp_path / "station.log"
    records = list(korvane.station(image, line.path, boards=3, log=log))
    assert records == log_lines(log)
    assert [(r["board"], r["outcome"]) for r in records] == [
        (1, "confirmed"), (2, "failed"), (3, "confirmed")]
    assert records[0]["image"] == str(image) and records[0]["port"] == line.path
    line.wait()
    assert len(line.report()["boards"]) == 3

    other = sims("--boards", "1")
    tool, status = cli_json("station", str(image), "--port", other.path, "--boards", "1")
    assert status == 0 and list(tool[0]) == list(records[0])
    for field in ("image_sha256", "firmware_sha256", "station", "korvane_version"):
        assert tool[0][field] == records[0][field]
    assert len({r["record_id"] for r in records}) == 3


def test_a_script_behind_holds_up_no_board(sims, image):
    line = sims("--boards", "3", "--gap", "100")
    records = korvane.station(image, line.path, boards=3)
    first = next(records)
    # Every board is flashed while the script takes no record.
    assert line.wait() == 0
    rest = list(records)
    assert [r["board"] for r in [first, *rest]] == [1, 2, 3]
    assert all(r["outcome"] == "confirmed" for r in [first, *rest])


def test_events_tell_each_board_on_the_calling_thread(sims, image):
    # The station's events are what its screen would show, looked at every few tens of
    # milliseconds: a board takes a while, as on a real line.
    line = sims("--boards", "2", "--gap", "100", "--pace", "--baud", "115200")
    events, threads = [], set()

    def on_event(event):
        events.append(event)
        threads.add(threading.get_ident())

    records = list(korvane.station(image, line.path, boards=2, on_event=on_event))
    assert len(records) == 2 and threads == {threading.get_ident()}
    boards = [e for e in events if e.get("board") and e["state"] == "transfer"]
    assert {e["board"] for e in boards} == {1, 2}
    assert max(e["blocks_confirmed"] for e in boards) >= 30


def test_a_stop_cuts_the_board_under_way_off_and_logs_it(sims, image, tmp_path):
    line = sims("--boards", "5", "--pace")
    log = tmp_path / "station.log"
    stop = threading.Event()

    def on_event(event):
        if event["state"] == "transfer" and event["blocks_confirmed"] >= 3:
            stop.set()

    records = list(korvane.station(image, line.path, log=log, on_event=on_event, stop=stop))
    assert records == log_lines(log)
    [cut] = records
    assert cut["outcome"] == "failed" and cut["blocks_confirmed"] < 40
    assert cut["reason"] == "cut off: the station was stopped by the script's stop event"


def test_closing_the_iterator_ends_the_station(sims, image, silent_port):
    # Closed before its first record was asked for, and kept referenced: nothing is left to
    # the garbage collector.
    records = korvane.station(image, silent_port)
    records.close()
    assert korvane.flash(image, silent_port, wait=0.1)[0]["outcome"] == "no-greeting"
    with korvane.station(image, silent_port) as held:
        pass
    assert korvane.flash(image, silent_port, wait=0.1)[0]["outcome"] == "no-greeting"
    assert list(held) == [] and list(records) == []


@pytest.mark.parametrize("case", ["log-is-a-folder", "port-missing", "boards-zero"])
def test_what_keeps_a_station_from_starting(image, silent_port, tmp_path, case):
    if case == "log-is-a-folder":
        error, arguments = korvane.LogError, {"ports": silent_port, "log": tmp_path}
        words = "the station does not start without its log"
    elif case == "port-missing":
        error, arguments = korvane.PortError, {"ports": [silent_port, str(tmp_path / "gone")]}
        words = "/gone: cannot open: "
    else:
        error, arguments = korvane.UsageError, {"ports": silent_port, "boards": 0}
        words = "--boards takes the number of boards"
    with pytest.raises(error, match=words):
        korvane.station(image, **arguments)
    # Nothing is left holding the port.
    assert korvane.flash(image, silent_port, wait=0.1)[0]["outcome"] == "no-greeting"


def test_a_keyboard_interrupt_from_on_event_stops_it_as_ctrl_c(sims, image, tmp_path):
    line = sims("--boards", "3", "--pace")
    log = tmp_path / "station.log"

    def on_event(event):
        if event["state"] == "transfer" and event["blocks_confirmed"] >= 3:
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        for _ in korvane.station(image, line.path, log=log, on_event=on_event):
            pass
    [cut] = log_lines(log)
    assert cut["outcome"] == "failed"
    assert cut["reason"] == "cut off: the station was stopped by Ctrl+C (KeyboardInterrupt)"
