"""Where the binding finds the library, what it says when it cannot, the
wheel built offline, and a docstring on everything public."""

import inspect
import os
import re
import shutil
import subprocess
import sys
import zipfile

import pytest

import chanbase
from chanbase import _library

PYTHON_DIR = os.path.join(os.path.dirname(__file__), "..")
BUILT = os.environ.get("CHANBASE_LIBRARY", "")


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
    """The package copied elsewhere with the library beside it: import,
    open and read in a fresh interpreter without CHANBASE_LIBRARY."""
    site = tmp_path / "site"
    shutil.copytree(os.path.join(PYTHON_DIR, "chanbase"), site / "chanbase")
    shutil.copy(built_library, site / "chanbase" / _library.SONAME)
    env = {k: v for k, v in os.environ.items() if k != _library.ENV_VAR}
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


def test_the_version_is_the_headers():
    header = open(os.path.join(PYTHON_DIR, "..", "include", "chanbase",
                               "Chanbase.h")).read()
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
