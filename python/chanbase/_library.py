"""Finding and loading libchanbase and libchanbase-tool, and the
prototypes of their functions."""

from __future__ import annotations

import ctypes
import os
from typing import Any, Mapping, Optional, Tuple

from ._errors import Error

#: The environment variable that names the library file to load.
ENV_VAR = "CHANBASE_LIBRARY"
#: The file name the library is installed under: its SONAME.
SONAME = "libchanbase.so.1"
#: The environment variable that names the tool's library file.
TOOL_ENV_VAR = "CHANBASE_TOOL_LIBRARY"
#: The SONAME of the tool's library, libchanbase-tool.
TOOL_SONAME = "libchanbase-tool.so.1"

PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

_i32 = ctypes.c_int32
_ptr = ctypes.c_void_p
_PROTOTYPES = {
    "LoadDBFromFile": (ctypes.c_char_p,),
    "SaveDBToFile": (ctypes.c_char_p,),
    "GetNodeParamByNodeID": (_i32, _ptr, _i32),
    "GetNodeParamByVisibleIndex": (_i32, _ptr, _i32),
    "SelectNode": (_i32, _i32),
    "UnSelectAllNodes": (_i32,),
    "DeleteSelectedNodes": (_i32,),
    "DeleteNodesOfSat": (_i32, _i32),
    "DeleteNodesOfTP": (_i32, _i32),
    "UpdateNodeParam": (_i32, _ptr),
    "AddNode": (_i32, _ptr),
    "MoveSelectedNodesToPositionByID": (_i32, _i32),
    "MoveSelectedNodesToPositionByVisibleIndex": (_i32, _i32),
    "SortSelected": (_i32, _i32),
}


class Records(ctypes.Structure):
    """ChanbaseToolRecords: another database's records in visible order."""

    _fields_ = [("sats", _ptr), ("satCount", _i32), ("tps", _ptr),
                ("tpCount", _i32), ("progs", _ptr), ("progCount", _i32)]


_size = ctypes.c_size_t
_text = ctypes.POINTER(_ptr)
_TOOL_PROTOTYPES = {
    "ChanbaseToolFree": (_ptr,),
    "ChanbaseToolEscapeName": (ctypes.c_char_p, _size, _text),
    "ChanbaseToolShowName": (ctypes.c_char_p, _size, _i32, _text),
    "ChanbaseToolTypedName": (ctypes.c_char_p, _i32, ctypes.c_char_p, _size,
                              _text, ctypes.POINTER(_size)),
    "ChanbaseToolTypedText": (ctypes.c_char_p, _size, _i32, ctypes.c_char_p,
                              _size, _text, ctypes.POINTER(_size)),
    "ChanbaseToolCheckName": (ctypes.c_char_p, _size, _text),
    "ChanbaseToolExplain": (_i32, _i32, _text),
    "ChanbaseToolVisibleNodeIDs": (_i32, _ptr, _i32, ctypes.POINTER(_i32)),
    "ChanbaseToolCheck": (ctypes.c_char_p, _text),
    "ChanbaseToolSaveEffects": (_text,),
    "ChanbaseToolCheckLines": (ctypes.c_char_p, _text),
    "ChanbaseToolSaveReport": (ctypes.POINTER(Records), _text),
    "ChanbaseToolExport": (_i32, ctypes.c_char_p, _text),
    "ChanbaseToolDiff": (ctypes.POINTER(Records), _text),
    "ChanbaseToolDiffLines": (ctypes.POINTER(Records), _text),
    "ChanbaseToolListEdits": (ctypes.POINTER(Records), _i32, _text),
    "ChanbaseToolDuplicates": (_text,),
    "ChanbaseToolDuplicateGroups": (_text,),
    "ChanbaseToolSelect": (_i32, _ptr, _i32),
    "ChanbaseToolDeleteSatellite": (_i32, _text),
    "ChanbaseToolDeleteTransponder": (_i32, _text),
    "ChanbaseToolCopy": (ctypes.POINTER(Records), _ptr, _i32, _text),
    "ChanbaseToolReorderLike": (ctypes.POINTER(Records), _text),
    "ChanbaseToolApply": (ctypes.c_char_p, _i32, _text),
    "ChanbaseToolApplyTable": (ctypes.c_char_p, _size, ctypes.c_char_p, _i32,
                               _text),
    "ChanbaseToolPutName": (_ptr, ctypes.c_char_p, _size, _text),
    "ChanbaseToolRecordName": (ctypes.c_char_p, _text, ctypes.POINTER(_size)),
    "ChanbaseToolLayout": (_text,),
    "ChanbaseToolLists": (_text,),
    "ChanbaseToolMove": (_i32, _ptr, _i32, _i32, _i32, _text),
    "ChanbaseToolSetName": (_i32, ctypes.c_char_p, _size, _text),
    "ChanbaseToolPlanReplace": (ctypes.c_char_p, ctypes.c_char_p, _i32, _i32,
                                _ptr, _i32, _text),
    "ChanbaseToolReplace": (ctypes.c_char_p, ctypes.c_char_p, _i32, _i32,
                            _ptr, _i32, _text),
    "ChanbaseToolWeighedEncoding": (ctypes.POINTER(_i32),),
}


class LibraryError(Error):
    """The library cannot be found, cannot be loaded or is no chanbase
    library; the message says where the binding looked."""


def _open(path: str, prototypes: Mapping[str, Tuple[Any, ...]] = _PROTOTYPES
          ) -> ctypes.CDLL:
    """The library at path (a file, or a name for the system's loader) with
    its exports declared; OSError when the loader cannot load it."""
    lib = ctypes.CDLL(path)
    for name, argtypes in prototypes.items():
        try:
            function = getattr(lib, name)
        except AttributeError:
            raise LibraryError(
                f"{path} is no chanbase library: it lacks the export {name}"
            ) from None
        function.argtypes = argtypes
        function.restype = None if name == "ChanbaseToolFree" \
            else ctypes.c_int32
    return lib


def _open_chosen(path: str, label: str,
                 prototypes: Mapping[str, Tuple[Any, ...]],
                 what: str) -> ctypes.CDLL:
    # A library named on purpose, or found beside the package, is never
    # swapped for another one when it fails to load.
    try:
        return _open(path, prototypes)
    except OSError as e:
        raise LibraryError(f"cannot load the {what} {label}: {e}") from None


def _find(env_var: str, names: Tuple[str, ...],
          prototypes: Mapping[str, Tuple[Any, ...]],
          what: str, environ: Optional[Mapping[str, str]], package_dir: str,
          system_name: str) -> ctypes.CDLL:
    environ = os.environ if environ is None else environ
    named = environ.get(env_var)
    if named:
        return _open_chosen(named, f"{env_var}={named}", prototypes, what)
    looked = [f"{env_var} (not set)"]
    for candidate in names:
        beside = os.path.join(package_dir, candidate)
        if os.path.exists(beside):
            return _open_chosen(beside, beside, prototypes, what)
        looked.append(f"{beside} (no such file)")
    try:
        return _open(system_name, prototypes)
    except OSError as e:
        looked.append(f"the system's loader for {system_name} ({e})")
    raise LibraryError(
        f"cannot find the {what}; looked in: " + "; ".join(looked)
        + f". Install it, or set {env_var} to the path of {names[-1]}")


def load(environ: Optional[Mapping[str, str]] = None,
         package_dir: str = PACKAGE_DIR,
         system_name: str = SONAME) -> ctypes.CDLL:
    """Loads the library: the file that CHANBASE_LIBRARY names, else the
    library in the package's own directory, else whatever the system's
    loader finds under its SONAME. Raises LibraryError saying where it
    looked."""
    return _find(ENV_VAR, (SONAME, "libchanbase.so"), _PROTOTYPES,
                 "chanbase library", environ, package_dir, system_name)


def load_tool(environ: Optional[Mapping[str, str]] = None,
              package_dir: str = PACKAGE_DIR,
              system_name: str = TOOL_SONAME) -> ctypes.CDLL:
    """Loads the tool's library, found as ``load`` finds the library but by
    CHANBASE_TOOL_LIBRARY and libchanbase-tool.so.1. Load the library
    first: the tool's library then works on the database that one holds."""
    return _find(TOOL_ENV_VAR, (TOOL_SONAME, "libchanbase-tool.so"),
                 _TOOL_PROTOTYPES, "chanbase tool library", environ,
                 package_dir, system_name)
