"""Read, edit and write the channel database file of a digital satellite
receiver through libchanbase, from Python.

    import chanbase

    with chanbase.open("channels.db") as db:
        for p in db.programs:
            print(p.node_id, p.name_text)
        db.sort("name")
        db.save("sorted.db")

The library holds one database per process: ``open`` refuses while another
database is open. ``read`` copies every record of a file out for comparing
files. Every refusal raises ``chanbase.Error``; its ``code`` is the library's
result code. The binding uses ctypes alone; the library is the file that
``CHANBASE_LIBRARY`` names, else ``libchanbase.so.1`` in this package's
directory, else what the system's loader finds.
"""

import os as _os
import weakref as _weakref
import ctypes as _ctypes

from . import _library
from ._errors import (Error, RESULT_OK, RESULT_OPEN_FAILED, RESULT_READ_FAILED,
                      RESULT_BAD_CHECKSUM, RESULT_FAILED, explain_load,
                      explain_save, explain_edit)
from ._library import LibraryError
from ._records import (Satellite, Transponder, Program, Snapshot, LIST_SAT,
                       LIST_TP, LIST_PROG, SAT_CAPACITY, TP_CAPACITY,
                       PROG_CAPACITY)

#: The version of the library this binding is made for, as in Chanbase.h.
__version__ = "1.0.0"

__all__ = [
    "open", "read", "Database", "Snapshot", "Satellite", "Transponder",
    "Program", "Error", "LibraryError", "SORT_KEYS", "RESULT_OK",
    "RESULT_OPEN_FAILED", "RESULT_READ_FAILED", "RESULT_BAD_CHECKSUM",
    "RESULT_FAILED",
]

# Shown as chanbase.Error, chanbase.Program, ... in tracebacks and help().
for _cls in (Error, LibraryError, Satellite, Transponder, Program, Snapshot):
    _cls.__module__ = __name__
del _cls

#: The keys of ``Database.sort``, with the library's sort keys.
SORT_KEYS = {"id": 0, "name": 1, "tp": 2, "sat": 3, "flag": 4}

_KINDS = ((Satellite, SAT_CAPACITY), (Transponder, TP_CAPACITY),
          (Program, PROG_CAPACITY))

_lib = None
# The Database that holds the library's one database, while it is open.
_current = None


def _library_handle():
    global _lib
    if _lib is None:
        _lib = _library.load()
    return _lib


def _path_bytes(path):
    data = _os.fsencode(path)
    if b"\0" in data:
        raise ValueError(f"the path {path!r} holds a NUL byte")
    return data


def _open_database():
    db = _current() if _current is not None else None
    return db if db is not None and not db.closed else None


def _load(path):
    lib = _library_handle()
    other = _open_database()
    if other is not None:
        raise Error(
            f"cannot open {_os.fsdecode(path)}: {other.path} is open, and the "
            "library holds one database per process; close it (or leave its "
            "with block) first")
    result = lib.LoadDBFromFile(_path_bytes(path))
    if result != RESULT_OK:
        raise Error(f"cannot load {_os.fsdecode(path)}: {explain_load(result)}",
                    result)
    return lib


def _records(lib, cls, capacity):
    buf = _ctypes.create_string_buffer(cls.SIZE)
    out = []
    # Bounded by the capacity: satellite indexes are cut to 8 bits, so a walk
    # without a bound could wrap around.
    for index in range(capacity):
        if lib.GetNodeParamByVisibleIndex(cls.KIND, buf, index) != RESULT_OK:
            break
        out.append(cls(buf.raw))
    return tuple(out)


def open(path):  # noqa: A001 - the name the API asks for
    """Loads the database file at ``path`` into the library and returns a
    ``Database``, a context manager that closes it at the end of its with
    block. Raises ``Error`` when the library refuses the file (``code`` 1, 3
    or 4) or while another database is open."""
    global _current
    _load(path)
    db = Database(path)
    _current = _weakref.ref(db)
    return db


def read(path):
    """Returns a ``Snapshot`` of every record of the file at ``path``, copied
    out, to compare files. It loads the file through the library, so it
    raises ``Error`` while a database is open, as ``open`` does."""
    lib = _load(path)
    return Snapshot(_os.fsdecode(path),
                    *(_records(lib, cls, cap) for cls, cap in _KINDS))


class Database:
    """The database the library holds, from ``open`` until ``close``.

    ``satellites``, ``transponders`` and ``programs`` are tuples of records
    in visible order, read again after every edit. Edits change the
    database in memory; ``save`` writes it. Records are named by node ID or
    by a record read from this database; a record whose bytes have changed
    since (a rename, or a save, which renumbers every node ID) is refused
    rather than taken for another one. The library locks nothing: use the
    database from one thread at a time.
    """

    def __init__(self, path):
        """Use ``chanbase.open``; a Database is made for a loaded file."""
        self._path = _os.fsdecode(path)
        self._closed = False
        self._cache = None
        self._ids = None

    # ---- state -----------------------------------------------------------

    @property
    def path(self):
        """The path the database was opened from."""
        return self._path

    @property
    def closed(self):
        """Whether ``close`` was called."""
        return self._closed

    def close(self):
        """Ends the use of the library's database, so that another file can
        be opened. The records read stay valid; the library keeps the
        loaded file in memory until the next load."""
        global _current
        if not self._closed:
            self._closed = True
            self._changed()
            if _current is not None and _current() is self:
                _current = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        state = "closed" if self._closed else "open"
        return f"<chanbase.Database {self._path!r} ({state})>"

    def _lib(self):
        if self._closed:
            raise Error(f"the database {self._path} is closed")
        return _library_handle()

    def _lists(self):
        lib = self._lib()
        if self._cache is None:
            self._cache = tuple(_records(lib, cls, cap) for cls, cap in _KINDS)
        return self._cache

    @property
    def satellites(self):
        """The satellites in visible order, a tuple of ``Satellite``."""
        return self._lists()[0]

    @property
    def transponders(self):
        """The transponders in visible order, a tuple of ``Transponder``."""
        return self._lists()[1]

    @property
    def programs(self):
        """The programs in visible order, a tuple of ``Program``."""
        return self._lists()[2]

    # ---- naming records --------------------------------------------------

    def _index(self, kind):
        # Per list: node ID -> (first record with it, how many have it).
        lists = self._lists()
        if self._ids is None:
            self._ids = []
            for records in lists:
                ids = {}
                for r in records:
                    first, n = ids.get(r.node_id, (r, 0))
                    ids[r.node_id] = (first, n + 1)
                self._ids.append(ids)
        return self._ids[kind]

    def _find(self, cls, ref):
        what = cls.__name__.lower()
        if isinstance(ref, cls):
            node_id, wanted = ref.node_id, ref
        elif isinstance(ref, int) and not isinstance(ref, bool):
            node_id, wanted = ref, None
        else:
            raise TypeError(
                f"a {what} is named by its node ID or a {cls.__name__}, not "
                f"{type(ref).__name__}")
        found, count = self._index(cls.KIND).get(node_id, (None, 0))
        if found is None:
            raise Error(f"no {what} has ID {node_id}")
        if wanted is not None and found != wanted:
            raise Error(
                f"{what} {node_id} is no longer the record given (a save "
                "renumbers node IDs, an edit changes bytes); read it again")
        return found, count

    def _program(self, ref):
        prog, count = self._find(Program, ref)
        # The library finds a program by its node ID: one that shares its ID
        # with another program or a free slot cannot be named alone.
        shared = count > 1
        if not shared and prog.node_id < PROG_CAPACITY:
            buf = _ctypes.create_string_buffer(Program.SIZE)
            shared = (_library_handle().GetNodeParamByNodeID(
                LIST_PROG, buf, prog.node_id) != RESULT_OK
                or buf.raw != prog.raw)
        if shared:
            raise Error(
                f"program {prog.node_id} \"{prog.name_text}\" shares its node "
                "ID with another program or a free slot, so the library "
                "cannot address it alone")
        return prog

    def _programs(self, refs):
        if isinstance(refs, (Program, int)):
            refs = [refs]
        return [self._program(r) for r in refs]

    def _call(self, what, result):
        if result != RESULT_OK:
            self._changed()
            raise Error(f"cannot {what}: {explain_edit(result)}", result)

    def _select(self, lib, progs):
        self._call("clear the selection", lib.UnSelectAllNodes(LIST_PROG))
        for p in progs:
            self._call(f"select program {p.node_id}",
                       lib.SelectNode(LIST_PROG, p.node_id))

    def _changed(self):
        self._cache = None
        self._ids = None

    # ---- edits -----------------------------------------------------------

    def sort(self, key, programs=None):
        """Sorts the programs by ``key``: "id", "name" (bytes), "tp", "sat" or
        "flag" (bit 6). With ``programs`` (records or node IDs) only those
        are sorted, among the places they hold; ``chanbase sort --sat ID`` is
        ``db.sort(key, [p for p in db.programs if p.sat_id == ID])``."""
        if key not in SORT_KEYS:
            raise ValueError(
                f"sort key {key!r}: use one of {', '.join(SORT_KEYS)}")
        progs = self._programs(self.programs if programs is None
                               else programs)
        if not progs:
            raise Error("no programs to sort")
        lib = self._lib()
        self._select(lib, progs)
        self._changed()
        self._call("sort", lib.SortSelected(LIST_PROG, SORT_KEYS[key]))

    def delete(self, programs):
        """Deletes the given programs (records or node IDs)."""
        progs = self._programs(programs)
        lib = self._lib()
        self._select(lib, progs)
        self._changed()
        self._call("delete the programs", lib.DeleteSelectedNodes(LIST_PROG))

    def delete_satellite(self, satellite):
        """Deletes a satellite (record or node ID) with its transponders and
        their programs, and every program of the satellite."""
        sat, _ = self._find(Satellite, satellite)
        lib = self._lib()
        self._changed()
        # Programs first, then transponders, then the satellite: no record
        # is ever left naming an owner that is already gone.
        self._call("delete the satellite's programs",
                   lib.DeleteNodesOfSat(LIST_PROG, sat.node_id))
        self._call("delete the satellite's transponders",
                   lib.DeleteNodesOfSat(LIST_TP, sat.node_id))
        self._call("clear the selection", lib.UnSelectAllNodes(LIST_SAT))
        self._call("select the satellite", lib.SelectNode(LIST_SAT, sat.node_id))
        self._call("delete the satellite", lib.DeleteSelectedNodes(LIST_SAT))

    def delete_transponder(self, transponder):
        """Deletes a transponder (record or node ID) with its programs."""
        tp, _ = self._find(Transponder, transponder)
        lib = self._lib()
        self._changed()
        self._call("delete the transponder's programs",
                   lib.DeleteNodesOfTP(LIST_PROG, tp.node_id))
        self._call("clear the selection", lib.UnSelectAllNodes(LIST_TP))
        self._call("select the transponder", lib.SelectNode(LIST_TP, tp.node_id))
        self._call("delete the transponder", lib.DeleteSelectedNodes(LIST_TP))

    def move(self, programs, *, to=None, to_index=None):
        """Moves the given programs, in their order, to where the program
        ``to`` (record or node ID) stands, or to the visible index
        ``to_index``: a single program moved to index n ends up at index
        n. Give exactly one of ``to`` and ``to_index``."""
        if (to is None) == (to_index is None):
            raise TypeError("give exactly one of to= and to_index=")
        progs = self._programs(programs)
        if to is not None:
            target = self._program(to).node_id
        else:
            if not isinstance(to_index, int) or isinstance(to_index, bool):
                raise TypeError("to_index is an int")
            if to_index < 0:
                raise ValueError(f"to_index {to_index} is negative")
            last = len(self.programs) - 1
            if to_index > last:
                raise Error(f"index {to_index} is behind the last program, "
                            f"index {last}")
        lib = self._lib()
        self._select(lib, progs)
        self._changed()
        if to is not None:
            result = lib.MoveSelectedNodesToPositionByID(LIST_PROG, target)
        else:
            result = lib.MoveSelectedNodesToPositionByVisibleIndex(
                LIST_PROG, to_index)
        self._call("move the programs", result)

    def rename(self, program, name):
        """Renames a program (record or node ID). ``name`` is bytes, or a str
        that is written as UTF-8; it takes 1 to 63 bytes without control
        characters, and the bytes behind its NUL stay as they were."""
        prog = self._program(program)
        renamed = prog.replace(name=name)
        lib = self._lib()
        buf = _ctypes.create_string_buffer(renamed.raw, Program.SIZE)
        self._changed()
        self._call("rename", lib.UpdateNodeParam(LIST_PROG, buf))

    def add(self, record):
        """Adds a copy of ``record`` (a Satellite, Transponder or Program,
        for example one read and changed with ``replace``) to its list and
        returns the record as stored: in use, with the node ID the library
        gave it. References are node IDs; a save drops a transponder or
        program whose satellite or transponder is not in the database."""
        if not isinstance(record, (Satellite, Transponder, Program)):
            raise TypeError(
                f"add takes a Satellite, Transponder or Program, not "
                f"{type(record).__name__}")
        lib = self._lib()
        buf = _ctypes.create_string_buffer(record.raw, record.SIZE)
        self._changed()
        result = lib.AddNode(record.KIND, buf)
        if result != RESULT_OK:
            raise Error(f"cannot add the {type(record).__name__.lower()}: its "
                        f"list is full, or memory ran out (library result "
                        f"{result})", result)
        return type(record)(buf.raw)

    def save(self, path):
        """Writes the database to ``path``, replacing the file atomically: a
        failed save leaves any file there as it was. The save renumbers every
        node ID to its position, writes programs of service type 1 before
        those of type 2, and drops transponders and programs whose satellite
        or transponder is gone and programs of other service types."""
        lib = self._lib()
        data = _path_bytes(path)
        self._changed()
        result = lib.SaveDBToFile(data)
        if result != RESULT_OK:
            raise Error(f"cannot save {_os.fsdecode(path)}: "
                        f"{explain_save(result)}", result)
