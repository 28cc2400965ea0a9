"""The database the library holds, open in a ``Database``; ``open`` and
``read``, the two ways a file comes in."""

from __future__ import annotations

import ctypes as _ctypes
import enum as _enum
import functools as _functools
import io as _io
import json
import os as _os
import weakref as _weakref
from typing import (Any, Callable, Dict, Iterable, List, Optional, Sequence,
                    Tuple, Type, TypeVar, Union)

from . import _tool
from ._errors import Error, RESULT_OK
from ._library import Records as _Records
from ._records import (_Record, Satellite, Transponder, Program, Snapshot,
                       LIST_SAT, LIST_TP, LIST_PROG, SAT_CAPACITY,
                       TP_CAPACITY, PROG_CAPACITY, Encoding,
                       get_encoding)


class SortKey(_enum.IntEnum):
    """The library's sort keys of ``Database.sort``."""

    ID = 0
    NAME = 1
    TP = 2
    SAT = 3
    FLAG = 4


#: The keys of ``Database.sort`` by the names the tool gives them.
SORT_KEYS: Dict[str, SortKey] = {k.name.lower(): k for k in SortKey}

Record = Union[Satellite, Transponder, Program]
ProgramRef = Union[Program, int]
PathLike = Union[str, bytes, "_os.PathLike[str]", "_os.PathLike[bytes]"]
_F = TypeVar("_F", bound=Callable[..., Any])

_KINDS = ((Satellite, SAT_CAPACITY), (Transponder, TP_CAPACITY),
          (Program, PROG_CAPACITY))

# The Database that holds the library's one database, while it is open.
_current: Optional["_weakref.ref[Database]"] = None


def _locked(function: _F) -> _F:
    """Runs the function holding the binding's lock: one thread at a time
    in the library, and a step of several calls is never split."""
    @_functools.wraps(function)
    def run(*args: Any, **kwargs: Any) -> Any:
        with _tool.LOCK:
            return function(*args, **kwargs)
    return run  # type: ignore[return-value]


def _path_bytes(path: PathLike) -> bytes:
    data = _os.fsencode(path)
    if b"\0" in data:
        raise ValueError(f"the path {path!r} holds a NUL byte")
    return data


def _open_database() -> Optional["Database"]:
    db = _current() if _current is not None else None
    return db if db is not None and not db.closed else None


def _load(path: PathLike) -> _ctypes.CDLL:
    # Called with the lock held: the check and the load are one step.
    lib = _tool.lib()
    other = _open_database()
    if other is not None:
        raise Error(
            f"cannot open {_os.fsdecode(path)}: {other.path} is open, and the "
            "library holds one database per process; close it (or leave its "
            "with block) first")
    result = lib.LoadDBFromFile(_path_bytes(path))
    if result != RESULT_OK:
        raise Error(f"cannot load {_os.fsdecode(path)}: "
                    f"{_tool.explain(_tool.EXPLAIN_LOAD, result)}", result)
    return lib


def _records(lib: _ctypes.CDLL, cls: Type[_Record], capacity: int
             ) -> List[Any]:
    buf = _ctypes.create_string_buffer(cls.SIZE)
    out = []
    # Bounded by the capacity: satellite indexes are cut to 8 bits, so a walk
    # without a bound could wrap around.
    for index in range(capacity):
        if lib.GetNodeParamByVisibleIndex(cls.KIND, buf, index) != RESULT_OK:
            break
        out.append(cls(buf.raw))
    return out


@_locked
def open(path: PathLike) -> "Database":  # noqa: A001 - the API's name
    """Loads the database file at ``path`` into the library and returns a
    ``Database``, a context manager that closes it at the end of its with
    block. Raises ``Error`` when the library refuses the file (``code`` 1, 3
    or 4) or while another database is open."""
    global _current
    _load(path)
    db = Database(path)
    _current = _weakref.ref(db)
    return db


@_locked
def read(path: PathLike) -> Snapshot:
    """Returns a ``Snapshot`` of every record of the file at ``path``, copied
    out, to compare files or take programs from. It loads the file through
    the library, so it raises ``Error`` while a database is open, as
    ``open`` does."""
    lib = _load(path)
    return Snapshot(_os.fsdecode(path),
                    *(_records(lib, cls, cap) for cls, cap in _KINDS))


def _ids_array(ids: Sequence[int]) -> "_ctypes.Array[_ctypes.c_int32]":
    # ctypes cuts an int to 32 bits without a word: 2**40 would name
    # program 0.
    for i in ids:
        if not -2**31 <= i < 2**31:
            raise ValueError(f"ID {i} is outside the range of node IDs "
                             "(a 32-bit signed number)")
    return (_ctypes.c_int32 * max(len(ids), 1))(*ids)


# The array of one node ID that a selection of one record takes, used under
# the lock.
_ONE_ID = (_ctypes.c_int32 * 1)()


class _List:
    """One list's records as the binding holds them: the order, an array of
    the node IDs in visible order, and the records by node ID. The records
    in order, and the visible index of each node ID, are made from those
    when they are read. Edits that only reorder or drop records take the
    new order of node IDs from the library (a move, which changes nothing
    else, when the order is next needed); only new bytes are read
    again."""

    __slots__ = ("cls", "capacity", "order", "count", "by_id", "_records",
                 "_index", "_tuple", "_order_stale")

    def __init__(self, cls: Type[_Record], capacity: int) -> None:
        self.cls, self.capacity = cls, capacity
        self.order = (_ctypes.c_int32 * capacity)()
        self.count = 0
        self.by_id: Dict[int, Any] = {}
        self._records: Optional[List[Any]] = []
        self._index: Optional[Dict[int, int]] = {}
        self._tuple: Optional[Tuple[Any, ...]] = None
        self._order_stale = False

    def reload(self, lib: _ctypes.CDLL) -> None:
        self._set(_records(lib, self.cls, self.capacity))

    def _set(self, records: List[Any]) -> None:
        # Records that share a node ID (a list no edit made) stay as read:
        # by ID the last of them answers, as the index does.
        self.count = len(records)
        for i, r in enumerate(records):
            self.order[i] = r.node_id
        self.by_id = {r.node_id: r for r in records}
        self._records, self._index, self._tuple = records, None, None
        self._order_stale = False

    @property
    def records(self) -> List[Any]:
        """The records in visible order."""
        if self._order_stale:
            self._refresh_order()
        if self._records is None:
            by_id = self.by_id
            self._records = [by_id[i] for i in self.order[:self.count]]
        return self._records

    @property
    def index(self) -> Dict[int, int]:
        """The visible index of each node ID."""
        if self._order_stale:
            self._refresh_order()
        if self._index is None:
            self._index = {node_id: i for i, node_id
                           in enumerate(self.order[:self.count])}
        return self._index

    def as_tuple(self) -> Tuple[Any, ...]:
        if self._tuple is None:
            self._tuple = tuple(self.records)
        return self._tuple

    def put(self, record: Record) -> None:
        """The record, read before under its node ID, replaced."""
        self.by_id[record.node_id] = record
        if self._records is not None:
            self._records[self.index[record.node_id]] = record
        self._tuple = None

    def _fetch_order(self) -> bool:
        """The library's order of node IDs into ``order``; False when it
        cannot give it."""
        count = _ctypes.c_int32()
        if _tool.tool().ChanbaseToolVisibleNodeIDs(
                self.cls.KIND, self.order, self.capacity,
                _ctypes.byref(count)) != 0:
            return False
        self.count = count.value
        self._records, self._index, self._tuple = None, None, None
        self._order_stale = False
        return True

    def reordered(self) -> None:
        """After an edit that moved records and changed none: the records
        and their number are as they were, the order is read when next
        needed."""
        self._records, self._index, self._tuple = None, None, None
        self._order_stale = True

    def _refresh_order(self) -> None:
        count = self.count
        if (not self._fetch_order() or self.count != count or
                len(self.by_id) != count):  # shared IDs: read them again
            self.resync(_tool.lib())

    def resync(self, lib: _ctypes.CDLL) -> None:
        """After an edit that changed no bytes of the records it kept: the
        order from the library's node IDs, new records read by ID."""
        if not self._fetch_order():
            return self.reload(lib)
        order = self.order[:self.count]
        old = self.by_id
        by_id = {}
        buf = None
        for node_id in order:
            record = old.get(node_id)
            if record is None:
                if buf is None:
                    buf = _ctypes.create_string_buffer(self.cls.SIZE)
                if lib.GetNodeParamByNodeID(self.cls.KIND, buf,
                                            node_id) != 0:
                    return self.reload(lib)
                record = self.cls(buf.raw)
            by_id[node_id] = record
        if len(by_id) != len(order):
            return self.reload(lib)  # shared IDs: read every record
        self.by_id = by_id


class Database:
    """The database the library holds, from ``open`` until ``close``.

    ``satellites``, ``transponders`` and ``programs`` are tuples of records
    in visible order. The binding keeps them across edits and reads again
    only what an edit changed. Edits change the database in memory;
    ``save`` writes it. Records are named by node ID or by a record read
    from this database; a record whose bytes have changed since (a rename,
    or a save, which renumbers every node ID) is refused rather than taken
    for another one. Calls from several threads take turns.
    """

    def __init__(self, path: PathLike) -> None:
        """Use ``chanbase.open``; a Database is made for a loaded file."""
        self._path = _os.fsdecode(path)
        self._closed = False
        self._lists: Optional[Tuple[_List, _List, _List]] = None

    # ---- state -----------------------------------------------------------

    @property
    def path(self) -> str:
        """The path the database was opened from."""
        return self._path

    @property
    def closed(self) -> bool:
        """Whether ``close`` was called."""
        return self._closed

    @_locked
    def close(self) -> None:
        """Ends the use of the library's database, so that another file can
        be opened. The records read stay valid; the library keeps the
        loaded file in memory until the next load."""
        global _current
        if not self._closed:
            self._closed = True
            self._lists = None
            if _current is not None and _current() is self:
                _current = None

    def __enter__(self) -> "Database":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "closed" if self._closed else "open"
        return f"<chanbase.Database {self._path!r} ({state})>"

    def _lib(self) -> _ctypes.CDLL:
        if self._closed:
            raise Error(f"the database {self._path} is closed")
        return _tool.lib()

    def _held(self) -> Tuple[_List, _List, _List]:
        lib = self._lib()
        if self._lists is None:
            lists = tuple(_List(cls, cap) for cls, cap in _KINDS)
            for one in lists:
                one.reload(lib)
            self._lists = lists  # type: ignore[assignment]
        return self._lists  # type: ignore[return-value]

    def _reread(self, kinds: Iterable[int] = (0, 1, 2), *,
                bytes_changed: bool = False, moved_only: bool = False
                ) -> None:
        if self._lists is None:
            return
        lib = _tool.lib()
        for kind in kinds:
            if bytes_changed:
                self._lists[kind].reload(lib)
            elif moved_only:
                self._lists[kind].reordered()
            else:
                self._lists[kind].resync(lib)

    @property
    @_locked
    def satellites(self) -> Tuple[Satellite, ...]:
        """The satellites in visible order, a tuple of ``Satellite``."""
        return self._held()[LIST_SAT].as_tuple()

    @property
    @_locked
    def transponders(self) -> Tuple[Transponder, ...]:
        """The transponders in visible order, a tuple of ``Transponder``."""
        return self._held()[LIST_TP].as_tuple()

    @property
    @_locked
    def programs(self) -> Tuple[Program, ...]:
        """The programs in visible order, a tuple of ``Program``."""
        return self._held()[LIST_PROG].as_tuple()

    @_locked
    def snapshot(self) -> Snapshot:
        """The records as they are now, copied out: to ``diff`` against
        after more edits."""
        sats, tps, progs = self._held()
        return Snapshot(self._path, sats.records, tps.records, progs.records)

    # ---- naming records --------------------------------------------------

    def _find(self, cls: Type[_Record], ref: object) -> Any:
        what = cls.__name__.lower()
        wanted: Optional[_Record]
        if isinstance(ref, cls):
            node_id, wanted = ref.node_id, ref
        elif isinstance(ref, int) and not isinstance(ref, bool):
            node_id, wanted = ref, None
        else:
            raise TypeError(
                f"a {what} is named by its node ID or a {cls.__name__}, not "
                f"{type(ref).__name__}")
        found = self._held()[cls.KIND].by_id.get(node_id)
        if found is None:
            raise Error(f"no {what} has ID {node_id}")
        if wanted is not None and found != wanted:
            raise Error(
                f"{what} {node_id} is no longer the record given (a save "
                "renumbers node IDs, an edit changes bytes); read it again")
        return found

    def _programs(self, refs: Union[ProgramRef, Iterable[ProgramRef]]
                  ) -> List[Program]:
        if isinstance(refs, (Program, int)):
            refs = [refs]
        return [self._find(Program, r) for r in refs]

    def _program_ids(self, refs: Union[ProgramRef, Iterable[ProgramRef]],
                     progs: _List) -> List[int]:
        """The node IDs of the programs ``_programs`` finds, each checked as
        it checks them; a node ID as a plain int is looked up alone."""
        by_id = progs.by_id
        if type(refs) is int:
            if refs not in by_id:
                raise Error(f"no program has ID {refs}")
            return [refs]
        if isinstance(refs, (Program, int)):
            refs = [refs]
        ids = []
        for ref in refs:
            if type(ref) is int:
                if ref not in by_id:
                    raise Error(f"no program has ID {ref}")
                ids.append(ref)
            else:
                ids.append(self._find(Program, ref).node_id)
        return ids

    def _call(self, what: str, result: int) -> None:
        if result != RESULT_OK:
            raise Error(f"cannot {what}: "
                        f"{_tool.explain(_tool.EXPLAIN_EDIT, result)}", result)

    def _select(self, progs: Sequence[Program]) -> None:
        self._select_ids([p.node_id for p in progs])

    def _select_ids(self, ids: List[int]) -> None:
        # One ID, the common case, goes in an array made once; the IDs of
        # held records are 32-bit already.
        if len(ids) == 1:
            _ONE_ID[0] = ids[0]
            array = _ONE_ID
        else:
            array = _ids_array(ids)
        if _tool.tool().ChanbaseToolSelect(LIST_PROG, array, len(ids)) != 0:
            raise Error("cannot select the programs")

    def _tool_edit(self, name: str, *args: Any, what: str) -> str:
        rc, text = _tool.call(name, *args)
        if rc != _tool.TOOL_OK:
            reason, prefix = text.strip(), f"cannot {what}: "
            # The tool's own reason may name the edit already.
            raise Error(reason if reason.startswith(prefix)
                        else prefix + reason)
        return text.rstrip("\n")

    # ---- edits -----------------------------------------------------------

    @_locked
    def sort(self, key: Union[SortKey, str],
             programs: Optional[Iterable[ProgramRef]] = None) -> None:
        """Sorts the programs by ``key``, a ``SortKey`` or its name: "id",
        "name" (bytes), "tp", "sat" or "flag" (bit 6). With ``programs``
        (records or node IDs) only those are sorted, among the places they
        hold; ``chanbase sort --sat ID`` is
        ``db.sort(key, [p for p in db.programs if p.sat_id == ID])``."""
        if isinstance(key, str) and key in SORT_KEYS:
            key = SORT_KEYS[key]
        elif not isinstance(key, SortKey):
            raise ValueError(
                f"sort key {key!r}: use one of {', '.join(SORT_KEYS)}")
        progs = self._programs(self.programs if programs is None
                               else programs)
        if not progs:
            raise Error("no programs to sort")
        self._select(progs)
        try:
            self._call("sort", self._lib().SortSelected(LIST_PROG, key))
        finally:
            self._reread([LIST_PROG])

    @_locked
    def delete(self, programs: Union[ProgramRef, Iterable[ProgramRef]]
               ) -> None:
        """Deletes the given programs (records or node IDs), any number of
        them in one call."""
        progs = self._programs(programs)
        self._select(progs)
        try:
            self._call("delete the programs",
                       self._lib().DeleteSelectedNodes(LIST_PROG))
        finally:
            self._reread([LIST_PROG])

    @_locked
    def delete_satellite(self, satellite: Union[Satellite, int]) -> str:
        """Deletes a satellite (record or node ID) with its transponders and
        every program on it, as ``chanbase delete --sat`` does; returns the
        tool's line for it."""
        sat = self._find(Satellite, satellite)
        try:
            return self._tool_edit("ChanbaseToolDeleteSatellite", sat.node_id,
                                   what="delete the satellite")
        finally:
            self._reread()

    @_locked
    def delete_transponder(self, transponder: Union[Transponder, int]) -> str:
        """Deletes a transponder (record or node ID) with its programs;
        returns the tool's line for it."""
        tp = self._find(Transponder, transponder)
        try:
            return self._tool_edit("ChanbaseToolDeleteTransponder",
                                   tp.node_id, what="delete the transponder")
        finally:
            self._reread()

    def move(self, programs: Union[ProgramRef, Iterable[ProgramRef]], *,
             to: Optional[ProgramRef] = None,
             to_index: Optional[int] = None,
             to_number: Union[int, str, None] = None,
             list: Optional[str] = None  # noqa: A002 - the tool's word
             ) -> Optional[str]:
        """Moves the given programs, in their order, to where the program
        ``to`` (record or node ID) stands, or to the visible index
        ``to_index``: a single program moved to index n ends up at index
        n. Or, with ``to_number``, together to number n (from 1; "top" or
        "bottom") of the TV or the Radio list as the saved file numbers
        them, as ``chanbase move --to-number`` does: ``list`` is "tv" or
        "radio", by default the list the programs are in; past the last
        number, to the last. Give exactly one of ``to``, ``to_index`` and
        ``to_number``. Returns the tool's line for a move to a number, None
        otherwise."""
        # A script of moves calls this once a program, a node ID to an
        # index: that path takes as few steps as it can, the lock included.
        with _tool.LOCK:
            if (to is None) + (to_index is None) + (to_number is None) != 2:
                raise TypeError(
                    "give exactly one of to=, to_index= and to_number=")
            if to_number is not None or list is not None:
                if to_number is None:
                    raise TypeError("list= goes with to_number=")
                return self._move_to_number(programs, to_number, list)
            held = (self._lists or self._held())[LIST_PROG]
            if type(programs) is int and programs in held.by_id:
                ids = [programs]
            else:
                ids = self._program_ids(programs, held)
            if to is not None:
                target = self._find(Program, to).node_id
            else:
                if type(to_index) is not int and (
                        not isinstance(to_index, int) or
                        isinstance(to_index, bool)):
                    raise TypeError("to_index is an int")
                if to_index < 0:
                    raise ValueError(f"to_index {to_index} is negative")
                last = held.count - 1
                if to_index > last:
                    raise Error(f"index {to_index} is behind the last "
                                f"program, index {last}")
            lib = _tool.lib()
            self._select_ids(ids)
            try:
                if to is not None:
                    result = lib.MoveSelectedNodesToPositionByID(LIST_PROG,
                                                                 target)
                else:
                    result = lib.MoveSelectedNodesToPositionByVisibleIndex(
                        LIST_PROG, to_index)
                if result != RESULT_OK:
                    self._call("move the programs", result)
            finally:
                held.reordered()
            return None

    def _move_to_number(self, programs: Union[ProgramRef, Iterable[ProgramRef]],
                        number: Union[int, str], list_name: Optional[str]
                        ) -> str:
        places = {"top": _tool.PLACE_TOP, "bottom": _tool.PLACE_BOTTOM}
        if isinstance(number, str):
            if number not in places:
                raise ValueError(f"to_number {number!r}: a number, top or "
                                 f"bottom")
            place, at = places[number], 0
        elif isinstance(number, int) and not isinstance(number, bool):
            place, at = _tool.PLACE_NUMBER, number
        else:
            raise TypeError("to_number is an int, top or bottom")
        lists = {None: _tool.LIST_OWN, "tv": _tool.LIST_TV,
                 "radio": _tool.LIST_RADIO}
        if list_name not in lists:
            raise ValueError(f"list {list_name!r}: tv or radio")
        ids = [p.node_id for p in self._programs(programs)]
        try:
            return self._tool_edit("ChanbaseToolMove", lists[list_name],
                                   _ids_array(ids), len(ids), place, at,
                                   what="move the programs")
        finally:
            self._reread([LIST_PROG])

    @_locked
    def lists(self) -> Dict[str, Tuple[Program, ...]]:
        """The receiver's lists as the next save writes them: "tv" and
        "radio", each in the order of its numbers, and "other", what the
        save leaves out, in the library's order."""
        progs = self._held()[LIST_PROG].records
        lists = json.loads(_tool.answer("ChanbaseToolLists"))
        return {name: tuple(progs[i] for i in indexes)
                for name, indexes in lists.items()}

    def _replace_args(self, find: str, replace: str, regex: bool,
                      ignore_case: bool, skip_refused: bool,
                      programs: Optional[Iterable[ProgramRef]]
                      ) -> Tuple[Any, ...]:
        if not isinstance(find, str) or not isinstance(replace, str):
            raise TypeError("find and replace are str, as typed")
        flags = (_tool.REPLACE_REGEX if regex else 0) | \
            (_tool.REPLACE_IGNORE_CASE if ignore_case else 0) | \
            (_tool.REPLACE_SKIP_REFUSED if skip_refused else 0)
        if programs is None:
            ids_arg, count = None, -1
        else:
            ids = [p.node_id for p in self._programs(programs)]
            ids_arg, count = _ids_array(ids), len(ids)
        return (find.encode("utf-8", "surrogateescape"),
                replace.encode("utf-8", "surrogateescape"), flags,
                int(get_encoding()), ids_arg, count)

    @_locked
    def weighed_encoding(self) -> Encoding:
        """The encoding the names read best by, weighed over all of them, as
        the editor chooses it for a file: AUTO, or LATIN1 when no name has
        a table's selector or reads as UTF-8 beyond ASCII and the names
        outside ASCII read as Latin-1 more often than as DVB's default
        table. ``set_encoding(db.weighed_encoding())`` reads them so."""
        self._held()
        code = _ctypes.c_int32()
        if _tool.tool().ChanbaseToolWeighedEncoding(_ctypes.byref(code)) != 0:
            raise Error("cannot weigh the names")
        return Encoding(code.value)

    @_locked
    def plan_replace(self, find: str, replace: str, *, regex: bool = False,
                     ignore_case: bool = False,
                     programs: Optional[Iterable[ProgramRef]] = None
                     ) -> Dict[str, List[Dict[str, Any]]]:
        """What ``replace_names`` would change, nothing changed: {"changes":
        [{"id", "old", "new"}], "refused": [{"id", "old", "new",
        "reason"}]}, names shown by the chosen encoding, as the tool's C API
        answers it."""
        args = self._replace_args(find, replace, regex, ignore_case, False,
                                  programs)
        rc, text = _tool.call("ChanbaseToolPlanReplace", *args)
        if rc != _tool.TOOL_OK:
            raise Error(text.strip())
        plan: Dict[str, List[Dict[str, Any]]] = json.loads(text)
        return plan

    @_locked
    def replace_names(self, find: str, replace: str, *, regex: bool = False,
                      ignore_case: bool = False, skip_refused: bool = False,
                      programs: Optional[Iterable[ProgramRef]] = None) -> str:
        """``chanbase rename --replace FIND REPLACE`` over ``programs``
        (records or node IDs; every program by default), names read and
        typed by the chosen encoding (``set_encoding``): plain text, or with
        ``regex`` a regular expression whose groups ``$1`` to ``$9`` stand
        for in ``replace``. A new name that is refused fails the whole edit
        (Error with every reason) unless ``skip_refused``. Returns the
        tool's lines."""
        args = self._replace_args(find, replace, regex, ignore_case,
                                  skip_refused, programs)
        try:
            return self._tool_edit("ChanbaseToolReplace", *args,
                                   what="replace in the names")
        finally:
            self._reread([LIST_PROG])

    @_locked
    def rename(self, program: ProgramRef, name: Union[str, bytes]) -> None:
        """Renames a program (record or node ID). ``name`` is bytes as they
        are, or a str as typed, encoded by the chosen encoding
        (``set_encoding``); it takes 1 to 63 bytes without a zero byte (a
        str types a control byte as ``\\xNN``, never as itself), and the
        bytes behind its NUL stay as they were."""
        self.rename_many([(program, name)])

    @_locked
    def rename_many(self, pairs: Iterable[Tuple[ProgramRef, Union[str, bytes]]]
                    ) -> None:
        """Renames many programs in one call: ``pairs`` of a program (record
        or node ID) and its new name, as ``rename`` takes them. Every name
        is checked before the first rename."""
        held = self._held()[LIST_PROG]
        renamed = []
        for program, name in pairs:
            renamed.append(self._find(Program, program).replace(name=name))
        lib = self._lib()
        buf = _ctypes.create_string_buffer(Program.SIZE)
        for record in renamed:
            _ctypes.memmove(buf, record.raw, Program.SIZE)
            self._call("rename", lib.UpdateNodeParam(LIST_PROG, buf))
            held.put(record)

    @_locked
    def add(self, record: Record) -> Record:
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
        result = lib.AddNode(record.KIND, buf)
        if result != RESULT_OK:
            raise Error(f"cannot add the {type(record).__name__.lower()}: its "
                        f"list is full, or memory ran out (library result "
                        f"{result})", result)
        self._reread([record.KIND])
        return type(record)(buf.raw)

    @_locked
    def save(self, path: PathLike) -> None:
        """Writes the database to ``path``, replacing the file atomically: a
        failed save leaves any file there as it was. The save renumbers every
        node ID to its position, writes programs of service type 1 before
        those of type 2, and drops transponders and programs whose satellite
        or transponder is gone and programs of other service types
        (``save_effects`` lists them)."""
        lib = self._lib()
        data = _path_bytes(path)
        result = lib.SaveDBToFile(data)
        self._reread(bytes_changed=True)
        if result != RESULT_OK:
            raise Error(f"cannot save {_os.fsdecode(path)}: "
                        f"{_tool.explain(_tool.EXPLAIN_SAVE, result)}", result)

    # ---- the tool's workflows ----------------------------------------------

    @_locked
    def check(self) -> List[str]:
        """The problems ``chanbase check`` finds, one a line: those of the
        file at ``path`` (its checksum, the format's limits), then those of
        the records as they are now; empty when there are none. The file is
        read again: one moved or removed since ``open`` raises ``Error``."""
        self._lib()
        lines: List[str] = _tool.answer_json(
            "ChanbaseToolCheckLines", _path_bytes(self._path),
            what=f"cannot check {self._path}: ")
        return lines

    @_locked
    def save_effects(self) -> List[str]:
        """What the next save drops or leaves out, one record a line."""
        self._lib()
        lines: List[str] = _tool.answer_json("ChanbaseToolSaveReport",
                                             None)["lines"]
        return lines

    @_locked
    def export(self, format: str = "json") -> str:  # noqa: A002
        """The records as ``chanbase export`` writes them: "json" (with the
        facts of the file at ``path``, read again, so that one moved or
        removed since ``open`` raises ``Error``) or "csv", the table
        ``apply_table`` takes back."""
        formats = {"json": 0, "csv": 1}
        if format not in formats:
            raise ValueError(f"format {format!r}: use json or csv")
        self._lib()
        return _tool.answer("ChanbaseToolExport", formats[format],
                            _path_bytes(self._path),
                            what=f"cannot export {self._path}: ")

    @_locked
    def diff(self, other: Snapshot, lists: bool = False) -> List[str]:
        """What differs from ``other`` (a ``Snapshot``: ``chanbase.read`` of
        a file, or ``snapshot()`` before edits) to this database, one line a
        difference as ``chanbase diff`` prints it; empty when nothing
        does. With ``lists``, as ``chanbase diff --lists`` says them:
        programs by name (by the chosen encoding, ``set_encoding``) and by
        their TV or Radio number."""
        self._lib()
        with _RecordsOf(other) as records:
            if lists:
                lines = _tool.answer_json("ChanbaseToolListEdits", records,
                                          int(get_encoding()))
            else:
                lines = _tool.answer_json("ChanbaseToolDiffLines", records)
        return [str(line["line"]) for line in lines]

    @_locked
    def duplicates(self) -> List[Tuple[Program, ...]]:
        """The groups of programs with the same name on the same
        transponder, each in list order, as ``chanbase dupes`` finds
        them."""
        progs = self._held()[LIST_PROG].records
        groups = json.loads(_tool.answer("ChanbaseToolDuplicateGroups"))
        return [tuple(progs[i] for i in group) for group in groups]

    @_locked
    def copy_from(self, other: Snapshot,
                  programs: Iterable[Union[Program, int]]) -> str:
        """Adds programs of ``other`` (a ``Snapshot``, records or node IDs
        there) with the satellites and transponders they need that this
        database lacks, as ``chanbase copy`` does; returns its line and
        notes."""
        ids = [p.node_id if isinstance(p, Program) else p for p in programs]
        self._lib()
        with _RecordsOf(other) as records:
            try:
                return self._tool_edit("ChanbaseToolCopy", records,
                                       _ids_array(ids), len(ids),
                                       what="copy")
            finally:
                self._reread()

    @_locked
    def reorder_like(self, other: Snapshot) -> str:
        """Puts the programs in the order of ``other``'s (a ``Snapshot``),
        matched as ``chanbase reorder --like`` matches them; returns its
        report."""
        self._lib()
        with _RecordsOf(other) as records:
            try:
                return self._tool_edit("ChanbaseToolReorderLike", records,
                                       what="reorder")
            finally:
                self._reread([LIST_PROG])

    def apply_table(self, path: PathLike, keep_missing: bool = False) -> str:
        """Applies a CSV table of ``export("csv")``, edited, as ``chanbase
        apply`` does: its rows give the order, changed names rename, a
        program the table lacks is deleted (or with ``keep_missing`` put
        behind the others). Returns the tool's line. The file is read
        before the binding's lock is taken: a pipe that keeps this call
        waiting keeps no other thread out of the library."""
        name = _path_bytes(path)
        table: Optional[bytes]
        try:
            with _io.open(name, "rb") as f:
                table = f.read(_tool.MAX_TABLE + 1)
        except OSError:
            table = None  # the tool tells why, in its words
        return self._apply(name, table, keep_missing)

    @_locked
    def _apply(self, name: bytes, table: Optional[bytes],
               keep_missing: bool) -> str:
        self._lib()
        keep = 1 if keep_missing else 0
        try:
            if table is None:
                return self._tool_edit("ChanbaseToolApply", name, keep,
                                       what="apply")
            return self._tool_edit("ChanbaseToolApplyTable", table,
                                   len(table), name, keep, what="apply")
        finally:
            self._reread([LIST_PROG], bytes_changed=True)


class _RecordsOf:
    """A Snapshot's records in buffers the tool's library reads, for the
    length of a with block."""

    def __init__(self, snapshot: Snapshot) -> None:
        if not isinstance(snapshot, Snapshot):
            raise TypeError(f"expected a chanbase.Snapshot (chanbase.read or "
                            f"Database.snapshot), not "
                            f"{type(snapshot).__name__}")
        self._buffers = [
            _ctypes.create_string_buffer(b"".join(r.raw for r in records) or
                                         b"\0")
            for records in (snapshot.satellites, snapshot.transponders,
                            snapshot.programs)]
        self.records = _Records(
            _ctypes.cast(self._buffers[0], _ctypes.c_void_p),
            len(snapshot.satellites),
            _ctypes.cast(self._buffers[1], _ctypes.c_void_p),
            len(snapshot.transponders),
            _ctypes.cast(self._buffers[2], _ctypes.c_void_p),
            len(snapshot.programs))

    def __enter__(self) -> Any:
        return _ctypes.pointer(self.records)

    def __exit__(self, *exc: object) -> None:
        self._buffers = []
