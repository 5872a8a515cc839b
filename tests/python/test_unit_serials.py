# SPDX-License-Identifier: MIT
# korvane.station() with unit serials: each board's own number in its bytes and its record,
# the end once the numbers run out, and the options refused as the tool refuses them.
import re

import pytest

import korvane

SERIAL_AT = 3100  # past the image's 3000 bytes, where the chip's bytes are blank


def received_serials(sim):
    """The u32le number each of the simulator's boards was given, in order."""
    return [int.from_bytes(bytes.fromhex(download["image"])[SERIAL_AT:SERIAL_AT + 4], "little")
            for download in sim.report()["downloads"] if download["completed"]]


def serials(tmp_path, **more):
    return {"unit_serial_at": SERIAL_AT, "unit_serial_format": "u32le",
            "unit_serial_state": tmp_path / "line.serials", **more}


def test_each_board_gets_the_next_number(sims, image, tmp_path):
    line = sims("--boards", "3", "--gap", "100")
    records = list(korvane.station(image, line.path, boards=3,
                                   **serials(tmp_path, unit_serial_from="0x100")))
    assert [r["unit_serial"] for r in records] == [0x100, 0x101, 0x102]
    assert all(r["outcome"] == "confirmed" for r in records)
    line.wait()
    assert received_serials(line) == [0x100, 0x101, 0x102]
    # Each record's digest is of the bytes its board received, number and all.
    assert len({r["image_sha256"] for r in records}) == 3

    # The state file goes on where the station left off.
    more = sims("--boards", "1")
    [next_one] = korvane.station(image, more.path, boards=1, **serials(tmp_path))
    assert next_one["unit_serial"] == 0x103


def test_the_station_ends_once_the_numbers_are_used_up(sims, image, tmp_path):
    line = sims("--boards", "4", "--gap", "100")
    records = []
    with pytest.raises(korvane.UnitSerialsUsedUp) as raised:
        for record in korvane.station(image, line.path,
                                      **serials(tmp_path, unit_serial_from=7, unit_serial_to=8)):
            records.append(record)
    assert [r["unit_serial"] for r in records] == [7, 8]
    assert raised.value.exit_status == 7 and isinstance(raised.value, korvane.Error)
    assert str(raised.value) == (
        "the unit serials up to 8 are used up; the station ends (give a higher "
        "--unit-serial-to to go on)")
    line.stop()  # its report is complete once it has ended
    assert received_serials(line) == [7, 8]


@pytest.mark.parametrize("options, says", [
    (dict(unit_serial_at=SERIAL_AT, unit_serial_format="u24le", unit_serial_state="s"),
     "u24le"),
    (dict(unit_serial_at=SERIAL_AT), "--unit-serial-at needs --unit-serial-format"),
    (dict(unit_serial_at="near", unit_serial_format="u32le"),
     "--unit-serial-at takes a number (decimal, or hex after 0x), not 'near'"),
    (dict(unit_serial_at=SERIAL_AT, unit_serial_format="u32le"),
     "--unit-serial-at needs --unit-serial-state, the file that keeps the numbers"),
])
def test_options_the_tool_refuses_are_usage_errors(silent_port, image, tmp_path, options, says):
    with pytest.raises(korvane.UsageError, match=re.escape(says)) as raised:
        next(korvane.station(image, silent_port, **options))
    assert raised.value.exit_status == 2


def test_a_number_that_cannot_go_into_the_image_refuses_it(silent_port, image, tmp_path):
    with pytest.raises(korvane.ImageError) as raised:
        next(korvane.station(image, silent_port, **serials(tmp_path, unit_serial_at=100)))
    assert raised.value.exit_status == 3 and raised.value.file == str(image)
    assert not (tmp_path / "line.serials").exists()


def test_flash_gives_each_port_its_own_number(sims, image, tmp_path):
    boards = [sims(), sims()]
    results = korvane.flash(image, [b.path for b in boards], wait=10,
                            **serials(tmp_path, unit_serial_from=41))
    assert [r["outcome"] for r in results] == ["confirmed", "confirmed"]
    assert sorted(r["unit_serial"] for r in results) == [41, 42]
    for board, result in zip(boards, results):
        board.wait()
        assert received_serials(board) == [result["unit_serial"]]

    # One number given, without a state file; and the last number used up for a second port.
    [given] = korvane.flash(image, sims().path, wait=10, unit_serial_at=SERIAL_AT,
                            unit_serial_format="u32le", unit_serial=777)
    assert given["unit_serial"] == 777
    last = [sims(), sims()]
    results = korvane.flash(image, [b.path for b in last], wait=10,
                            **serials(tmp_path, unit_serial_to=43))
    assert sorted(r["outcome"] for r in results) == ["confirmed", "failed"]
    [failed] = [r for r in results if r["outcome"] == "failed"]
    assert "the unit serials are used up" in failed["reason"] and failed["unit_serial"] is None
