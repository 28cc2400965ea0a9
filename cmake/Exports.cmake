# The library's exports as src/Chanbase.def lists them: the one list, beside
# the header that declares them (the exports test holds the two together).
# Everything else that names them (the ELF version script, the test lists)
# is made from it.
#
# chanbase_read_exports(<def> <prefix>) sets <prefix>_NAMES (plain names),
# <prefix>_DECORATED (the 32-bit __stdcall names, name@bytes) and
# <prefix>_COUNT, in ordinal order; the ordinals must run 1, 2, 3, ...
function(chanbase_read_exports def prefix)
  file(STRINGS ${def} lines)
  set(names "")
  set(decorated "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*=[ \t]*([A-Za-z_][A-Za-z0-9_]*@[0-9]+)[ \t]+@([0-9]+)[ \t]*$")
      math(EXPR count "${count} + 1")
      if(NOT CMAKE_MATCH_3 EQUAL count)
        message(FATAL_ERROR "${def}: ${CMAKE_MATCH_1} has ordinal "
                            "${CMAKE_MATCH_3}, not ${count}")
      endif()
      list(APPEND names ${CMAKE_MATCH_1})
      list(APPEND decorated ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${def}: no exports read")
  endif()
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
  set(${prefix}_DECORATED ${decorated} PARENT_SCOPE)
  set(${prefix}_COUNT ${count} PARENT_SCOPE)
endfunction()

# The names the header declares with the exports' calling convention, in
# the order it declares them.
function(chanbase_read_header_exports header out)
  file(READ ${header} text)
  string(REGEX MATCHALL "CHANBASE_CALL[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*\\("
         decls "${text}")
  set(names "")
  foreach(decl IN LISTS decls)
    string(REGEX REPLACE "CHANBASE_CALL[ \t\r\n]+([A-Za-z_0-9]+).*" "\\1"
           name "${decl}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
