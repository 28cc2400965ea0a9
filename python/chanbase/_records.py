"""The three records as Python sees them: immutable copies of the bytes
that cross the library's interface, with their interpreted fields by name."""

import struct

#: List kinds of the exports.
LIST_SAT = 0
LIST_TP = 1
LIST_PROG = 2

#: Capacity of each list in a database file.
SAT_CAPACITY = 200
TP_CAPACITY = 3000
PROG_CAPACITY = 4000

NAME_SIZE = 64


def escape(data):
    """Shows bytes as the chanbase tool shows names: printable ASCII as it
    is, a backslash and a double quote escaped by a backslash, every other
    byte as \\xNN."""
    out = []
    for b in data:
        if b in (0x5C, 0x22):
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append(f"\\x{b:02x}")
    return "".join(out)


def name_bytes(name):
    """The bytes a new program name takes: a str is encoded as UTF-8, as the
    tool takes it from a UTF-8 terminal. Raises ValueError unless it is 1 to
    63 bytes without control characters, the rule of ``chanbase rename``."""
    if isinstance(name, str):
        data = name.encode("utf-8")
    elif isinstance(name, (bytes, bytearray)):
        data = bytes(name)
    else:
        raise TypeError(f"a name is str or bytes, not {type(name).__name__}")
    if not data:
        raise ValueError("the new name is empty")
    if len(data) > NAME_SIZE - 1:
        raise ValueError(
            f"the new name is {len(data)} bytes long; the field holds "
            f"{NAME_SIZE - 1} bytes and its NUL")
    if any(b < 0x20 or b == 0x7F for b in data):
        raise ValueError(
            f'the new name "{escape(data)}" holds a control character')
    return data


class _Record:
    """Common ground of the records: the bytes, equality by bytes, the
    fields of ``_FIELDS`` read and replaced in place."""

    __slots__ = ("_raw",)
    KIND = None
    SIZE = 0
    SLOT_SIZE = 0
    # name -> (offset, struct format), little-endian as in the file.
    _FIELDS = {}

    def __init__(self, raw):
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
    def raw(self):
        """The record's bytes as the library hands them over: the file slot
        followed by the in-memory tail (Used and NodeID)."""
        return self._raw

    @property
    def used(self):
        """Whether the record is in use; every record of a list is."""
        return self._get("used") != 0

    @property
    def node_id(self):
        """The key by which the library names the record. A save renumbers
        every record to its position in its list."""
        return self._get("node_id")

    def _get(self, field):
        offset, fmt = self._FIELDS[field]
        return struct.unpack_from(fmt, self._raw, offset)[0]

    def replace(self, **fields):
        """Returns a copy with the named fields changed, every other byte as
        it was; for example ``program.replace(name="News", service_type=1)``.
        A program's name is written with its NUL, and the bytes behind the
        NUL stay as they were."""
        raw = bytearray(self._raw)
        for field, value in fields.items():
            if field == "name" and isinstance(self, Program):
                data = name_bytes(value)
                raw[:len(data) + 1] = data + b"\0"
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

    def __eq__(self, other):
        if type(other) is not type(self):
            return NotImplemented
        return self._raw == other._raw

    def __hash__(self):
        return hash((type(self), self._raw))

    def _shown(self):
        return [f"node_id={self.node_id}"]

    def __repr__(self):
        return f"{type(self).__name__}({', '.join(self._shown())})"


class Satellite(_Record):
    """A satellite: 88 bytes, of which the library interprets only the
    tail. ``node_id`` is one byte."""

    __slots__ = ()
    KIND = LIST_SAT
    SIZE = 88
    SLOT_SIZE = 84
    _FIELDS = {"used": (84, "<B"), "node_id": (85, "<B")}


class Transponder(_Record):
    """A transponder: 44 bytes; ``sat_id`` names its satellite."""

    __slots__ = ()
    KIND = LIST_TP
    SIZE = 44
    SLOT_SIZE = 36
    _FIELDS = {"sat_id": (23, "<B"), "used": (36, "<B"),
               "node_id": (40, "<i")}

    @property
    def sat_id(self):
        """Node ID of the satellite the transponder belongs to."""
        return self._get("sat_id")

    def _shown(self):
        return super()._shown() + [f"sat_id={self.sat_id}"]


class Program(_Record):
    """A program: 172 bytes, the file's own layout (long or short) from
    offset 88 on. ``sat_id`` and ``tp_id`` name its satellite and
    transponder."""

    __slots__ = ()
    KIND = LIST_PROG
    SIZE = 172
    SLOT_SIZE = 164
    _FIELDS = {"number": (64, "<H"), "sat_id": (70, "<B"),
               "tp_id": (72, "<H"), "service_type": (80, "<B"),
               "flags": (81, "<B"), "used": (164, "<B"),
               "node_id": (168, "<i")}

    @property
    def name(self):
        """The name's bytes, up to its NUL (all 64 when it has none)."""
        end = self._raw.find(b"\0", 0, NAME_SIZE)
        return self._raw[:NAME_SIZE if end < 0 else end]

    @property
    def name_text(self):
        """The name as the chanbase tool shows it: printable ASCII as it
        is, \\\\ and \\" for a backslash and a quote, \\xNN for other
        bytes."""
        return escape(self.name)

    @property
    def number(self):
        """The program number; a save writes the slot number here."""
        return self._get("number")

    @property
    def sat_id(self):
        """Node ID of the program's satellite."""
        return self._get("sat_id")

    @property
    def tp_id(self):
        """Node ID of the program's transponder."""
        return self._get("tp_id")

    @property
    def service_type(self):
        """Kind of program; a save keeps types 1 and 2 only, 1 first."""
        return self._get("service_type")

    @property
    def flags(self):
        """The flag byte; bit 6 (0x40) is a sort key."""
        return self._get("flags")

    def _shown(self):
        return super()._shown() + [
            f"name={self.name!r}", f"sat_id={self.sat_id}",
            f"tp_id={self.tp_id}", f"service_type={self.service_type}"]


class Snapshot:
    """Every record of a database file, copied out of the library: what
    ``chanbase.read`` returns. It is read-only and stays as it was whatever
    the library loads later. Two snapshots are equal when they hold the same
    records, byte for byte, in the same order."""

    __slots__ = ("_path", "_records")

    def __init__(self, path, satellites, transponders, programs):
        """Holds the given records; ``chanbase.read`` makes snapshots."""
        self._path = path
        self._records = (tuple(satellites), tuple(transponders),
                         tuple(programs))

    @property
    def path(self):
        """The file the snapshot was read from."""
        return self._path

    @property
    def satellites(self):
        """The satellites in visible order, a tuple of Satellite."""
        return self._records[0]

    @property
    def transponders(self):
        """The transponders in visible order, a tuple of Transponder."""
        return self._records[1]

    @property
    def programs(self):
        """The programs in visible order, a tuple of Program."""
        return self._records[2]

    def __eq__(self, other):
        if not isinstance(other, Snapshot):
            return NotImplemented
        return self._records == other._records

    def __hash__(self):
        return hash(self._records)

    def __repr__(self):
        return (f"<chanbase.Snapshot of {self._path!r}: "
                f"{len(self.satellites)} satellites, "
                f"{len(self.transponders)} transponders, "
                f"{len(self.programs)} programs>")
