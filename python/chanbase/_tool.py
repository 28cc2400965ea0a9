"""The one way into the two libraries: both loaded once, every call made
under one lock, and the tool library's text answers turned into str.

The library holds one database per process and locks nothing, so two
threads must never be inside it at once: every call of the binding into
either library holds ``LOCK``, and a step of several calls (select, then
move) holds it over all of them."""

from __future__ import annotations

import ctypes
import json
import threading
from typing import Any, Optional, Tuple

from . import _library
from ._errors import Error

#: Held by every call into the libraries; reentrant, so a step made of
#: several calls holds it once around them all.
LOCK = threading.RLock()

_lib: Optional[ctypes.CDLL] = None
_tool: Optional[ctypes.CDLL] = None

#: The tool's result codes (its exit statuses).
TOOL_OK = 0
TOOL_FAILED = 1
TOOL_UNREADABLE = 2

#: The largest table ChanbaseToolApplyTable takes (CHANBASE_TOOL_MAX_TABLE).
MAX_TABLE = 64 * 1024 * 1024

#: The lists and places of ChanbaseToolMove.
LIST_OWN = -1
LIST_TV = 0
LIST_RADIO = 1
PLACE_NUMBER = 0
PLACE_TOP = 1
PLACE_BOTTOM = 2

#: The flags of ChanbaseToolPlanReplace and ChanbaseToolReplace.
REPLACE_REGEX = 1
REPLACE_IGNORE_CASE = 2
REPLACE_SKIP_REFUSED = 4

EXPLAIN_LOAD = 0
EXPLAIN_SAVE = 1
EXPLAIN_EDIT = 2


def lib() -> ctypes.CDLL:
    """libchanbase, loaded on first use."""
    global _lib
    # Set once and never cleared: once loaded, no lock is needed to read it.
    if _lib is not None:
        return _lib
    with LOCK:
        if _lib is None:
            _lib = _library.load()
        return _lib


def tool() -> ctypes.CDLL:
    """libchanbase-tool, loaded on first use, after libchanbase so that it
    works on the database that library holds."""
    global _tool
    if _tool is not None:
        return _tool
    with LOCK:
        if _tool is None:
            lib()
            _tool = _library.load_tool()
        return _tool


def _take(t: ctypes.CDLL, out: ctypes.c_void_p, length: Optional[int] = None
          ) -> bytes:
    if not out.value:
        raise MemoryError("the tool library ran out of memory")
    try:
        return ctypes.string_at(out.value, length) if length is not None \
            else ctypes.string_at(out.value)
    finally:
        t.ChanbaseToolFree(out)


def call(name: str, *args: Any) -> Tuple[int, str]:
    """Calls a function of the tool library that answers in text; returns
    its result code and the text (the answer, or the reason)."""
    with LOCK:
        t = tool()
        out = ctypes.c_void_p()
        rc = getattr(t, name)(*args, ctypes.byref(out))
        return rc, _take(t, out).decode("utf-8", "backslashreplace")


def answer(name: str, *args: Any, error: type = Error, what: str = ""
           ) -> str:
    """The text of a call that succeeded; raises ``error`` with the tool's
    reason otherwise."""
    rc, text = call(name, *args)
    if rc != TOOL_OK:
        reason = text.strip()
        raise error(f"{what}{reason}" if what else reason)
    return text


def answer_json(name: str, *args: Any, what: str = "") -> Any:
    """The JSON document of a call that succeeded; raises ``Error`` with
    the tool's reason otherwise."""
    return json.loads(answer(name, *args, what=what))


def explain(operation: int, code: int) -> str:
    """The tool's words for a result code of the library."""
    return answer("ChanbaseToolExplain", operation, code)


def escape(name: bytes) -> str:
    """A name's bytes as the tool prints them."""
    return answer("ChanbaseToolEscapeName", name, len(name))


def show(name: bytes, encoding: int) -> str:
    """A name decoded by the encoding, escaped where it does not decode."""
    return answer("ChanbaseToolShowName", name, len(name), encoding)


def typed_name(text: str, encoding: int, like: bytes = b"") -> bytes:
    """The bytes a typed name stands for; ValueError with the reason."""
    typed = text.encode("utf-8", "surrogateescape")
    with LOCK:
        t = tool()
        out, length = ctypes.c_void_p(), ctypes.c_size_t()
        # By its length: a NUL inside is the zero byte no name holds, which
        # the C face refuses rather than reading the text up to it.
        rc = t.ChanbaseToolTypedText(typed, len(typed), encoding, like,
                                     len(like), ctypes.byref(out),
                                     ctypes.byref(length))
        data = _take(t, out, length.value if rc == TOOL_OK else None)
    if rc != TOOL_OK:
        raise ValueError(data.decode("utf-8", "backslashreplace").strip())
    return data


def record_name(record: bytes) -> bytes:
    """The name's bytes a program record holds, as the tool reads them."""
    with LOCK:
        t = tool()
        out, length = ctypes.c_void_p(), ctypes.c_size_t()
        rc = t.ChanbaseToolRecordName(record, ctypes.byref(out),
                                      ctypes.byref(length))
        data = _take(t, out, length.value if rc == TOOL_OK else None)
    if rc != TOOL_OK:
        raise Error(data.decode("utf-8", "backslashreplace").strip())
    return data


def check_name(name: bytes) -> bytes:
    """The bytes, when they can be a name as they are; ValueError with the
    reason otherwise."""
    answer("ChanbaseToolCheckName", name, len(name), error=ValueError)
    return name


def put_name(record: bytearray, name: bytes) -> None:
    """Writes a name's bytes and its NUL into a program record's bytes, the
    bytes behind the NUL as they were; ValueError with the reason when the
    bytes can be no name."""
    with LOCK:
        t = tool()
        buffer = (ctypes.c_char * len(record)).from_buffer(record)
        out = ctypes.c_void_p()
        rc = t.ChanbaseToolPutName(ctypes.addressof(buffer), name, len(name),
                                   ctypes.byref(out))
        reason = _take(t, out).decode("utf-8", "backslashreplace")
        del buffer
    if rc != TOOL_OK:
        raise ValueError(reason.strip())
