# SPDX-License-Identifier: MIT
# korvane.flash() against simulated boards: the outcomes, the results' fields against the
# tool's own --json, the events, the stop, and the exceptions.
import hashlib
import re
import threading

import pytest

import korvane
from conftest import IMAGE_BYTES, cli_json


def chip_bytes(path):
    data = path.read_bytes()
    return data + bytes(IMAGE_BYTES - len(data))


def test_one_board_gets_the_image_with_the_tools_fields(sims, image):
    sim = sims()
    [result] = korvane.flash(image, sim.path)
    assert sim.wait() == 0
    [download] = sim.report()["downloads"]
    assert download["completed"] and download["image"] == chip_bytes(image).hex()
    assert result["outcome"] == "confirmed" and result["blocks_confirmed"] == 40
    assert result["reason"] is None and result["port"] == sim.path

    other = sims()
    [tool], status = cli_json("flash", str(image), "--port", other.path)
    assert status == 0
    assert list(result) == list(tool)
    for field in ("outcome", "blocks_confirmed", "reason", "low_latency"):
        assert result[field] == tool[field]


def test_many_boards_at_once_each_with_its_own_result(sims, image, silent_port, tmp_path):
    good = [sims(), sims()]
    refusing = sims("--refuse-block", "7")
    missing = str(tmp_path / "no-such-port")
    ports = [good[0].path, refusing.path, silent_port, missing, good[1].path]
    results = korvane.flash(image.read_bytes(), ports, wait=0.3)
    assert [r["port"] for r in results] == ports
    assert [r["outcome"] for r in results] == [
        "confirmed", "failed", "no-greeting", "cannot-open", "confirmed"]
    assert "refused" in results[1]["reason"] and results[1]["blocks_confirmed"] < 40
    assert results[2]["blocks_confirmed"] == 0
    assert "no such device" in results[3]["reason"]
    for sim in good:
        assert sim.wait() == 0 and sim.report()["completed_downloads"] == 1


def test_one_port_is_a_string_or_a_path(sims, image):
    sim = sims()
    import pathlib
    [result] = korvane.flash(str(image), pathlib.Path(sim.path))
    assert result["outcome"] == "confirmed"


def test_events_come_in_order_on_the_calling_thread(sims, image):
    first, second = sims(), sims()
    events, threads = [], set()

    def on_event(event):
        events.append(event)
        threads.add(threading.get_ident())

    korvane.flash(image, [first.path, second.path], on_event=on_event)
    assert threads == {threading.get_ident()}
    for port in (first.path, second.path):
        mine = [e for e in events if e["port"] == port]
        states = [e["state"] for e in mine]
        assert states[0] == "waiting" and "handshake" in states
        assert states.index("handshake") < states.index("transfer")
        blocks = [e["blocks_confirmed"] for e in mine if e["state"] == "transfer"]
        assert blocks == list(range(blocks[0], 40)), "each block once, in order"
        assert mine[-1]["state"] == "outcome" and mine[-1]["outcome"] == "confirmed"
        assert [e["state"] for e in mine].count("outcome") == 1


def test_a_stop_event_ends_every_run_and_frees_the_ports(sims, image, silent_port):
    sim = sims("--pace")
    stop = threading.Event()

    def on_event(event):
        if event["blocks_confirmed"] >= 5:
            stop.set()

    results = korvane.flash(image, [sim.path, silent_port], on_event=on_event, stop=stop)
    assert [r["outcome"] for r in results] == ["interrupted", "interrupted"]
    assert 5 <= results[0]["blocks_confirmed"] < 40
    # The ports are closed and unlocked: the same call again takes them at once.
    assert korvane.flash(image, silent_port, wait=0.1)[0]["outcome"] == "no-greeting"


def test_an_exception_in_on_event_ends_the_runs_and_is_raised(sims, image):
    sim = sims("--pace", "--serve")

    def on_event(event):
        if event["state"] == "transfer":
            raise RuntimeError("the script gave up")

    with pytest.raises(RuntimeError, match="the script gave up"):
        korvane.flash(image, sim.path, on_event=on_event)
    [result] = korvane.flash(image, sim.path)
    assert result["outcome"] == "confirmed"


def test_two_threads_flash_different_ports_at_once(sims, image):
    ports = [sims().path, sims().path]
    results, events = {}, {port: [] for port in ports}
    both_running = threading.Barrier(2, timeout=30)

    def flash(port):
        def on_event(event):
            if event["state"] == "waiting":
                both_running.wait()  # neither call returns before the other has begun
            events[port].append(threading.get_ident())
        results[port] = (threading.get_ident(), korvane.flash(image, port, on_event=on_event))

    threads = [threading.Thread(target=flash, args=(port,)) for port in ports]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(60)
    for port in ports:
        ident, [result] = results[port]
        assert result["outcome"] == "confirmed"
        assert set(events[port]) == {ident}


BAD_HEX = ":10000000000102030405060708090A0B0C0D0E0F78\n:0400100010111213FF\n:00000001FF\n"


@pytest.mark.parametrize("content, name, line, reason", [
    (BAD_HEX, "fw.hex", 2, "checksum"),
    ("", "empty.bin", None, "empty"),
    (b"\x00" * (IMAGE_BYTES + 1), "big.bin", None, "5120"),
])
def test_a_bad_image_names_the_file_and_line(tmp_path, silent_port, content, name, line, reason):
    path = tmp_path / name
    path.write_bytes(content.encode() if isinstance(content, str) else content)
    with pytest.raises(korvane.ImageError) as raised:
        korvane.flash(path, silent_port)
    error = raised.value
    assert error.file == str(path) and error.line == line and reason in error.reason
    assert str(error).startswith(f"{path}:{line}: " if line else f"{path}: ")
    assert error.exit_status == 3
    _, status = cli_json("flash", str(path), "--port", silent_port)
    assert status == error.exit_status


def test_bytes_are_named_bytes_in_errors(silent_port):
    with pytest.raises(korvane.ImageError, match=r"^<bytes>:2: .*checksum"):
        korvane.flash(BAD_HEX.encode(), silent_port)


@pytest.mark.parametrize("arguments, words", [
    ({"reset": "dsr"}, "--reset takes dtr or rts"),
    ({"reset": "dtr:0"}, "the pulse of --reset lasts 1 to 10000 ms"),
    ({"reset_invert": True}, "--reset-invert needs --reset"),
    ({"wait": 0}, "--wait takes the seconds"),
    ({"wait": float("inf")}, "--wait takes the seconds"),
])
def test_bad_arguments_are_usage_errors_in_the_tools_words(image, silent_port, arguments, words):
    with pytest.raises(korvane.UsageError, match=words) as raised:
        korvane.flash(image, silent_port, **arguments)
    assert raised.value.exit_status == 2


def test_the_same_port_twice_or_none_is_a_usage_error(image, silent_port):
    with pytest.raises(korvane.UsageError, match="the same port is given twice"):
        korvane.flash(image, [silent_port, silent_port])
    with pytest.raises(korvane.UsageError):
        korvane.flash(image, [])


def test_who_and_where_go_into_every_result(sims, image, silent_port):
    sim = sims()
    [result] = korvane.flash(image, sim.path, order="WO-17", operator="林", station_name="line 3")
    assert (result["order"], result["operator"], result["station"]) == ("WO-17", "林", "line 3")
    assert re.fullmatch(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}",
                        result["record_id"])
    assert result["korvane_version"] == korvane.__version__
    assert result["image_sha256"] == hashlib.sha256(chip_bytes(image)).hexdigest()
    with pytest.raises(korvane.UsageError, match="--operator takes UTF-8 text without control"):
        korvane.flash(image, silent_port, operator="a\nb")
