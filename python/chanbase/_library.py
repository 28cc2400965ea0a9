"""Finding and loading libchanbase, and the prototypes of its 14 exports."""

import ctypes
import os

from ._errors import Error

#: The environment variable that names the library file to load.
ENV_VAR = "CHANBASE_LIBRARY"
#: The file name the library is installed under: its SONAME.
SONAME = "libchanbase.so.1"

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


class LibraryError(Error):
    """The library cannot be found, cannot be loaded or is no chanbase
    library; the message says where the binding looked."""


def _open(path):
    """The library at path (a file, or a name for the system's loader) with
    its exports declared; OSError when the loader cannot load it."""
    lib = ctypes.CDLL(path)
    for name, argtypes in _PROTOTYPES.items():
        try:
            function = getattr(lib, name)
        except AttributeError:
            raise LibraryError(
                f"{path} is no chanbase library: it lacks the export {name}"
            ) from None
        function.argtypes = argtypes
        function.restype = ctypes.c_int32
    return lib


def _open_chosen(path, label):
    # A library named on purpose, or found beside the package, is never
    # swapped for another one when it fails to load.
    try:
        return _open(path)
    except OSError as e:
        raise LibraryError(
            f"cannot load the chanbase library {label}: {e}") from None


def load(environ=None, package_dir=PACKAGE_DIR, system_name=SONAME):
    """Loads the library: the file that CHANBASE_LIBRARY names, else the
    library in the package's own directory, else whatever the system's
    loader finds under its SONAME. Raises LibraryError saying where it
    looked."""
    environ = os.environ if environ is None else environ
    named = environ.get(ENV_VAR)
    if named:
        return _open_chosen(named, f"{ENV_VAR}={named}")
    looked = [f"{ENV_VAR} (not set)"]
    for candidate in (SONAME, "libchanbase.so"):
        beside = os.path.join(package_dir, candidate)
        if os.path.exists(beside):
            return _open_chosen(beside, beside)
        looked.append(f"{beside} (no such file)")
    try:
        return _open(system_name)
    except OSError as e:
        looked.append(f"the system's loader for {system_name} ({e})")
    raise LibraryError(
        "cannot find the chanbase library; looked in: " + "; ".join(looked)
        + f". Install it, or set {ENV_VAR} to the path of libchanbase.so"
    )
