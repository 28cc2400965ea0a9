"""Where the binding finds the library, what it says when it cannot, the
wheel built offline, a docstring on everything public, and the package's
types as mypy --strict checks them."""

import inspect
import os
import re
import shutil
import subprocess
import sys
import zipfile

import pytest

import chanbase
from chanbase import _library, _tool

PYTHON_DIR = os.path.join(os.path.dirname(__file__), "..")
BUILT = os.environ.get("CHANBASE_LIBRARY", "")
BUILT_TOOL = os.environ.get(_library.TOOL_ENV_VAR, "")
HEADER = os.path.join(PYTHON_DIR, "..", "include", "chanbase", "Chanbase.h")


@pytest.fixture
def built_library():
    if not BUILT:
        pytest.fail("CHANBASE_LIBRARY is not set: run the tests through make "
                    "check, or point it at the built libchanbase.so")
    return os.path.realpath(BUILT)


def loaded_path(lib):
    return os.path.realpath(lib._name)


def test_the_library_named_by_the_environment_comes_first(
        built_library, tmp_path):
    beside = tmp_path / "pkg"
    beside.mkdir()
    shutil.copy(built_library, beside / _library.SONAME)
    lib = _library.load({_library.ENV_VAR: built_library}, str(beside),
                        "libnothing-here.so.9")
    assert loaded_path(lib) == built_library


def test_a_named_library_that_fails_is_not_swapped_for_another(
        built_library, tmp_path):
    beside = tmp_path / "pkg"
    beside.mkdir()
    shutil.copy(built_library, beside / _library.SONAME)
    missing = str(tmp_path / "gone.so")
    with pytest.raises(chanbase.LibraryError) as e:
        _library.load({_library.ENV_VAR: missing}, str(beside), _library.SONAME)
    assert f"{_library.ENV_VAR}={missing}" in str(e.value)
    assert isinstance(e.value, chanbase.Error) and e.value.code is None


def test_then_the_library_beside_the_package(built_library, tmp_path):
    shutil.copy(built_library, tmp_path / _library.SONAME)
    lib = _library.load({}, str(tmp_path), "libnothing-here.so.9")
    assert loaded_path(lib) == str(tmp_path / _library.SONAME)


def test_then_the_system_loader(built_library, tmp_path):
    # Any library the loader finds by name will do to see that it is asked;
    # one without the exports is refused by name.
    with pytest.raises(chanbase.LibraryError,
                       match="libm.so.6 is no chanbase library: it lacks "
                             "the export LoadDBFromFile"):
        _library.load({}, str(tmp_path), "libm.so.6")


def test_a_missing_library_says_where_it_looked(tmp_path):
    with pytest.raises(chanbase.LibraryError) as e:
        _library.load({}, str(tmp_path), "libnothing-here.so.9")
    message = str(e.value)
    for place in (f"{_library.ENV_VAR} (not set)",
                  str(tmp_path / _library.SONAME),
                  str(tmp_path / "libchanbase.so"),
                  "the system's loader for libnothing-here.so.9"):
        assert place in message


def test_a_package_copy_with_its_library_runs_alone(
        built_library, sample, tmp_path):
    """The package copied elsewhere with both libraries beside it: import,
    open and read in a fresh interpreter without the variables."""
    site = tmp_path / "site"
    shutil.copytree(os.path.join(PYTHON_DIR, "chanbase"), site / "chanbase")
    shutil.copy(built_library, site / "chanbase" / _library.SONAME)
    assert BUILT_TOOL, f"{_library.TOOL_ENV_VAR} is not set"
    shutil.copy(BUILT_TOOL, site / "chanbase" / _library.TOOL_SONAME)
    env = {k: v for k, v in os.environ.items()
           if k not in (_library.ENV_VAR, _library.TOOL_ENV_VAR)}
    env["PYTHONPATH"] = str(site)
    code = ("import chanbase, sys\n"
            "with chanbase.open(sys.argv[1]) as db:\n"
            "    print(len(db.programs), db.programs[0].name_text)\n")
    done = subprocess.run([sys.executable, "-c", code, str(sample)], env=env,
                          capture_output=True, text=True, cwd=tmp_path)
    assert (done.returncode, done.stdout, done.stderr) == (
        0, "12 Nordlicht TV\n", "")


def test_the_wheel_builds_offline_with_the_backend_alone(tmp_path):
    source = tmp_path / "src"
    shutil.copytree(PYTHON_DIR, source,
                    ignore=shutil.ignore_patterns("tests", "__pycache__",
                                                  "build", "*.egg-info"))
    code = ("import setuptools.build_meta as backend, sys\n"
            "print(backend.build_wheel(sys.argv[1]))\n")
    env = dict(os.environ, PIP_NO_INDEX="1")
    done = subprocess.run([sys.executable, "-c", code, str(tmp_path / "dist")],
                          cwd=source, env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    wheel = tmp_path / "dist" / done.stdout.strip().splitlines()[-1]
    assert wheel.name == f"chanbase-{chanbase.__version__}-py3-none-any.whl"
    names = set(zipfile.ZipFile(wheel).namelist())
    modules = {f"chanbase/{m}" for m in os.listdir(source / "chanbase")
               if m.endswith(".py")}
    assert modules and modules <= names
    assert not any(n.startswith("tests/") for n in names)
    # What an index shows and what its licence obliges a redistributor to.
    info = f"chanbase-{chanbase.__version__}.dist-info"
    with zipfile.ZipFile(wheel) as archive:
        licence = archive.read(f"{info}/LICENSE").decode()
        metadata = archive.read(f"{info}/METADATA").decode()
    assert licence == open(os.path.join(PYTHON_DIR, "..", "LICENSE")).read()
    assert "Description-Content-Type: text/markdown" in metadata
    assert open(os.path.join(PYTHON_DIR, "README.md")).read() in metadata


def test_the_version_is_the_headers():
    header = open(HEADER).read()
    parts = [re.search(rf"#define CHANBASE_VERSION_{p} (\d+)", header).group(1)
             for p in ("MAJOR", "MINOR", "PATCH")]
    assert chanbase.__version__ == ".".join(parts)


def public_objects():
    for name in chanbase.__all__:
        obj = getattr(chanbase, name)
        if inspect.isclass(obj) or inspect.isfunction(obj):
            yield f"chanbase.{name}", obj
        if inspect.isclass(obj):
            for attr, member in vars(obj).items():
                if not attr.startswith("_") or attr == "__init__":
                    yield f"chanbase.{name}.{attr}", member


def test_everything_public_has_a_docstring():
    missing = []
    for name, obj in public_objects():
        if isinstance(obj, (int, str, dict, tuple)):
            continue
        doc = getattr(obj, "__doc__", None) if not isinstance(
            obj, property) else obj.fget.__doc__
        if not doc or not doc.strip():
            missing.append(name)
    assert chanbase.__doc__ and chanbase.open.__doc__
    assert missing == []


def test_record_offsets_and_codes_are_the_headers():
    """The layout the binding reads from the C face, held to Chanbase.h."""
    header = open(HEADER).read()
    sizes = dict(re.findall(r"sizeof\((\w+)NodeParam\) == (\d+)", header))
    offsets = {(k, f): int(o) for k, f, o in re.findall(
        r"offsetof\((\w+)NodeParam, (\w+)\) == (\d+)", header)}
    fields = {"Used": "used", "NodeID": "node_id", "SatNodeID": "sat_id",
              "TPNodeID": "tp_id", "ProgNumber": "number",
              "ServiceType": "service_type", "ProgFlags": "flags"}
    checked = 0
    for kind, cls in (("Sat", chanbase.Satellite), ("TP", chanbase.Transponder),
                      ("Prog", chanbase.Program)):
        assert cls.SIZE == int(sizes[kind])
        slot = re.search(rf"CHANBASE_{kind.upper()}_SLOT_SIZE (\d+)", header)
        assert cls.SLOT_SIZE == int(slot.group(1))
        for (k, field), offset in offsets.items():
            if k == kind and field in fields:
                assert cls._FIELDS[fields[field]][0] == offset, (kind, field)
                checked += 1
    assert checked == 12
    for name, value in re.findall(r"(RESULT_\w+) = (\d+)", header):
        assert getattr(chanbase, name) == int(value)
    keys = dict(re.findall(r"SORT_BY_(\w+) = (\d+)", header))
    assert [int(keys[k]) for k in ("NODEID", "NAME", "TP", "SAT",
                                   "FLAG_BIT6")] == list(chanbase.SortKey)
    kinds = dict(re.findall(r"LIST_(\w+) = (\d+)", header))
    assert (chanbase.Satellite.KIND, chanbase.Transponder.KIND,
            chanbase.Program.KIND) == tuple(
                int(kinds[k]) for k in ("SAT", "TP", "PROG"))


def test_the_c_faces_layout_tiles_each_record_and_names_the_headers_codes():
    """Every byte of a record lies in one field of the answer, in order, so
    a front end that labels bytes by it misses none; the codes are the
    header's."""
    header = open(HEADER).read()
    layout = _tool.answer_json("ChanbaseToolLayout")
    for kind in ("sat", "tp", "prog"):
        end = 0
        for name, offset, size in layout[kind]["fields"]:
            assert (offset, size > 0) == (end, True), (kind, name)
            end = offset + size
        assert end == layout[kind]["size"], kind
    define = dict(re.findall(r"#define (CHANBASE_\w+) (\w+)", header))
    assert layout["serviceTypes"] == {
        "tv": int(define["CHANBASE_SERVICE_TV"]),
        "radio": int(define["CHANBASE_SERVICE_RADIO"])}
    assert list(chanbase.ServiceType) == [1, 2]
    assert layout["flagBit6"] == int(define["CHANBASE_PROG_FLAG_BIT6"], 16)
    assert layout["nameSize"] == int(define["CHANBASE_PROG_NAME_SIZE"])


def test_import_star_keeps_the_builtin_open_and_hints_are_there():
    scope = {}
    exec("from chanbase import *", scope)
    assert "open" not in scope and "read" in scope
    assert os.path.exists(os.path.join(PYTHON_DIR, "chanbase", "py.typed"))
    unhinted = []
    for name, obj in public_objects():
        function = obj.fget if isinstance(obj, property) else obj
        if not inspect.isfunction(function):
            continue
        function = inspect.unwrap(function)
        signature = inspect.signature(function)
        if signature.return_annotation is inspect.Signature.empty or any(
                p.annotation is inspect.Parameter.empty
                for p in signature.parameters.values()
                if p.name != "self" and p.kind not in (p.VAR_POSITIONAL,)):
            unhinted.append(name)
    assert unhinted == []
    for enum_type in (chanbase.SortKey, chanbase.ServiceType,
                      chanbase.Encoding):
        assert issubclass(enum_type, int)
    assert chanbase.ServiceType.TV == 1 and chanbase.SortKey.NAME == 1


def test_mypy_strict_finds_nothing(tmp_path):
    if subprocess.run([sys.executable, "-c", "import mypy"],
                      capture_output=True).returncode != 0:
        pytest.fail(f"{sys.executable} has no mypy (tools/deps.sh pkg "
                    "installs python3-mypy)")
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir",
         str(tmp_path / "mypy"), os.path.join(PYTHON_DIR, "chanbase")],
        capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
