"""The three records as Python sees them: immutable copies of the bytes
that cross the library's interface, with their interpreted fields by name.

Sizes, offsets and the service types a save keeps are the C face's
layout, read once when the package is imported, so none is written twice."""

from __future__ import annotations

import enum
import struct
from typing import (Any, ClassVar, Dict, Iterable, List, Tuple, TypeVar,
                    Union)

from . import _tool

#: List kinds of the exports.
LIST_SAT = 0
LIST_TP = 1
LIST_PROG = 2

#: Capacity of each list in a database file.
SAT_CAPACITY = 200
TP_CAPACITY = 3000
PROG_CAPACITY = 4000


class Encoding(enum.IntEnum):
    """Text encodings of program names, the tool's --encoding. BYTES (the
    default): printable ASCII as itself, other bytes escaped, typed text
    taken byte for byte. AUTO: DVB's rules, a leading selector byte picks
    the table, valid UTF-8 reads as UTF-8, other names by DVB's default
    table. UTF8 and LATIN1: that encoding alone."""

    BYTES = 0
    AUTO = 1
    UTF8 = 2
    LATIN1 = 3


_LAYOUT: Dict[str, Any] = _tool.answer_json("ChanbaseToolLayout")

# The header's fields that Python names, by the names it gives them.
_NAMED = {"Used": "used", "NodeID": "node_id", "SatNodeID": "sat_id",
          "TPNodeID": "tp_id", "ProgNumber": "number",
          "ServiceType": "service_type", "ProgFlags": "flags"}
# Little-endian as in the file; of the fields wider than a byte only the
# node IDs of transponders and programs are signed (int32_t).
_FORMATS = {1: "<B", 2: "<H", 4: "<i"}


def _layout(kind: str) -> Tuple[int, int, Dict[str, Tuple[int, str]]]:
    record = _LAYOUT[kind]
    fields = {_NAMED[name]: (int(offset), _FORMATS[int(size)])
              for name, offset, size in record["fields"] if name in _NAMED}
    return int(record["size"]), int(record["slot"]), fields


class ServiceType(enum.IntEnum):
    """DVB's service types that a save keeps, TV first, then radio; a
    program of any other type is left out of the saved file."""

    TV = int(_LAYOUT["serviceTypes"]["tv"])
    RADIO = int(_LAYOUT["serviceTypes"]["radio"])


_encoding = Encoding.BYTES


def set_encoding(encoding: Encoding) -> None:
    """Chooses the encoding by which ``Program.text`` decodes names and a
    str given as a new name is encoded."""
    global _encoding
    _encoding = Encoding(encoding)


def get_encoding() -> Encoding:
    """The encoding chosen with ``set_encoding``; BYTES at first."""
    return _encoding


def name_bytes(name: Union[str, bytes, bytearray], like: bytes = b"") -> bytes:
    """The bytes a new name takes: a str as typed (the tool's grammar: \\\\,
    \\" and \\xNN escapes), encoded by the chosen encoding; bytes as they
    are. ``like`` is the name it replaces, whose table AUTO keeps.
    ValueError with the tool's reason when the name does not fit."""
    if isinstance(name, str):
        return _tool.typed_name(name, _encoding, like)
    if isinstance(name, (bytes, bytearray)):
        return _tool.check_name(bytes(name))
    raise TypeError(f"a name is str or bytes, not {type(name).__name__}")


_R = TypeVar("_R", bound="_Record")


class _Record:
    """Common ground of the records: the bytes, equality by bytes, the
    fields of ``_FIELDS`` read and replaced in place."""

    __slots__ = ("_raw",)
    KIND: ClassVar[int] = -1
    SIZE: ClassVar[int] = 0
    SLOT_SIZE: ClassVar[int] = 0
    # name -> (offset, struct format), little-endian as in the file.
    _FIELDS: ClassVar[Dict[str, Tuple[int, str]]] = {}

    def __init__(self, raw: Union[bytes, bytearray, memoryview]) -> None:
        """Makes a record from its bytes: the whole record, or the bytes of
        a file slot alone (the in-memory tail then starts as zeros)."""
        raw = bytes(raw)
        if len(raw) == self.SLOT_SIZE:
            raw += bytes(self.SIZE - self.SLOT_SIZE)
        elif len(raw) != self.SIZE:
            raise ValueError(
                f"a {type(self).__name__} is {self.SIZE} bytes, or "
                f"{self.SLOT_SIZE} without its tail, not {len(raw)}")
        self._raw = raw

    @property
    def raw(self) -> bytes:
        """The record's bytes as the library hands them over: the file slot
        followed by the in-memory tail (Used and NodeID)."""
        return self._raw

    @property
    def used(self) -> bool:
        """Whether the record is in use; every record of a list is."""
        return self._get("used") != 0

    @property
    def node_id(self) -> int:
        """The key by which the library names the record. A save renumbers
        every record to its position in its list."""
        return self._get("node_id")

    def _get(self, field: str) -> int:
        offset, fmt = self._FIELDS[field]
        value: int = struct.unpack_from(fmt, self._raw, offset)[0]
        return value

    def replace(self: _R, **fields: Any) -> _R:
        """Returns a copy with the named fields changed, every other byte as
        it was; for example ``program.replace(name="News", service_type=1)``.
        A program's name is written with its NUL, and the bytes behind the
        NUL stay as they were."""
        raw = bytearray(self._raw)
        for field, value in fields.items():
            if field == "name" and isinstance(self, Program):
                _tool.put_name(raw, name_bytes(value, self.name))
                continue
            if field not in self._FIELDS:
                raise TypeError(
                    f"{type(self).__name__} has no field {field!r}")
            offset, fmt = self._FIELDS[field]
            if field == "used":
                value = 1 if value else 0
            try:
                struct.pack_into(fmt, raw, offset, value)
            except struct.error as e:
                raise ValueError(f"{field} = {value!r}: {e}") from None
        return type(self)(bytes(raw))

    def __eq__(self, other: object) -> bool:
        if type(other) is not type(self):
            return NotImplemented
        same: bool = self._raw == other._raw  # type: ignore[attr-defined]
        return same

    def __hash__(self) -> int:
        return hash((type(self), self._raw))

    def _shown(self) -> List[str]:
        return [f"node_id={self.node_id}"]

    def __repr__(self) -> str:
        return f"{type(self).__name__}({', '.join(self._shown())})"


class Satellite(_Record):
    """A satellite: 88 bytes, of which the library interprets only the
    tail. ``node_id`` is one byte."""

    __slots__ = ()
    KIND = LIST_SAT
    SIZE, SLOT_SIZE, _FIELDS = _layout("sat")


class Transponder(_Record):
    """A transponder: 44 bytes; ``sat_id`` names its satellite."""

    __slots__ = ()
    KIND = LIST_TP
    SIZE, SLOT_SIZE, _FIELDS = _layout("tp")

    @property
    def sat_id(self) -> int:
        """Node ID of the satellite the transponder belongs to."""
        return self._get("sat_id")

    def _shown(self) -> List[str]:
        return super()._shown() + [f"sat_id={self.sat_id}"]


class Program(_Record):
    """A program: 172 bytes, the file's own layout (long or short) from
    offset 88 on. ``sat_id`` and ``tp_id`` name its satellite and
    transponder."""

    __slots__ = ()
    KIND = LIST_PROG
    SIZE, SLOT_SIZE, _FIELDS = _layout("prog")

    @property
    def name(self) -> bytes:
        """The name's bytes, up to its NUL (all 64 when it has none)."""
        return _tool.record_name(bytes(self._raw))

    @property
    def name_text(self) -> str:
        """The name as the chanbase tool prints it: printable ASCII as it
        is, \\\\ and \\" for a backslash and a quote, \\xNN for other
        bytes; every name has its own text, which types back to it."""
        return _tool.escape(self.name)

    @property
    def text(self) -> str:
        """The name for people to read, decoded by the chosen encoding
        (``chanbase.set_encoding``), escaped only where it does not
        decode."""
        return _tool.show(self.name, _encoding)

    @property
    def number(self) -> int:
        """The program number; a save writes the slot number here."""
        return self._get("number")

    @property
    def sat_id(self) -> int:
        """Node ID of the program's satellite."""
        return self._get("sat_id")

    @property
    def tp_id(self) -> int:
        """Node ID of the program's transponder."""
        return self._get("tp_id")

    @property
    def service_type(self) -> int:
        """Kind of program, a ``ServiceType`` where it is one; a save keeps
        those only, TV first."""
        value = self._get("service_type")
        try:
            return ServiceType(value)
        except ValueError:
            return value

    @property
    def flags(self) -> int:
        """The flag byte; bit 6 (0x40) is a sort key."""
        return self._get("flags")

    def _shown(self) -> List[str]:
        return super()._shown() + [
            f"name={self.name!r}", f"sat_id={self.sat_id}",
            f"tp_id={self.tp_id}", f"service_type={self.service_type}"]


class Snapshot:
    """Every record of a database file, copied out of the library: what
    ``chanbase.read`` returns. It is read-only and stays as it was whatever
    the library loads later. Two snapshots are equal when they hold the same
    records, byte for byte, in the same order."""

    __slots__ = ("_path", "_records")

    def __init__(self, path: str, satellites: Iterable[Satellite],
                 transponders: Iterable[Transponder],
                 programs: Iterable[Program]) -> None:
        """Holds the given records; ``chanbase.read`` makes snapshots."""
        self._path = path
        self._records = (tuple(satellites), tuple(transponders),
                         tuple(programs))

    @property
    def path(self) -> str:
        """The file the snapshot was read from."""
        return self._path

    @property
    def satellites(self) -> Tuple[Satellite, ...]:
        """The satellites in visible order, a tuple of Satellite."""
        return self._records[0]

    @property
    def transponders(self) -> Tuple[Transponder, ...]:
        """The transponders in visible order, a tuple of Transponder."""
        return self._records[1]

    @property
    def programs(self) -> Tuple[Program, ...]:
        """The programs in visible order, a tuple of Program."""
        return self._records[2]

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Snapshot):
            return NotImplemented
        return self._records == other._records

    def __hash__(self) -> int:
        return hash(self._records)

    def __repr__(self) -> str:
        return (f"<chanbase.Snapshot of {self._path!r}: "
                f"{len(self.satellites)} satellites, "
                f"{len(self.transponders)} transponders, "
                f"{len(self.programs)} programs>")
