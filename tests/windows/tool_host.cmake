# A host of both DLLs, linked with their MinGW import libraries, against
# the tool: tool_host.exe FILE loads the file through Chanbase.dll and prints
# ChanbaseTool.dll's CSV export, which must be what 'chanbase export FILE
# --format csv' prints. Runs through the build's emulator (Wine).
#   cmake -DCHANBASE=chanbase.exe -DHOST=tool_host.exe -DEMULATOR=runner
#         -DWORK=dir -P tool_host.cmake
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run what)
  execute_process(COMMAND ${EMULATOR} ${ARGN} WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_FILE "${WORK}/${what}.out" ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit ${rc}: ${err}")
  endif()
  # The host's stdout is in text mode and ends lines in CR LF; the tool's
  # is binary.
  file(READ "${WORK}/${what}.out" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  set(${what} "${text}" PARENT_SCOPE)
endfunction()

run(sample "${CHANBASE}" sample sample.db)
run(tool "${CHANBASE}" export sample.db --format csv)
run(host "${HOST}" sample.db)
if(NOT host STREQUAL tool)
  message(FATAL_ERROR "the host's export differs from the tool's:\n${host}\n---\n${tool}")
endif()
string(LENGTH "${tool}" length)
if(length LESS 100)
  message(FATAL_ERROR "the tool's export is only: ${tool}")
endif()
message(STATUS "tool_host.exe exported what chanbase export prints")
