"""Fixtures of the binding's tests: the built chanbase tool, sample files
made by it, and a check that no test leaves a database open.

CHANBASE_TOOL names the tool and CHANBASE_LIBRARY the library; `make check`
sets both to the build's."""

import os
import random
import shutil
import struct
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

import chanbase  # noqa: E402
from chanbase import _database  # noqa: E402

# Where the file format puts the slots of each region, and how the tool's
# JSON export and the records meet; the fixture below writes files by it.
HEADER = 6
REGIONS = {  # name: (region offset, bitmap offset, slots offset, count, size)
    "sat": (0, 0, 28, 200, 84),
    "tp": (16828, 0, 376, 3000, 36),
    "prog": (125204, 22, 524, 4000, 164),
}
# Bytes of a slot the library interprets, which the scrambler keeps.
KEPT = {
    "sat": set(),
    "tp": {23},
    "prog": set(range(0, 64)) | {64, 65, 70, 72, 73, 80, 81},
}


def tool_path():
    path = os.environ.get("CHANBASE_TOOL")
    if not path:
        pytest.fail("CHANBASE_TOOL is not set: run the tests through make "
                    "check, or point it at the built chanbase tool")
    return path


def run_tool(*args, check=True):
    """Runs the chanbase tool; returns the completed process."""
    done = subprocess.run([tool_path(), *map(str, args)],
                          capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(
            f"chanbase {' '.join(map(str, args))} exited {done.returncode}:"
            f"\n{done.stdout}{done.stderr}")
    return done


def used_slots(image, region):
    offset, bitmap, _, count, _ = REGIONS[region]
    base = HEADER + offset + bitmap
    return [i for i in range(count) if image[base + i // 8] >> (i % 8) & 1]


def scramble(src, dst, seed):
    """Copies a database with random bytes in every slot byte the library
    does not interpret, and a checksum that matches: records whose offsets
    a wrong field would show."""
    image = bytearray(open(src, "rb").read())
    rng = random.Random(seed)
    for region, (offset, _, slots, _, size) in REGIONS.items():
        for i in used_slots(image, region):
            start = HEADER + offset + slots + i * size
            for b in range(size):
                if b not in KEPT[region]:
                    image[start + b] = rng.randrange(256)
    length = struct.unpack_from("<i", image, 2)[0]
    checksum = (0x55 + sum(image[HEADER:HEADER + length])) % 65536
    struct.pack_into("<H", image, 0, checksum)
    open(dst, "wb").write(image)
    return dst


@pytest.fixture
def sample(tmp_path):
    """The tool's sample database: 3 satellites, 5 transponders, 12
    programs, all opaque bytes zero."""
    path = tmp_path / "sample.db"
    run_tool("sample", path)
    return path


@pytest.fixture
def scrambled(tmp_path, sample):
    """The sample with random bytes wherever the library does not look."""
    return scramble(sample, tmp_path / "scrambled.db", seed=15)


@pytest.fixture(autouse=True)
def no_database_left_open():
    yield
    db = _database._open_database()
    if db is not None:
        db.close()
        pytest.fail(f"the test left {db.path} open")


@pytest.fixture
def copy_of(tmp_path):
    """copy_of(path, name): a copy of a file in the test's folder."""
    def copy(path, name):
        return shutil.copyfile(path, tmp_path / name)
    return copy
