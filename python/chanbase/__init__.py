"""Read, edit and write the channel database file of a digital satellite
receiver through libchanbase, from Python.

    import chanbase

    with chanbase.open("channels.db") as db:
        for p in db.programs:
            print(p.node_id, p.text)
        db.sort(chanbase.SortKey.NAME)
        db.save("sorted.db")

The library holds one database per process: ``open`` refuses while another
database is open. ``read`` copies every record of a file out, to compare
files or to take programs from. The tool's workflows (check, export, diff,
duplicates, copy, reorder, apply) come from libchanbase-tool, the same C++
as the chanbase tool's. Every refusal raises ``chanbase.Error``; its
``code`` is the library's result code. Calls from several threads are
serialized: one thread is inside the library at a time.

The binding uses ctypes alone; the library is the file that
``CHANBASE_LIBRARY`` names, else ``libchanbase.so.1`` in this package's
directory, else what the system's loader finds; the tool's library is found
the same way by ``CHANBASE_TOOL_LIBRARY`` and ``libchanbase-tool.so.1``.
"""

from __future__ import annotations

from ._database import Database, SortKey, SORT_KEYS, open, read
from ._errors import (Error, RESULT_OK, RESULT_OPEN_FAILED, RESULT_READ_FAILED,
                      RESULT_BAD_CHECKSUM, RESULT_FAILED)
from ._library import LibraryError
from ._records import (Satellite, Transponder, Program, Snapshot, Encoding,
                       ServiceType, set_encoding, get_encoding)

#: The version of the library this binding is made for, as in Chanbase.h.
__version__ = "1.0.0"

# Not "open": ``from chanbase import *`` leaves the built-in open alone.
__all__ = [
    "read", "Database", "Snapshot", "Satellite", "Transponder", "Program",
    "Error", "LibraryError", "SortKey", "ServiceType", "Encoding",
    "set_encoding", "get_encoding", "SORT_KEYS", "RESULT_OK",
    "RESULT_OPEN_FAILED", "RESULT_READ_FAILED", "RESULT_BAD_CHECKSUM",
    "RESULT_FAILED",
]


# Shown as chanbase.Error, chanbase.Program, ... in tracebacks and help().
for _public in (Error, LibraryError, Satellite, Transponder, Program, Snapshot,
                Encoding, ServiceType, Database, SortKey, open, read):
    _public.__module__ = __name__
del _public
