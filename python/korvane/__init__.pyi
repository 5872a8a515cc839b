# SPDX-License-Identifier: MIT
import os
import threading
from typing import Any, Callable, Iterator, Literal, Optional, Sequence, TypedDict, Union

__version__: str

Outcome = Literal["confirmed", "failed", "no-greeting", "cannot-open", "interrupted"]
ImageSource = Union[str, os.PathLike[str], bytes, bytearray, memoryview]
PortName = Union[str, os.PathLike[str]]

# What every record says of itself, a port's result and a station's board alike.
class RecordFields(TypedDict):
    reason: Optional[str]
    image: str
    image_sha256: str
    record_id: str
    order: Optional[str]
    operator: Optional[str]
    station: str
    korvane_version: str
    unit_serial: Optional[int]
    firmware_sha256: str

class FlashResult(RecordFields):
    port: str
    device: str
    outcome: Outcome
    blocks_confirmed: int
    seconds: float
    low_latency: Optional[bool]

class BoardRecord(RecordFields):
    time: str
    port: str
    device: str
    adapter: Optional[str]
    board: int
    outcome: Literal["confirmed", "failed", "unknown"]
    blocks_confirmed: Optional[int]
    seconds: Optional[float]

class Event(TypedDict, total=False):
    port: Optional[str]
    board: int
    state: str
    blocks_confirmed: int
    outcome: Optional[Outcome]
    text: str

class Error(Exception):
    exit_status: int

class UsageError(Error, ValueError): ...

class ImageError(Error):
    file: Optional[str]
    line: Optional[int]
    reason: Optional[str]
    def __init__(self, message: str, file: Optional[str] = ..., line: Optional[int] = ...,
                 reason: Optional[str] = ...) -> None: ...

class PortError(Error): ...
class LogError(Error): ...
class UnitSerialsUsedUp(Error): ...
class DatabaseError(Error): ...
class PortWarning(UserWarning): ...

def flash(image: ImageSource, ports: Union[PortName, Sequence[PortName]], *,
          reset: Optional[str] = ..., reset_invert: bool = ..., wait: Optional[float] = ...,
          force: bool = ..., order: Optional[str] = ..., operator: Optional[str] = ...,
          station_name: Optional[str] = ..., unit_serial_at: Union[int, str, None] = ...,
          unit_serial_format: Optional[str] = ..., unit_serial_state: Optional[PortName] = ...,
          unit_serial_from: Union[int, str, None] = ...,
          unit_serial_to: Union[int, str, None] = ..., unit_serial: Union[int, str, None] = ...,
          unit_serial_overwrite: bool = ..., on_event: Optional[Callable[[Event], Any]] = ...,
          stop: Optional[threading.Event] = ...) -> list[FlashResult]: ...

def station(image: ImageSource, ports: Union[PortName, Sequence[PortName]], *,
            boards: Optional[int] = ..., log: Optional[PortName] = ...,
            reset: Optional[str] = ..., reset_invert: bool = ..., force: bool = ...,
            order: Optional[str] = ..., operator: Optional[str] = ...,
            station_name: Optional[str] = ..., unit_serial_at: Union[int, str, None] = ...,
            unit_serial_format: Optional[str] = ..., unit_serial_state: Optional[PortName] = ...,
            unit_serial_from: Union[int, str, None] = ...,
            unit_serial_to: Union[int, str, None] = ..., unit_serial_overwrite: bool = ...,
            on_event: Optional[Callable[[Event], Any]] = ...,
            stop: Optional[threading.Event] = ...) -> StationRecords: ...

class StationRecords(Iterator[BoardRecord]):
    """The station's records as it writes them; close() (or leaving a with block) ends it."""
    def __next__(self) -> BoardRecord: ...
    def close(self) -> None: ...
    def __enter__(self) -> StationRecords: ...
    def __exit__(self, *exc: Any) -> None: ...

def ports() -> list[dict[str, Any]]: ...
