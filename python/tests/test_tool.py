"""The tool's workflows through its library against the tool itself, the
records the binding keeps across edits against a fresh read, the batch
forms, and threads."""

import os
import random
import struct
import subprocess
import sys
import textwrap
import threading

import pytest

import chanbase
from chanbase import _database, _tool
from conftest import HEADER, REGIONS, run_tool, used_slots


def fresh(db):
    """Every record read again from the library, bypassing what the
    binding keeps."""
    lib = _tool.lib()
    return tuple(tuple(_database._records(lib, cls, cap))
                 for cls, cap in _database._KINDS)


def held(db):
    return (db.satellites, db.transponders, db.programs)


def random_edit(db, rng):
    progs = db.programs
    pick = lambda k: rng.sample(progs, min(k, len(progs)))  # noqa: E731
    kind = rng.randrange(8)
    if kind == 0:
        db.rename(rng.choice(progs), f"P{rng.randrange(1000)}")
    elif kind == 1:
        db.move(pick(rng.randrange(1, 4)), to_index=rng.randrange(len(progs)))
    elif kind == 2:
        db.move(pick(2), to=rng.choice(progs))
    elif kind == 3:
        db.sort(rng.choice(list(chanbase.SortKey)), pick(5))
    elif kind == 4 and len(progs) > 4:
        db.delete(pick(2))
    elif kind == 5:
        db.add(rng.choice(progs).replace(name="Added"))
    elif kind == 6:
        db.rename_many([(p, f"M{i}") for i, p in enumerate(pick(3))])
    elif kind == 7 and len(db.transponders) > 2:
        db.delete_transponder(rng.choice(db.transponders))


@pytest.mark.parametrize("seed", range(4))
def test_the_records_kept_across_edits_are_the_librarys(scrambled, tmp_path,
                                                        seed):
    rng = random.Random(seed)
    with chanbase.open(scrambled) as db:
        for step in range(40):
            random_edit(db, rng)
            assert held(db) == fresh(db), f"after step {step}"
        db.save(tmp_path / "saved.db")
        assert held(db) == fresh(db)


@pytest.mark.parametrize("seed", range(2))
def test_edits_by_node_id_between_reads_leave_the_librarys_records(
        scrambled, seed):
    # Nothing reads the records between the edits of a run: the moves leave
    # the order to be read when something needs it, which the edits after
    # them do on their own.
    rng = random.Random(seed)
    with chanbase.open(scrambled) as db:
        for step in range(30):
            ids = [p.node_id for p in db.programs]
            for _ in range(rng.randrange(1, 6)):
                kind = rng.randrange(5)
                if kind < 2:
                    db.move(rng.sample(ids, kind + 1),
                            to_index=rng.randrange(len(ids)))
                elif kind == 2:
                    db.move(rng.choice(ids), to=rng.choice(ids))
                elif kind == 3:
                    db.rename(rng.choice(ids), f"R{step}")
                elif len(ids) > 4:
                    gone = rng.choice(ids)
                    db.delete([gone])
                    ids.remove(gone)
            assert held(db) == fresh(db), f"after step {step}"


def test_a_rename_reads_nothing_again_and_a_move_no_bytes(sample):
    with chanbase.open(sample) as db:
        before = db.programs
        db.rename(before[3], "Neu")
        after = db.programs
        assert [a is b for a, b in zip(before, after)] == \
            [i != 3 for i in range(12)]
        db.move([after[0]], to_index=11)
        moved = db.programs
        assert set(map(id, moved)) == set(map(id, after))


def test_rename_many_checks_every_name_before_the_first(sample, tmp_path):
    with chanbase.open(sample) as db:
        before = db.programs
        with pytest.raises(ValueError, match="64 bytes long"):
            db.rename_many([(0, "fine"), (1, "x" * 64)])
        assert db.programs == before == fresh(db)[2]
        db.rename_many([(0, "A0"), (db.programs[5], b"B5"), (0, "C0")])
        db.save(tmp_path / "python.db")
    run_tool("edit", sample, "--script", "-", "-o", tmp_path / "tool.db",
             check=False)
    run_tool("rename", sample, "--prog", "0", "C0", "-o", tmp_path / "t1.db")
    run_tool("rename", tmp_path / "t1.db", "--prog", "5", "B5",
             "-o", tmp_path / "tool.db")
    assert (tmp_path / "python.db").read_bytes() == \
        (tmp_path / "tool.db").read_bytes()


def table_of(path, tmp_path):
    """The tool's CSV export of path with two rows swapped and a name
    changed: a table for apply."""
    rows = run_tool("export", path, "--format", "csv").stdout.splitlines()
    progs = [i for i, r in enumerate(rows) if r.startswith("prog,")]
    a, b = progs[0], progs[3]
    rows[a], rows[b] = rows[b], rows[a]
    table = tmp_path / "table.csv"
    table.write_text("\n".join(rows) + "\n")
    return table


# (name, the edit through Python, the tool's command after FILE)
WORKFLOWS = [
    ("copy", lambda db, other, t: db.copy_from(other, [other.programs[2], 7]),
     lambda other, t: ["copy", "--from", other, "--prog", "2", "7"]),
    ("reorder --like", lambda db, other, t: db.reorder_like(other),
     lambda other, t: ["reorder", "--like", other]),
    ("apply", lambda db, other, t: db.apply_table(t),
     lambda other, t: ["apply", t]),
    ("apply --keep-missing",
     lambda db, other, t: db.apply_table(t, keep_missing=True),
     lambda other, t: ["apply", t, "--keep-missing"]),
]


@pytest.mark.parametrize("name, edit, command", WORKFLOWS,
                         ids=[w[0] for w in WORKFLOWS])
def test_workflows_write_what_the_tool_writes(sample, scrambled, tmp_path,
                                              name, edit, command):
    other_path = tmp_path / "other.db"
    run_tool("sort", scrambled, "--by", "name", "-o", other_path)
    other = chanbase.read(other_path)
    table = table_of(sample, tmp_path)
    with chanbase.open(sample) as db:
        line = edit(db, other, table)
        assert held(db) == fresh(db)
        db.save(tmp_path / "python.db")
    verb, *options = command(other_path, table)
    done = run_tool(verb, sample, *options, "-o", tmp_path / "tool.db")
    assert (tmp_path / "python.db").read_bytes() == \
        (tmp_path / "tool.db").read_bytes()
    # The tool's own line, but for the names it gives the files.
    assert line.split(" ")[0] == done.stdout.split(" ")[0]


def test_reports_are_the_tools(sample, tmp_path):
    # Programs 1 and 2 share a transponder: one name makes them a group.
    run_tool("rename", sample, "--prog", "2", "Alpenblick HD",
             "-o", tmp_path / "dup.db")
    run_tool("move", tmp_path / "dup.db", "--prog", "2", "--to-index", "0",
             "-o", tmp_path / "b.db")
    before = chanbase.read(sample)
    with chanbase.open(tmp_path / "b.db") as db:
        diff = db.diff(before)
        lists = db.diff(before, lists=True)
        assert db.diff(db.snapshot()) == []
        dupes = db.duplicates()
        csv, json_ = db.export("csv"), db.export("json")
        check = db.check()
        with pytest.raises(ValueError, match="json or csv"):
            db.export("xml")
        with pytest.raises(TypeError, match="Snapshot"):
            db.diff(tmp_path / "b.db")
    tool_diff = run_tool("diff", sample, tmp_path / "b.db", check=False)
    assert diff == tool_diff.stdout.splitlines() and diff
    tool_lists = run_tool("diff", "--lists", sample, tmp_path / "b.db",
                          check=False)
    assert lists == tool_lists.stdout.splitlines()
    # The two of one name are told apart by their places, as diff does.
    assert lists == ['Renamed "Meridian 24" to "Alpenblick HD" (TV 3)',
                     'Nordlicht TV: TV 1 \u2192 TV 2']
    shown = run_tool("dupes", tmp_path / "b.db", check=False).stdout
    assert [[p.node_id for p in g] for g in dupes] == [[0, 2]]
    assert "program 0 (index 0), program 2 (index 2)" in shown
    assert csv == run_tool("export", tmp_path / "b.db", "--format",
                           "csv").stdout
    assert json_ == run_tool("export", tmp_path / "b.db", "--format",
                             "json").stdout
    assert check == []


def test_a_refused_workflow_raises_and_changes_nothing(sample, tmp_path):
    other = chanbase.read(sample)
    (tmp_path / "empty.csv").write_text("")
    with chanbase.open(sample) as db:
        before = held(db)
        for edit, words in [
                (lambda: db.copy_from(other, [0, 99]), "no program has ID 99"),
                (lambda: db.apply_table(tmp_path / "none.csv"), "cannot read"),
                (lambda: db.apply_table(tmp_path / "empty.csv"), "empty"),
        ]:
            with pytest.raises(chanbase.Error, match=words):
                edit()
            assert held(db) == before == fresh(db)


def test_a_refusal_that_names_its_edit_says_so_once(sample):
    other = chanbase.read(sample)
    with chanbase.open(sample) as db:
        for sat in db.satellites:
            db.delete_satellite(sat)
        while len(db.satellites) < 200:  # the list is full
            db.add(chanbase.Satellite(b"\xee" * 84))
        with pytest.raises(chanbase.Error, match="^cannot copy: ") as e:
            db.copy_from(other, [other.programs[0]])
        assert str(e.value).count("cannot copy") == 1, str(e.value)


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="no FIFOs")
def test_a_table_from_a_pipe_keeps_no_other_thread_out(sample, tmp_path):
    table = tmp_path / "t.fifo"
    os.mkfifo(table)
    with chanbase.open(sample) as db:
        export = db.export("csv")
        result = {}
        applying = threading.Thread(
            target=lambda: result.update(line=db.apply_table(table)))
        applying.start()
        # The apply waits for the pipe's writer; the library is free.
        for _ in range(20):
            assert len(db.programs) == 12
        assert applying.is_alive()
        with open(table, "w", encoding="latin-1") as pipe:
            pipe.write(export)
        applying.join(30)
        assert result["line"].startswith("Applied "), result


def test_the_file_moved_away_is_said_and_the_records_stay(sample, tmp_path):
    with chanbase.open(sample) as db:
        os.rename(sample, tmp_path / "moved.db")
        for facts in (db.check, db.export):
            with pytest.raises(chanbase.Error, match="cannot read"):
                facts()
        # What needs no file goes on.
        assert db.export("csv").startswith("record,")
        assert len(db.programs) == 12


def test_failure_words_and_names_are_the_tools(sample, tmp_path):
    with pytest.raises(chanbase.Error) as e:
        chanbase.open(tmp_path / "missing.db")
    tool = run_tool("info", tmp_path / "missing.db", check=False).stderr
    words = str(e.value).split(": ", 1)[1]
    assert words.split(" (")[0] in tool or "cannot be opened" in words
    with chanbase.open(sample) as db:
        for bad in ["", "x" * 64, "a\x1bb"]:
            with pytest.raises(ValueError) as py:
                db.rename(0, bad)
            done = run_tool("rename", sample, "--prog", "0", bad, "-o",
                            tmp_path / "x.db", check=False)
            assert done.returncode != 0
            assert str(py.value) in done.stderr


def run_python(code, *args):
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code),
                           *map(str, args)], capture_output=True, text=True,
                          env=dict(os.environ, PYTHONPATH=os.path.join(
                              os.path.dirname(__file__), "..")))
    return done


def test_eight_threads_editing_one_database(sample, tmp_path):
    # In a child: a fault in the library would take the interpreter down.
    done = run_python("""
        import random, sys, threading, chanbase
        db = chanbase.open(sys.argv[1])
        start = threading.Barrier(8)
        def work(seed):
            rng = random.Random(seed)
            start.wait()
            for i in range(150):
                p = rng.choice(db.programs)
                [lambda: db.rename(p.node_id, f"T{seed}-{i}"),
                 lambda: db.move([p.node_id], to_index=rng.randrange(12)),
                 lambda: db.sort("name"),
                 lambda: db.save(sys.argv[2]),
                 lambda: db.export("csv")][i % 5]()
        threads = [threading.Thread(target=work, args=(s,)) for s in range(8)]
        for t in threads: t.start()
        for t in threads: t.join()
        print(len(db.programs), len(chanbase.read.__doc__) > 0)
        """, sample, tmp_path / "out.db")
    assert (done.returncode, done.stdout, done.stderr) == (0, "12 True\n", "")


def test_two_threads_opening_at_once(sample, tmp_path):
    other = tmp_path / "other.db"
    run_tool("delete", sample, "--prog", "0", "-o", other)
    done = run_python("""
        import sys, threading, chanbase
        paths = sys.argv[1:3]
        for round in range(30):
            start = threading.Barrier(2)
            opened, refused = [], []
            def open_one(path):
                start.wait()
                try:
                    opened.append((path, chanbase.open(path)))
                except chanbase.Error:
                    refused.append(path)
            threads = [threading.Thread(target=open_one, args=(p,))
                       for p in paths]
            for t in threads: t.start()
            for t in threads: t.join()
            assert len(opened) == 1 and len(refused) == 1, (opened, refused)
            path, db = opened[0]
            assert len(db.programs) == (12 if path == paths[0] else 11), path
            db.close()
        print("ok")
        """, sample, other)
    assert (done.returncode, done.stdout, done.stderr) == (0, "ok\n", "")


ENCODINGS = {chanbase.Encoding.BYTES: "bytes", chanbase.Encoding.AUTO: "auto",
             chanbase.Encoding.UTF8: "utf-8",
             chanbase.Encoding.LATIN1: "latin-1"}


@pytest.mark.parametrize("encoding", list(ENCODINGS), ids=ENCODINGS.values())
def test_names_shown_and_typed_by_an_encoding_as_the_tool_does(
        sample, tmp_path, encoding):
    chanbase.set_encoding(encoding)
    try:
        with chanbase.open(sample) as db:
            shown = [p.text for p in db.programs]
            db.rename_many([(10, "Ça\\x21 é"), (2, 'Q"\\\\')])
            db.save(tmp_path / "python.db")
    finally:
        chanbase.set_encoding(chanbase.Encoding.BYTES)
    listed = run_tool("list", sample, "progs", "--encoding",
                      ENCODINGS[encoding]).stdout.splitlines()[1:]
    assert [line.split(None, 7)[7] for line in listed] == shown
    run_tool("rename", sample, "--prog", "10", "Ça\\x21 é", "--encoding",
             ENCODINGS[encoding], "-o", tmp_path / "t1.db")
    run_tool("rename", tmp_path / "t1.db", "--prog", "2", 'Q"\\\\',
             "--encoding", ENCODINGS[encoding], "-o", tmp_path / "tool.db")
    assert (tmp_path / "python.db").read_bytes() == \
        (tmp_path / "tool.db").read_bytes()


def test_what_a_save_does_is_told_before_it(sample, tmp_path):
    with chanbase.open(sample) as db:
        assert db.save_effects() == []
        data = db.add(db.programs[0].replace(service_type=3, name="Data"))
        lost = db.add(db.programs[0].replace(tp_id=4000, name="Lost"))
        effects = db.save_effects()
        db.save(tmp_path / "saved.db")
    assert [e.split(" ", 2)[1] for e in effects] == \
        [str(data.node_id), str(lost.node_id)]
    assert "left out" in effects[0] and "transponder is not in the file" in effects[1]
    names = {p.name for p in chanbase.read(tmp_path / "saved.db").programs}
    assert not names & {b"Data", b"Lost"}


def test_check_finds_what_the_tool_finds(sample, tmp_path):
    image = bytearray(sample.read_bytes())
    offset, _, slots, _, size = REGIONS["prog"]
    first, second = used_slots(image, "prog")[:2]
    # Two programs with one number, and one on a transponder of no one.
    struct.pack_into("<H", image, HEADER + offset + slots + second * size + 64,
                     0)
    struct.pack_into("<H", image, HEADER + offset + slots + first * size + 72,
                     2999)
    image[0:2] = struct.pack(
        "<H", (0x55 + sum(image[HEADER:HEADER + 781728])) % 65536)
    odd = tmp_path / "odd.db"
    odd.write_bytes(image)
    with chanbase.open(odd) as db:
        found = db.check()
    tool = run_tool("check", odd, check=False)
    assert tool.returncode == 1
    assert found == tool.stdout.splitlines()[:-1] and len(found) >= 2
