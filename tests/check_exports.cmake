# Fails unless the shared library defines exactly the 14 exports.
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
set(expected AddNode DeleteNodesOfSat DeleteNodesOfTP DeleteSelectedNodes
    GetNodeParamByNodeID GetNodeParamByVisibleIndex LoadDBFromFile
    MoveSelectedNodesToPositionByID MoveSelectedNodesToPositionByVisibleIndex
    SaveDBToFile SelectNode SortSelected UnSelectAllNodes UpdateNodeParam)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports differ:\n got: ${names}\n want: ${expected}")
endif()
message(STATUS "exactly the 14 exports")
