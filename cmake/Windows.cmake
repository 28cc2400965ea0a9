# Windows builds (MinGW-w64, 32- or 64-bit): Chanbase.dll with its
# module-definition file and entry hook, import libraries a host can link
# with, Wine as the test runner, and the host-developer kit's install rules.
# Included by the top CMakeLists.txt after the library targets exist and
# before the tests are added.

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CHANBASE_WIN_ARCH x86)
  set(CHANBASE_LLVM_MACHINE i386)
  set(CHANBASE_WINEARCH win32)
else()
  set(CHANBASE_WIN_ARCH x64)
  set(CHANBASE_LLVM_MACHINE i386:x86-64)
  set(CHANBASE_WINEARCH win64)
endif()

# Every Windows program of the build lands beside Chanbase.dll, where the
# loader looks first.
set(CHANBASE_WIN_BIN ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CHANBASE_WIN_BIN})

# No MinGW runtime DLL next to a host: libgcc, libstdc++ and winpthread go
# into each module, the DLL (below) and every test program made after this.
# Only Windows' own DLLs are imported.
add_link_options(-static)

# ---- Version resources -----------------------------------------------------
# chanbase_version_resource(target filename type description) gives target a
# version resource: the file and product version of this build, the
# description and the licence. type is 1 for a program, 2 for a DLL.
enable_language(RC)
function(chanbase_version_resource target filename type description)
  set(CHANBASE_RC_FILENAME ${filename})
  set(CHANBASE_RC_TYPE ${type})
  set(CHANBASE_RC_DESCRIPTION ${description})
  get_filename_component(CHANBASE_RC_NAME ${filename} NAME_WE)
  set(rc ${CMAKE_BINARY_DIR}/generated/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# ---- Module-definition files ---------------------------------------------
# src/Chanbase.def is written for 32-bit Windows, where each plain export
# name maps a __stdcall symbol. From it come a def to link the 64-bit DLL
# (no decoration there) and, for either width, a def of the symbols a host
# references, from which the import libraries are made: the import library
# ld writes names the exports undecorated, so __stdcall callers could not
# link against it.
set(link_def "; Exports of Chanbase.dll for 64-bit Windows: plain names, ordinals 1 to 14.\n")
string(APPEND link_def "LIBRARY Chanbase.dll\nEXPORTS\n")
set(import_def "LIBRARY Chanbase.dll\nEXPORTS\n")
set(ordinal 0)
foreach(name decorated IN ZIP_LISTS CHANBASE_EXPORTS_NAMES
                                    CHANBASE_EXPORTS_DECORATED)
  math(EXPR ordinal "${ordinal} + 1")
  string(APPEND link_def "  ${name} @${ordinal}\n")
  if(CHANBASE_WIN_ARCH STREQUAL x86)
    string(APPEND import_def "  ${decorated} @${ordinal}\n")
  else()
    string(APPEND import_def "  ${name} @${ordinal}\n")
  endif()
endforeach()
set(CHANBASE_IMPORT_DEF ${CMAKE_BINARY_DIR}/Chanbase-import.def)
file(WRITE ${CHANBASE_IMPORT_DEF} "${import_def}")
if(CHANBASE_WIN_ARCH STREQUAL x86)
  set(CHANBASE_LINK_DEF ${CHANBASE_DEF})
  set(CHANBASE_KILL_AT --kill-at)
else()
  set(CHANBASE_LINK_DEF ${CMAKE_BINARY_DIR}/Chanbase.def)
  file(WRITE ${CHANBASE_LINK_DEF} "${link_def}")
  set(CHANBASE_KILL_AT "")
endif()

# ---- The DLL ---------------------------------------------------------------
target_sources(chanbase PRIVATE ${PROJECT_SOURCE_DIR}/src/Dllentry_win.cc
                                ${CHANBASE_LINK_DEF})
chanbase_version_resource(chanbase Chanbase.dll 2
  "Chanbase: the channel database of a digital satellite receiver")
set_target_properties(chanbase PROPERTIES
  OUTPUT_NAME Chanbase
  PREFIX ""
  IMPORT_PREFIX lib
  RUNTIME_OUTPUT_DIRECTORY ${CHANBASE_WIN_BIN}
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
target_link_options(chanbase PRIVATE -static -Wl,--no-undefined)

if(NOT CMAKE_DLLTOOL)
  find_program(CMAKE_DLLTOOL NAMES ${CHANBASE_MINGW_TRIPLE}-dlltool dlltool
               REQUIRED)
endif()
# Replaces ld's import library, so that everything linked against the
# target in this build (the api tests) links the way a MinGW host does.
add_custom_command(TARGET chanbase POST_BUILD
  COMMAND ${CMAKE_DLLTOOL} ${CHANBASE_KILL_AT} -d ${CHANBASE_IMPORT_DEF}
          -D Chanbase.dll -l $<TARGET_LINKER_FILE:chanbase>
  VERBATIM)

# MSVC hosts link with a short-format import library.
find_program(CHANBASE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
if(CHANBASE_LLVM_DLLTOOL)
  set(CHANBASE_MSVC_IMPLIB ${CMAKE_BINARY_DIR}/lib/Chanbase.lib)
  add_custom_command(OUTPUT ${CHANBASE_MSVC_IMPLIB}
    COMMAND ${CHANBASE_LLVM_DLLTOOL} -m ${CHANBASE_LLVM_MACHINE} ${CHANBASE_KILL_AT}
            -d ${CHANBASE_IMPORT_DEF} -D Chanbase.dll -l ${CHANBASE_MSVC_IMPLIB}
    DEPENDS ${CHANBASE_IMPORT_DEF} ${CHANBASE_DEF}
    VERBATIM)
  add_custom_target(chanbase_msvc_implib ALL DEPENDS ${CHANBASE_MSVC_IMPLIB})
else()
  message(STATUS "llvm-dlltool not found: no MSVC import library")
endif()

# ---- Wine runs the tests ---------------------------------------------------
find_program(CHANBASE_WINE wine)
find_program(CHANBASE_WINESERVER wineserver)
if(CHANBASE_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CHANBASE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in
                 ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                  GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
elseif(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "wine not found: the Windows tests build but cannot run")
endif()
# Listing the tests needs the emulator; at test time, not while building,
# so that a build never depends on Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# ---- The host-developer kit (component sdk) --------------------------------
install(TARGETS chanbase
  RUNTIME DESTINATION ${CHANBASE_WIN_ARCH} COMPONENT sdk
  ARCHIVE DESTINATION ${CHANBASE_WIN_ARCH} COMPONENT sdk)
install(FILES ${CHANBASE_LINK_DEF}
  DESTINATION ${CHANBASE_WIN_ARCH} RENAME Chanbase.def COMPONENT sdk)
if(CHANBASE_MSVC_IMPLIB)
  install(FILES ${CHANBASE_MSVC_IMPLIB}
    DESTINATION ${CHANBASE_WIN_ARCH} COMPONENT sdk)
endif()
# Every public header: the format and temporary-name headers belong to a
# host's kit as much as the exports' declarations do, and ChanbaseTool.h
# comes with ChanbaseTool.dll (capi/).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/chanbase
  DESTINATION include COMPONENT sdk FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_SOURCE_DIR}/cmake/windows-sdk/README.md
  DESTINATION . COMPONENT sdk)
# The editor in one HTML file, which `make web-build` writes; `make
# windows-sdk` builds it first. Only the kit's install needs it.
set(CHANBASE_EDITOR_HTML ${PROJECT_SOURCE_DIR}/out/web/chanbase-editor.html
    CACHE FILEPATH "the editor in one file, for the host-developer kit")
install(FILES ${CHANBASE_EDITOR_HTML} DESTINATION . COMPONENT sdk)
add_custom_target(chanbase_sdk DEPENDS chanbase)
if(CHANBASE_MSVC_IMPLIB)
  add_dependencies(chanbase_sdk chanbase_msvc_implib)
endif()
