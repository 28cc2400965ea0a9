"""Opening, reading and the one-database rule, checked against the tool."""

import gc
import json

import pytest

import chanbase
from conftest import run_tool


def export(path):
    return json.loads(run_tool("export", path, "--format", "json").stdout)


def test_records_match_the_tools_export(scrambled):
    """Every field by name and the file bytes of every record, in visible
    order, as the tool reads them; on a file with random opaque bytes."""
    expected = export(scrambled)
    with chanbase.open(scrambled) as db:
        sats, tps, progs = db.satellites, db.transponders, db.programs
    assert [s.node_id for s in sats] == [e["id"] for e in expected["satellites"]]
    assert [s.raw[:84].hex() for s in sats] == [
        e["bytes"] for e in expected["satellites"]]
    assert [(t.node_id, t.sat_id, t.raw[:36].hex()) for t in tps] == [
        (e["id"], e["sat"], e["bytes"]) for e in expected["transponders"]]
    assert len(progs) == 12
    for p, e in zip(progs, expected["programs"]):
        assert (p.node_id, p.name_text, p.number, p.sat_id, p.tp_id,
                p.service_type, p.flags, p.raw[:164].hex()) == (
            e["id"], e["name"], e["number"], e["sat"], e["tp"],
            e["service_type"], e["flags"], e["bytes"])
        assert p.used and len(p.raw) == 172
        assert p.name == p.raw[:p.raw.index(b"\0")]


def test_names_are_shown_as_the_tool_shows_them(sample, tmp_path):
    out = tmp_path / "odd.db"
    run_tool("rename", sample, "--prog", "2", 'Say \\"hi\\" \\\\ now', "-o", out)
    with chanbase.open(out) as db:
        texts = {p.node_id: (p.name, p.name_text) for p in db.programs}
    assert texts[2] == (b'Say "hi" \\ now', 'Say \\"hi\\" \\\\ now')
    assert texts[10] == (b"Caf\xe9 Musik", "Caf\\xe9 Musik")


@pytest.mark.parametrize("damage, code, words", [
    ("missing", chanbase.RESULT_OPEN_FAILED, "cannot be opened"),
    ("checksum", chanbase.RESULT_BAD_CHECKSUM, "checksum mismatch"),
    ("short", chanbase.RESULT_READ_FAILED, "not read whole"),
])
def test_a_refused_file_raises_error_with_code_and_words(
        sample, tmp_path, damage, code, words):
    path = tmp_path / "bad.db"
    data = bytearray(sample.read_bytes())
    if damage == "checksum":
        data[1000] ^= 0xFF
        path.write_bytes(data)
    elif damage == "short":
        path.write_bytes(data[:781000])
    with pytest.raises(chanbase.Error) as e:
        chanbase.open(path)
    assert e.value.code == code
    assert str(path) in str(e.value) and words in str(e.value)
    assert f"library result {code}" in str(e.value)
    with pytest.raises(chanbase.Error):
        chanbase.read(path)
    # Nothing is open after a refusal.
    chanbase.open(sample).close()


def test_one_database_per_process(sample, copy_of):
    other = copy_of(sample, "other.db")
    db = chanbase.open(sample)
    for call in (chanbase.open, chanbase.read):
        with pytest.raises(chanbase.Error) as e:
            call(other)
        assert e.value.code is None
        assert "one database per process" in str(e.value)
        assert str(sample) in str(e.value)
    # The refused calls left the open database as it was.
    assert db.programs[0].name == b"Nordlicht TV"
    db.close()
    assert db.closed
    with pytest.raises(chanbase.Error, match="closed"):
        db.programs
    with pytest.raises(chanbase.Error, match="closed"):
        db.move(0, to_index=1)
    with chanbase.open(other) as second:
        assert len(second.programs) == 12
    assert second.closed
    # A database nobody holds any more frees its place.
    chanbase.open(sample)
    gc.collect()
    chanbase.open(other).close()


def test_read_is_a_snapshot_for_comparing_files(sample, copy_of, tmp_path):
    copy = copy_of(sample, "copy.db")
    first = chanbase.read(sample)
    assert first == chanbase.read(copy)
    assert first.path == str(sample)
    assert len(first.satellites) == 3 and len(first.transponders) == 5
    with pytest.raises(AttributeError):
        first.programs = ()
    with chanbase.open(copy) as db:
        db.rename(0, "Changed")
        db.save(tmp_path / "changed.db")
        # The snapshot holds copies: the edit does not reach it.
        assert first.programs[0].name == b"Nordlicht TV"
    changed = chanbase.read(tmp_path / "changed.db")
    assert changed != first
    assert changed.programs[0].name == b"Changed"
    assert changed.programs[1:] == first.programs[1:]


def test_paths_take_str_bytes_and_pathlike_and_refuse_nul(sample):
    for path in (sample, str(sample), bytes(sample)):
        with chanbase.open(path) as db:
            assert len(db.programs) == 12
    with pytest.raises(ValueError, match="NUL"):
        chanbase.open(str(sample) + "\0.x")
