"""The one exception of the package and the library's result codes; the
words for them are the tool's, from its library."""

from __future__ import annotations

from typing import Optional

#: Result codes of the library's exports, as in Chanbase.h.
RESULT_OK = 0
RESULT_OPEN_FAILED = 1
RESULT_READ_FAILED = 3
RESULT_BAD_CHECKSUM = 4
RESULT_FAILED = 5


class Error(Exception):
    """A refusal by the library, the tool's library or this binding.

    ``code`` is the library's result code (1, 3, 4 or 5) when a call into
    the library failed, and None when the refusal came before it (no such
    record, a second open database, no library found). The message says
    what happened in words.
    """

    def __init__(self, message: str, code: Optional[int] = None) -> None:
        """An error with its message and the library's result code."""
        super().__init__(message)
        #: The library's result code, or None.
        self.code = code
