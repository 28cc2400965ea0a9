# Fails unless the shared library defines exactly the exports that
# src/Chanbase.def lists, and the public header declares those same names in
# the same order.
#   cmake -DLIB=... -DDEF=... -DHEADER=... -P check_exports.cmake
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Exports.cmake)
chanbase_read_exports(${DEF} exports)
chanbase_read_header_exports(${HEADER} declared)
if(NOT declared STREQUAL exports_NAMES)
  message(FATAL_ERROR "the header and the def differ:\n"
                      " header: ${declared}\n def: ${exports_NAMES}")
endif()

execute_process(COMMAND nm -D --defined-only ${LIB}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" lines "${out}")
set(names "")
foreach(line ${lines})
  string(STRIP "${line}" name)
  list(APPEND names "${name}")
endforeach()
list(SORT names)
set(expected ${exports_NAMES})
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports differ:\n got: ${names}\n want: ${expected}")
endif()
message(STATUS "exactly the ${exports_COUNT} exports, as the header declares them")
