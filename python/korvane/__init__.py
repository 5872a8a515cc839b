# SPDX-License-Identifier: MIT
"""Flash microcontrollers through their serial boot loader from Python.

The same engine as korvane-cli, in-process: korvane.flash() flashes every port at once and
returns one result per port, korvane.station() flashes board after board and yields each
board's record, korvane.ports() lists the machine's serial ports. Results and records are
dicts with the fields of the tool's --json output.

What happens to one port is that port's result ("confirmed", "failed", "no-greeting",
"cannot-open", "interrupted"); only what ends the whole call raises an exception, a subclass of
korvane.Error carrying the exit status the tool would give.
"""
import os as _os

from korvane import _engine

__all__ = ["flash", "station", "ports", "Error", "UsageError", "ImageError", "PortError",
           "LogError", "UnitSerialsUsedUp", "DatabaseError", "PortWarning", "__version__"]
__version__ = _engine.VERSION


class Error(Exception):
    """Korvane could not do what was asked; `exit_status` is what korvane-cli would exit with."""
    exit_status = _engine.EXIT_INTERNAL


class UsageError(Error, ValueError):
    """An argument korvane-cli would refuse as bad usage (exit status 2)."""
    exit_status = _engine.EXIT_USAGE


class ImageError(Error):
    """The image was refused before any port was touched (exit status 3).

    `file` is the image as named ("<bytes>" for bytes), `line` the line of an Intel HEX file
    (None when the whole file is concerned) and `reason` the reason in words; str() gives all
    three as the tool prints them: "fw.hex:12: checksum ...".
    """
    exit_status = _engine.EXIT_BAD_IMAGE

    def __init__(self, message, file=None, line=None, reason=None):
        super().__init__(message)
        self.file = file
        self.line = line
        self.reason = reason


class PortError(Error):
    """A station's port could not be opened, so the station did not start (exit status 4)."""
    exit_status = _engine.EXIT_CANNOT_OPEN


class LogError(Error):
    """A station's log could not be opened or written: the station does not run without it."""
    exit_status = _engine.EXIT_INTERNAL


class UnitSerialsUsedUp(Error):
    """A station ended for want of unit serials: every number up to `unit_serial_to` went out
    (exit status 7). The records before it were all yielded."""
    exit_status = _engine.EXIT_SERIALS_USED_UP


class DatabaseError(Error):
    """The factory's database could not be used, or records remain unsent (exit status 8); the
    package's calls do not send records to a database yet, so none raises it today."""
    exit_status = _engine.EXIT_DATABASE


class PortWarning(UserWarning):
    """Worth knowing, stops nothing: another program holds a port, a KORVANE_COMn names none,
    a unit serial an earlier flash left unrecorded."""


def _image(image):
    if isinstance(image, (bytes, bytearray, memoryview)):
        return bytes(image)
    return _os.fspath(image)


def _ports(ports):
    if isinstance(ports, (str, _os.PathLike)):
        return [_os.fspath(ports)]
    return [_os.fspath(port) for port in ports]


def _text(value):
    return "" if value is None else str(value)


def _unit_serials(at, format, state, from_, to, overwrite, given=None):
    # Numbers as the tool reads them: an int in decimal, or the text ("0x1F0") as given.
    return _engine.UnitSerials(_text(at), _text(format),
                               "" if state is None else _os.fspath(state), _text(from_),
                               _text(to), _text(given), overwrite)


def flash(image, ports, *, reset=None, reset_invert=False, wait=None, force=False,
          order=None, operator=None, station_name=None, unit_serial_at=None,
          unit_serial_format=None, unit_serial_state=None, unit_serial_from=None,
          unit_serial_to=None, unit_serial=None, unit_serial_overwrite=False, on_event=None,
          stop=None):
    """Flash `image` into the board on every port at once, as `korvane-cli flash` does.

    image     a path (.bin of 1 to 5120 bytes, or Intel HEX) or the file's bytes
    ports     a list of ports, or one port: "/dev/ttyUSB0", "/dev/serial/by-id/...", "COM3",
              "usb:0403:6001:A12" or "usb:A12"
    reset     pulse DTR or RTS before syncing: "dtr", "rts", "dtr:200" (milliseconds)
    reset_invert  the reset line rests raised and drops for the pulse
    wait      give up on a chip that has not answered after this many seconds (a float);
              None waits until stopped
    force     flash a port that carries the kernel's console all the same
    order, operator, station_name    the work order, who flashes, and the station (default:
              the host's name) that every result names, as --order, --operator and
              --station-name
    unit_serial_at, unit_serial_format, unit_serial_state, unit_serial_from, unit_serial_to,
    unit_serial_overwrite
              each board's own number written into its image, as for station(); or
    unit_serial   the one number to write (with unit_serial_at and unit_serial_format, one
              port, no state file), as --unit-serial; a port that finds no number left fails
              with that reason
    on_event  called with a dict for each state change of a port (waiting for the chip, the
              handshake, each block confirmed, the outcome), from the calling thread
    stop      a threading.Event: once set, every run ends as Ctrl+C ends it

    Returns one dict per port, in order, with the fields of `korvane-cli flash --json`: port,
    device, outcome ("confirmed", "failed", "no-greeting", "cannot-open", "interrupted"),
    blocks_confirmed, seconds, reason, low_latency, image, image_sha256, record_id, order,
    operator, station, korvane_version, unit_serial, firmware_sha256. Raises ImageError or
    UsageError before any port is touched. Ctrl+C (KeyboardInterrupt) ends every run, closes and restores every port,
    then is raised.
    """
    return _engine.flash(_image(image), _ports(ports), reset, reset_invert,
                         None if wait is None else float(wait), force,
                         _engine.Tags(order, operator, station_name),
                         _unit_serials(unit_serial_at, unit_serial_format, unit_serial_state,
                                       unit_serial_from, unit_serial_to, unit_serial_overwrite,
                                       unit_serial),
                         on_event, stop)


def station(image, ports, *, boards=None, log=None, reset=None, reset_invert=False,
            force=False, order=None, operator=None, station_name=None, unit_serial_at=None,
            unit_serial_format=None, unit_serial_state=None, unit_serial_from=None,
            unit_serial_to=None, unit_serial_overwrite=False, on_event=None, stop=None):
    """Flash board after board on every port, as `korvane-cli station` does; yield each record.

    Each greeting on a port is the next board (with `reset`, each board is started by the pulse
    once the fixture's DSR or CD line says it was swapped). The station runs on a thread of its
    own and its records wait in a queue, so a script busy between two records holds up no
    fixture. Each record is a dict with the fields of `korvane-cli station --json` (time, port,
    device, adapter, board, outcome, blocks_confirmed, seconds, reason, image, image_sha256,
    record_id, order, operator, station, korvane_version, unit_serial, firmware_sha256),
    yielded once the log (when given) holds it.

    boards    end once this many boards have an outcome; None runs until stopped
    log       append one JSON line per board to this file, on the disk before the next board
    reset, reset_invert, force, order, operator, station_name, on_event, stop
              as for flash(); a board still under way when
              the station is stopped, or the iterator closed, is cut off and logged as failed
    unit_serial_at, unit_serial_format, unit_serial_state, unit_serial_from, unit_serial_to,
    unit_serial_overwrite
              each board's own number written into its image, as the tool's --unit-serial-at
              (the byte address), --unit-serial-format ("u16le", "u16be", "u32le", "u32be",
              "ascii:N"), --unit-serial-state (the file that keeps the numbers, locked while
              the station runs), --unit-serial-from and --unit-serial-to (the first and last
              number: ints, or the tool's texts such as "0x100") and --unit-serial-overwrite
              (write over image bytes that are not blank); each record's unit_serial names it

    Raises ImageError, UsageError, LogError (a log that cannot be opened), PortError (a port
    that cannot be opened) or Error (the unit serials' state file cannot be had) before the
    first board; while iterating, LogError when a record could not be written, which ends the
    station, and UnitSerialsUsedUp after the last record once the numbers up to
    unit_serial_to are used up.
    """
    run = _engine.StationRun(_image(image), _ports(ports),
                             None if boards is None else int(boards),
                             None if log is None else _os.fspath(log), reset, reset_invert,
                             force, _engine.Tags(order, operator, station_name),
                             _unit_serials(unit_serial_at, unit_serial_format, unit_serial_state,
                                           unit_serial_from, unit_serial_to,
                                           unit_serial_overwrite))
    return StationRecords(run, on_event, stop)


class StationRecords:
    """The station's records as it writes them, an iterator; close() ends the station at once
    (as does leaving a with block), even before the first record was asked for, which a
    generator's own close() would not do: its finally runs only once it has started."""

    def __init__(self, run, on_event, stop):
        self._run, self._on_event, self._stop = run, on_event, stop

    def __iter__(self):
        return self

    def __next__(self):
        try:
            record = self._run.next(self._on_event, self._stop)
        except BaseException:
            self.close()
            raise
        if record is None:
            self.close()
            raise StopIteration
        return record

    def close(self):
        self._run.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def ports():
    """The machine's serial ports, as `korvane-cli ports --json` lists them: one dict a port
    (device, name, by_id, driver, usb, vendor_id, product_id, manufacturer, product, serial,
    com, com_variable, console, listed, present, not_a_port, holders)."""
    return _engine.ports()
