"""Edits through Python against the same edits through the chanbase tool:
the saved files must be the same bytes. Then the refusals, which change
nothing, and additions, which the tool has no command for."""

import ctypes
import struct

import pytest

import chanbase
from chanbase import _tool
from conftest import HEADER, REGIONS, run_tool, used_slots


def of_sat(sat):
    return lambda db: [p for p in db.programs if p.sat_id == sat]


# (name, Python edit on an open database, the tool's command after FILE)
EDITS = [
    *[(f"sort by {key}", lambda db, k=key: db.sort(k), ["sort", "--by", key])
      for key in ("id", "name", "tp", "sat", "flag")],
    ("sort satellite 1 by name",
     lambda db: db.sort("name", of_sat(1)(db)),
     ["sort", "--by", "name", "--sat", "1"]),
    ("sort satellite 2 by flag",
     lambda db: db.sort("flag", of_sat(2)(db)),
     ["sort", "--by", "flag", "--sat", "2"]),
    ("delete programs", lambda db: db.delete([3, 7, 11]),
     ["delete", "--prog", "3", "7", "11"]),
    ("delete a program record", lambda db: db.delete(db.programs[0]),
     ["delete", "--prog", "0"]),
    ("delete satellite", lambda db: db.delete_satellite(1),
     ["delete", "--sat", "1"]),
    ("delete satellite record",
     lambda db: db.delete_satellite(db.satellites[0]),
     ["delete", "--sat", "0"]),
    ("delete transponder", lambda db: db.delete_transponder(3),
     ["delete", "--tp", "3"]),
    ("move to a program", lambda db: db.move([5, 9], to=2),
     ["move", "--prog", "5", "9", "--to", "2"]),
    ("move to the front", lambda db: db.move([11], to_index=0),
     ["move", "--prog", "11", "--to-index", "0"]),
    ("move to the end", lambda db: db.move([0, 1], to_index=11),
     ["move", "--prog", "0", "1", "--to-index", "11"]),
    ("rename", lambda db: db.rename(1, "Bergblick HD"),
     ["rename", "--prog", "1", "Bergblick HD"]),
    ("rename, shorter, UTF-8", lambda db: db.rename(10, "Café"),
     ["rename", "--prog", "10", "Café"]),
    ("rename by record, bytes",
     lambda db: db.rename(db.programs[4], b"Kaleido \\ \"63\""),
     ["rename", "--prog", "4", "Kaleido \\\\ \\\"63\\\""]),
]


@pytest.mark.parametrize("source", ["sample", "scrambled"])
@pytest.mark.parametrize("name, edit, command", EDITS,
                         ids=[e[0] for e in EDITS])
def test_python_and_the_tool_write_the_same_bytes(
        request, tmp_path, source, name, edit, command):
    path = request.getfixturevalue(source)
    with chanbase.open(path) as db:
        edit(db)
        db.save(tmp_path / "python.db")
    verb, *options = command
    run_tool(verb, path, *options, "-o", tmp_path / "tool.db")
    python = (tmp_path / "python.db").read_bytes()
    tool = (tmp_path / "tool.db").read_bytes()
    assert python == tool
    assert python != path.read_bytes() or name == "sort by id"


def c_api(name, *args):
    """Calls the tool's C API as the editor's module calls it, on the
    database the library holds."""
    rc, text = _tool.call(name, *args)
    assert rc == _tool.TOOL_OK, text


def c_move(list_code, ids, place, at=0):
    return lambda: c_api("ChanbaseToolMove", list_code, _ids(ids), len(ids),
                         place, at)


def _ids(ids):
    return (ctypes.c_int32 * max(1, len(ids)))(*ids)


# Edits the tool, Python and the C API all make: (name, Python edit, the
# tool's command after FILE, the C API's calls). On the sample, TV is
# programs 0 to 7, Radio 8 to 11.
THREE_WAYS = [
    ("to number 1 of its list", lambda db: db.move([5], to_number=1),
     ["move", "--prog", "5", "--to-number", "1"],
     c_move(_tool.LIST_OWN, [5], _tool.PLACE_NUMBER, 1)),
    ("two to number 3 of TV", lambda db: db.move([6, 0], to_number=3,
                                                 list="tv"),
     ["move", "--prog", "6", "0", "--to-number", "3", "--list", "tv"],
     c_move(_tool.LIST_TV, [0, 6], _tool.PLACE_NUMBER, 3)),
    ("past the last number", lambda db: db.move([1], to_number=99),
     ["move", "--prog", "1", "--to-number", "99"],
     c_move(_tool.LIST_OWN, [1], _tool.PLACE_NUMBER, 99)),
    ("to the bottom of Radio", lambda db: db.move([8], to_number="bottom"),
     ["move", "--prog", "8", "--to-number", "bottom"],
     c_move(_tool.LIST_OWN, [8], _tool.PLACE_BOTTOM)),
    ("to the top of Radio",
     lambda db: db.move([11, 9], to_number="top", list="radio"),
     ["move", "--prog", "11", "9", "--to-number", "top", "--list", "radio"],
     c_move(_tool.LIST_RADIO, [9, 11], _tool.PLACE_TOP)),
    ("rename", lambda db: db.rename(3, "Sternstunde HD"),
     ["rename", "--prog", "3", "Sternstunde HD"],
     lambda: c_api("ChanbaseToolSetName", 3, b"Sternstunde HD", 14)),
]


@pytest.mark.parametrize("source", ["sample", "scrambled"])
@pytest.mark.parametrize("name, edit, command, c_edit", THREE_WAYS,
                         ids=[e[0] for e in THREE_WAYS])
def test_the_tool_python_and_the_c_api_write_the_same_bytes(
        request, tmp_path, source, name, edit, command, c_edit):
    path = request.getfixturevalue(source)
    with chanbase.open(path) as db:
        edit(db)
        db.save(tmp_path / "python.db")
    with chanbase.open(path) as db:
        c_edit()
        db.save(tmp_path / "c.db")
    verb, *options = command
    run_tool(verb, path, *options, "-o", tmp_path / "tool.db")
    tool = (tmp_path / "tool.db").read_bytes()
    assert (tmp_path / "python.db").read_bytes() == tool
    assert (tmp_path / "c.db").read_bytes() == tool
    assert tool != path.read_bytes()


def test_the_lists_are_as_the_save_numbers_them(sample, tmp_path):
    with chanbase.open(sample) as db:
        assert db.move([10], to_number=2) == \
            "moved 1 program to number 2 of the Radio list"
        lists = db.lists()
        db.save(tmp_path / "saved.db")
    saved = chanbase.read(tmp_path / "saved.db").programs
    assert [p.name for p in lists["tv"] + lists["radio"]] == \
        [p.name for p in saved]
    assert lists["radio"][1].name == b"Caf\xe9 Musik"
    assert lists["other"] == ()


def test_a_session_goes_on_after_a_save(sample, tmp_path):
    """A save renumbers the records in memory by their order there, while
    the file holds the TV programs first: after a save, name records by
    what db.programs shows, not by the IDs of the file written."""
    with chanbase.open(sample) as db:
        db.sort("name")
        db.save(tmp_path / "one.db")
        assert [p.node_id for p in db.programs] == list(range(12))
        kaleidoskop = next(p for p in db.programs if p.name == b"Kaleidoskop")
        db.rename(kaleidoskop, "X")
        db.delete_transponder(4)
        db.save(tmp_path / "two.db")
    in_file = next(p for p in chanbase.read(tmp_path / "one.db").programs
                   if p.name == b"Kaleidoskop")
    assert (kaleidoskop.node_id, in_file.node_id) == (4, 2)
    run_tool("sort", sample, "--by", "name", "-o", tmp_path / "t1.db")
    run_tool("rename", tmp_path / "t1.db", "--prog", in_file.node_id, "X",
             "-o", tmp_path / "t2.db")
    run_tool("delete", tmp_path / "t2.db", "--tp", "4",
             "-o", tmp_path / "t3.db")
    assert (tmp_path / "one.db").read_bytes() == \
        (tmp_path / "t1.db").read_bytes()
    assert (tmp_path / "two.db").read_bytes() == \
        (tmp_path / "t3.db").read_bytes()


REFUSED = [
    (lambda db: db.delete([99]), chanbase.Error, "no program has ID 99"),
    (lambda db: db.delete([0, 99]), chanbase.Error, "no program has ID 99"),
    (lambda db: db.delete_satellite(7), chanbase.Error,
     "no satellite has ID 7"),
    (lambda db: db.delete_satellite(257), chanbase.Error,
     "no satellite has ID 257"),
    (lambda db: db.delete_transponder(5), chanbase.Error,
     "no transponder has ID 5"),
    (lambda db: db.move([1], to=99), chanbase.Error, "no program has ID 99"),
    (lambda db: db.move([1], to_index=12), chanbase.Error,
     "index 12 is behind the last program, index 11"),
    # One node ID alone, as a script of moves gives it, checked the same.
    (lambda db: db.move(99, to_index=0), chanbase.Error,
     "no program has ID 99"),
    (lambda db: db.move(True, to_index=0), TypeError, "not bool"),
    (lambda db: db.move(1, to_index=True), TypeError, "to_index is an int"),
    (lambda db: db.move(1, to_index=1.0), TypeError, "to_index is an int"),
    (lambda db: db.move(1, to_index=12), chanbase.Error,
     "index 12 is behind the last program, index 11"),
    (lambda db: db.move([1], to_index=-1), ValueError, "negative"),
    (lambda db: db.move([1]), TypeError, "exactly one"),
    (lambda db: db.move([1], to=2, to_index=0), TypeError, "exactly one"),
    (lambda db: db.move([1], to_number=0), chanbase.Error,
     "the numbers of a list start at 1"),
    (lambda db: db.move([1, 9], to_number=1), chanbase.Error,
     "not all in the TV list or all in the Radio list"),
    (lambda db: db.move([1], to_number=1, list="radio"), chanbase.Error,
     "program 1 is not in the Radio list"),
    (lambda db: db.move([1], to_number="end"), ValueError, "top or bottom"),
    (lambda db: db.move([1], to_index=0, list="tv"), TypeError,
     "list= goes with to_number="),
    (lambda db: db.rename(1, ""), ValueError, "empty"),
    (lambda db: db.rename(1, "x" * 64), ValueError, "64 bytes long"),
    (lambda db: db.rename(1, "a\nb"), ValueError, "control character"),
    # A NUL the C face would cut the text at is refused as \x00 is.
    (lambda db: db.rename(1, "ab\x00cd"), ValueError, "zero byte"),
    (lambda db: db.rename(1, "ab\\x00cd"), ValueError, "zero byte"),
    # An ID no int32 holds names no program, not the one it wraps to.
    (lambda db: db.copy_from(db.snapshot(), [2**40]), ValueError,
     "outside the range of node IDs"),
    (lambda db: db.copy_from(db.snapshot(), [-2**31 - 1]), ValueError,
     "outside the range of node IDs"),
    (lambda db: db.rename(1, 7), TypeError, "str or bytes"),
    (lambda db: db.rename("1", "x"), TypeError, "node ID"),
    (lambda db: db.sort("size"), ValueError, "id, name, tp, sat, flag"),
    (lambda db: db.sort("name", []), chanbase.Error, "no programs to sort"),
    (lambda db: db.delete([db.satellites[0]]), TypeError, "Satellite"),
    (lambda db: db.add(b"\0" * 172), TypeError, "bytes"),
]


@pytest.mark.parametrize("edit, error, words", REFUSED)
def test_refused_edits_change_nothing(sample, tmp_path, edit, error, words):
    with chanbase.open(sample) as db:
        before = (db.satellites, db.transponders, db.programs)
        with pytest.raises(error, match=words.replace("(", r"\(")) as e:
            edit(db)
        if error is chanbase.Error:
            assert e.value.code is None
        assert (db.satellites, db.transponders, db.programs) == before
        db.save(tmp_path / "after.db")
        db.sort("id")
        db.save(tmp_path / "sorted.db")
    run_tool("sort", sample, "--by", "id", "-o", tmp_path / "tool.db")
    # The selection a refused edit might leave would show in the sort.
    assert (tmp_path / "sorted.db").read_bytes() == \
        (tmp_path / "tool.db").read_bytes()


def test_records_read_before_a_change_are_refused(sample, tmp_path):
    with chanbase.open(sample) as db:
        first, last = db.programs[0], db.programs[-1]
        db.rename(first, "New")
        with pytest.raises(chanbase.Error, match="no longer the record"):
            db.delete(first)
        db.sort("name")
        db.save(tmp_path / "saved.db")
        # The save renumbered: ID 11 now names another program.
        assert db.programs[11].name != last.name
        with pytest.raises(chanbase.Error, match="no longer the record"):
            db.move(last, to_index=0)
        db.move(db.programs[-1], to_index=0)


@pytest.mark.parametrize("number", [4, 3990, 3999, 5000])
def test_python_names_the_programs_the_tool_can_name(
        sample, tmp_path, number):
    """A program number that another program has, that a free slot's ID
    may have, or that lies above the capacity: the load gives every program
    an ID of its own, and Python renames each program as the tool does, to
    the same bytes."""
    image = bytearray(sample.read_bytes())
    offset, _, slots, _, size = REGIONS["prog"]
    slot = used_slots(image, "prog")[5]
    struct.pack_into("<H", image, HEADER + offset + slots + slot * size + 64,
                     number)
    image[0:2] = struct.pack(
        "<H", (0x55 + sum(image[HEADER:HEADER + 781728])) % 65536)
    repeated = tmp_path / "repeated.db"
    repeated.write_bytes(image)
    with chanbase.open(repeated) as db:
        ids = [p.node_id for p in db.programs]
    assert len(set(ids)) == len(ids) == 12
    for node_id in ids:
        run_tool("rename", repeated, "--prog", node_id, "x",
                 "-o", tmp_path / "tool.db", "--force")
        with chanbase.open(repeated) as db:
            db.rename(node_id, "x")
            db.save(tmp_path / "python.db")
        assert (tmp_path / "python.db").read_bytes() == \
            (tmp_path / "tool.db").read_bytes()


def test_add_records_of_each_kind(sample, tmp_path):
    with chanbase.open(sample) as db:
        sat = db.add(chanbase.Satellite(bytes(84)))
        tp = db.add(chanbase.Transponder(bytes(range(36))).replace(
            sat_id=sat.node_id))
        blank = chanbase.Program(bytes(164)).replace(
            name="Neu", sat_id=sat.node_id, tp_id=tp.node_id, service_type=1)
        prog = db.add(blank)
        copy = db.add(db.programs[0].replace(name="Nordlicht Copy",
                                             service_type=2))
        assert all(r.used for r in (sat, tp, prog, copy))
        assert db.satellites[-1] == sat and db.transponders[-1] == tp
        assert db.programs[-2:] == (prog, copy)
        assert prog.raw[:164] == blank.raw[:164]
        assert len({p.node_id for p in db.programs}) == 14
        db.save(tmp_path / "added.db")
    saved = chanbase.read(tmp_path / "added.db")
    assert (len(saved.satellites), len(saved.transponders),
            len(saved.programs)) == (4, 6, 14)
    by_name = {p.name: p for p in saved.programs}
    assert by_name[b"Neu"].sat_id == 3 and by_name[b"Neu"].tp_id == 5
    assert saved.transponders[5].raw[:23] == bytes(range(23))
    assert by_name[b"Nordlicht Copy"].raw[82:164] == \
        saved.programs[0].raw[82:164]
    assert "Neu" in run_tool("list", tmp_path / "added.db", "progs").stdout


def test_records_are_built_and_changed_by_field():
    blank = chanbase.Program(bytes(172))
    p = blank.replace(name=b"abc", number=513, sat_id=2, tp_id=700,
                      service_type=1, flags=0x40, node_id=-3)
    assert (p.name, p.number, p.sat_id, p.tp_id, p.service_type, p.flags,
            p.node_id) == (b"abc", 513, 2, 700, 1, 0x40, -3)
    assert p.raw[64:66] == b"\x01\x02" and p.raw[72:74] == b"\xbc\x02"
    assert p.raw[168:172] == b"\xfd\xff\xff\xff"
    # A shorter name keeps the bytes behind its NUL.
    longer = blank.replace(name=b"abcdef").replace(name=b"xy")
    assert longer.raw[:7] == b"xy\0def\0" and longer.name == b"xy"
    assert chanbase.Program(b"N" * 64 + bytes(108)).name == b"N" * 64
    assert p != blank and p == chanbase.Program(p.raw)
    assert len({p, chanbase.Program(p.raw)}) == 1
    for bad, error in [({"number": 65536}, ValueError),
                       ({"sat_id": -1}, ValueError),
                       ({"colour": 1}, TypeError)]:
        with pytest.raises(error):
            blank.replace(**bad)
    with pytest.raises(ValueError, match="172 bytes, or 164"):
        chanbase.Program(bytes(100))
    assert chanbase.Transponder(bytes(44)).replace(sat_id=9).raw[23] == 9
    assert chanbase.Satellite(bytes(88)).replace(node_id=255).node_id == 255


def test_add_to_a_full_list_raises_and_changes_nothing(sample):
    with chanbase.open(sample) as db:
        blank = chanbase.Satellite(bytes(84))
        while len(db.satellites) < 200:
            db.add(blank)
        before = db.satellites
        with pytest.raises(chanbase.Error, match="list is full") as e:
            db.add(blank)
        assert e.value.code == chanbase.RESULT_FAILED
        assert db.satellites == before


# Find and replace in names on the sample: (name, find, replace, options of
# the tool, keyword arguments of Python, flags of the C API, encoding).
REPLACES = [
    ("suffix to prefix", r"^(.*) (HD|TV)$", "$2 $1", ["--regex"],
     {"regex": True}, 1, chanbase.Encoding.BYTES),
    ("case ignored", "radio", "FM", ["--ignore-case"],
     {"ignore_case": True}, 2, chanbase.Encoding.BYTES),
    ("an accent written by the encoding", "Nord", "Süd", [], {}, 0,
     chanbase.Encoding.LATIN1),
    ("too long, the others renamed", "^(.*)$", "$1$1$1$1$1$1",
     ["--regex", "--skip-refused"], {"regex": True, "skip_refused": True},
     5, chanbase.Encoding.BYTES),
]
ENCODING_NAMES = {chanbase.Encoding.BYTES: "bytes",
                  chanbase.Encoding.LATIN1: "latin-1"}


@pytest.mark.parametrize("name, find, to, options, kwargs, flags, encoding",
                         REPLACES, ids=[r[0] for r in REPLACES])
def test_replace_in_names_writes_the_same_bytes_three_ways(
        sample, tmp_path, name, find, to, options, kwargs, flags, encoding):
    chanbase.set_encoding(encoding)
    try:
        with chanbase.open(sample) as db:
            db.replace_names(find, to, **kwargs)
            db.save(tmp_path / "python.db")
        with chanbase.open(sample) as db:
            c_api("ChanbaseToolReplace", find.encode(), to.encode(), flags,
                  int(encoding), None, -1)
            db.save(tmp_path / "c.db")
    finally:
        chanbase.set_encoding(chanbase.Encoding.BYTES)
    run_tool("rename", sample, "--replace", find, to, *options, "--encoding",
             ENCODING_NAMES[encoding], "-o", tmp_path / "tool.db")
    tool = (tmp_path / "tool.db").read_bytes()
    assert (tmp_path / "python.db").read_bytes() == tool
    assert (tmp_path / "c.db").read_bytes() == tool
    assert tool != sample.read_bytes()


def test_a_refused_replace_writes_nothing_and_says_why(sample, tmp_path):
    chanbase.set_encoding(chanbase.Encoding.LATIN1)
    try:
        with chanbase.open(sample) as db:
            plan = db.plan_replace("Musik", "Muzyka ł", programs=[10, 11])
            assert plan["changes"] == []
            (refused,) = plan["refused"]
            assert refused["id"] == 10 and refused["old"] == "Café Musik"
            assert "latin-1 cannot write" in refused["reason"]
            before = db.programs
            with pytest.raises(chanbase.Error, match="latin-1 cannot write"):
                db.replace_names("Musik", "Muzyka ł")
            assert db.programs == before
    finally:
        chanbase.set_encoding(chanbase.Encoding.BYTES)
    done = run_tool("rename", sample, "--replace", "Musik", "Muzyka ł",
                    "--encoding", "latin-1", "-o", tmp_path / "tool.db",
                    check=False)
    assert done.returncode == 1
    assert "latin-1 cannot write" in done.stderr
    assert not (tmp_path / "tool.db").exists()


def test_the_weighed_encoding_reads_the_sample_as_latin_1(sample):
    with chanbase.open(sample) as db:
        assert db.weighed_encoding() == chanbase.Encoding.LATIN1
        db.rename(10, b"Cafe Musik")
        assert db.weighed_encoding() == chanbase.Encoding.AUTO
