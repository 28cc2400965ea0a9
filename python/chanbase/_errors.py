"""The one exception of the package and the words for the result codes."""

#: Result codes of the library's exports.
RESULT_OK = 0
RESULT_OPEN_FAILED = 1
RESULT_READ_FAILED = 3
RESULT_BAD_CHECKSUM = 4
RESULT_FAILED = 5


class Error(Exception):
    """A refusal by the library or by this binding.

    ``code`` is the library's result code (1, 3, 4 or 5) when a call into
    the library failed, and None when the binding refused before calling it
    (no such record, a second open database, no library found). The message
    says what happened in words.
    """

    def __init__(self, message, code=None):
        """An error with its message and the library's result code."""
        super().__init__(message)
        #: The library's result code, or None.
        self.code = code


_LOAD = {
    RESULT_OPEN_FAILED: "the file cannot be opened",
    RESULT_READ_FAILED: "the file is not read whole, breaks the format's "
                        "limits or is too large for memory",
    RESULT_BAD_CHECKSUM: "checksum mismatch: the file is damaged or not a "
                         "channel database",
}
_SAVE = {
    RESULT_OPEN_FAILED: "the file cannot be created or put in place: is the "
                        "directory there and writable?",
    RESULT_FAILED: "the write fell short (is the disk full?), or no database "
                   "is loaded",
}
_EDIT = {
    RESULT_FAILED: "the library refused: no such record, nothing selected, "
                   "or an operation this library does not provide",
}


def _explain(words, fallback, code):
    return f"{words.get(code, fallback)} (library result {code})"


def explain_load(code):
    """Words for a result code of LoadDBFromFile."""
    return _explain(_LOAD, "the library failed to load the file", code)


def explain_save(code):
    """Words for a result code of SaveDBToFile."""
    return _explain(_SAVE, "the library failed to save", code)


def explain_edit(code):
    """Words for a result code of an editing export."""
    return _explain(_EDIT, "the library failed", code)
