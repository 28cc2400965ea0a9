# One editing session with the chanbase tool as a user types it: exit
# statuses, the lines that tell what happened, and the files left behind.
# Runs on any build; in a Windows build through its emulator (Wine).
#   cmake -DCHANBASE=tool [-DEMULATOR=runner] -DWORK=dir -P edit_session.cmake
# WORK is emptied first. File names are relative to it, so the tool resolves
# them itself, as Windows paths under Wine.
cmake_policy(VERSION 3.20)

# One of the racing edits below, run by this script itself (-DRACE_EDIT=N):
# its output goes to files, so that no pipe between the racers can fail it.
if(DEFINED RACE_EDIT)
  execute_process(COMMAND ${EMULATOR} "${CHANBASE}" rename race
      --prog ${RACE_EDIT} "Race ${RACE_EDIT}" --in-place
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc
    OUTPUT_FILE "${WORK}.race${RACE_EDIT}.out"
    ERROR_FILE "${WORK}.race${RACE_EDIT}.err")
  file(WRITE "${WORK}.race${RACE_EDIT}.rc" "${rc}")
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(errors "")

# Runs chanbase ARGS... and sets out and err in the caller; an exit status
# other than want is an error. So is a CR anywhere: the tool writes the same
# LF-ended lines on every system. CMake drops each CR before an LF from the
# text it reads, so the streams go through files and are looked at in hex.
function(chanbase want)
  execute_process(COMMAND ${EMULATOR} "${CHANBASE}" ${ARGN}
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc
    OUTPUT_FILE "${WORK}.stdout" ERROR_FILE "${WORK}.stderr")
  string(JOIN " " command chanbase ${ARGN})
  foreach(stream stdout stderr)
    file(READ "${WORK}.${stream}" ${stream})
    file(READ "${WORK}.${stream}" hex HEX)
    string(REGEX MATCHALL ".." bytes "${hex}")
    if("0d" IN_LIST bytes)
      string(APPEND errors "${command}: CR in ${stream}\n")
    endif()
  endforeach()
  if(NOT rc STREQUAL want)
    string(APPEND errors "${command}: exit status ${rc}, not ${want}\n"
                         "  stdout: ${stdout}\n  stderr: ${stderr}\n")
  endif()
  set(command "${command}" PARENT_SCOPE)
  set(out "${stdout}" PARENT_SCOPE)
  set(err "${stderr}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# expect(out|err REGEX): the last command's stdout or stderr matches REGEX.
function(expect stream regex)
  if(NOT "${${stream}}" MATCHES "${regex}")
    string(APPEND errors "${command}: ${stream} does not match '${regex}':\n"
                         "${${stream}}\n")
    set(errors "${errors}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_not stream regex)
  if("${${stream}}" MATCHES "${regex}")
    string(APPEND errors "${command}: ${stream} matches '${regex}':\n"
                         "${${stream}}\n")
    set(errors "${errors}" PARENT_SCOPE)
  endif()
endfunction()

chanbase(0 sample db)
expect(out "^wrote db: a synthetic database of 3 satellites, 5 transponders and 12 programs\n$")

chanbase(0 sort db --by name -o sorted)
expect(out "^sorted 12 programs by name\nwrote sorted: 3 satellites, 5 transponders, 12 programs;")

# The save renumbered the programs in name order: 0 is Alpenblick HD, 9 Jazz
# Lounge Radio (the radio programs follow the TV ones).
chanbase(0 delete sorted --in-place --prog 0 9)
expect(out "^deleted 2 programs\nwrote sorted: 3 satellites, 5 transponders, 10 programs;")
expect(err "^$")

chanbase(0 list sorted progs)
expect(out "\n +0 +0 +0 +1 +3 +1 +0  Bergblick\n")
expect_not(out "Alpenblick|Jazz Lounge")

chanbase(0 check sorted)
expect(out "^sorted: no problems found\n$")

chanbase(0 info sorted)
expect(out "\nchecksum +stored 0x[0-9A-F]+, computed 0x[0-9A-F]+: match\n")
expect(out "\nprograms +10 used of 4000: 7 of service type 1, 3 of service type 2")

# A refused edit writes nothing, and every save cleans up behind itself.
file(SHA256 "${WORK}/sorted" before)
chanbase(1 delete sorted --in-place --prog 999)
expect(err "^chanbase: no program has ID 999")
file(SHA256 "${WORK}/sorted" after)
if(NOT before STREQUAL after)
  string(APPEND errors "${command}: sorted changed\n")
endif()
file(GLOB left RELATIVE "${WORK}" "${WORK}/*")
list(SORT left)
if(NOT left STREQUAL "db;sorted")
  string(APPEND errors "files left in ${WORK}: ${left}, not db;sorted\n")
endif()

# A dry run writes nothing and tells what the save would change; the
# backup of an in-place edit is the file as it was.
chanbase(0 delete sorted --prog 1 -n)
expect(out "^program removed: \"[A-Za-z ]+\" index 1 \\(id 1\\)\n$")
expect(err "dry run: deleted 1 program; nothing was written")
chanbase(0 rename sorted --prog 0 "Neu" --in-place --backup)
expect(err "kept the original as sorted.bak")
chanbase(1 diff sorted.bak sorted)
expect(out "^program renamed: \"Bergblick\" -> \"Neu\" index 0 \\(id 0\\)\n$")
chanbase(0 diff sorted sorted)
expect(out "^$")

# The table round trip and a script, through the file system as the
# system under test sees it.
chanbase(0 export sorted --format csv)
file(WRITE "${WORK}/t.csv" "${out}")
chanbase(0 apply sorted t.csv -o applied)
expect(out "^Applied t.csv: 10 programs in the table's order, 0 renamed")
chanbase(0 diff sorted applied)
file(WRITE "${WORK}/s.txt" "delete --prog 1  # a comment\nrename --prog 2 \"Zwei Drei\"\n")
chanbase(0 edit sorted --script s.txt -o scripted)
expect(out "\nran 2 edits of s.txt in one session\nwrote scripted: ")
chanbase(1 diff sorted scripted)
expect(out "^program removed: [^\n]*\nprogram renamed: [^\n]*\\\"Zwei Drei\\\"")

chanbase(2 info missing.db)
expect(out "^$")
expect(err "^chanbase: cannot read missing.db: [A-Za-z][a-z ]+[a-z]\n$")
chanbase(2 info .)
expect(err "^chanbase: cannot read \\.: it is a directory\n$")

# In-place edits of one file at once, each renaming its own program: each
# lands or is refused while another holds race.lock, and every one that
# said it landed is in the file at the end.
chanbase(0 sample race)
set(edits "")
foreach(i RANGE 0 7)
  list(APPEND edits COMMAND "${CMAKE_COMMAND}" "-DCHANBASE=${CHANBASE}"
       "-DEMULATOR=${EMULATOR}" "-DWORK=${WORK}" -DRACE_EDIT=${i}
       -P "${CMAKE_CURRENT_LIST_FILE}")
endforeach()
execute_process(${edits})
chanbase(0 list race progs)
set(landed 0)
foreach(i RANGE 0 7)
  file(READ "${WORK}.race${i}.rc" rc)
  file(READ "${WORK}.race${i}.err" raceErr)
  if(rc STREQUAL "0")
    math(EXPR landed "${landed} + 1")
    if(NOT out MATCHES "  Race ${i}\n")
      string(APPEND errors "rename race --prog ${i} said it landed, but the "
                           "file lacks it:\n${out}\n")
    endif()
  elseif(NOT rc STREQUAL "1" OR
         NOT raceErr MATCHES "race is being edited by another chanbase")
    string(APPEND errors "rename race --prog ${i}: exit ${rc}, ${raceErr}\n")
  endif()
endforeach()
if(landed EQUAL 0)
  string(APPEND errors "no racing edit landed\n")
endif()
if(EXISTS "${WORK}/race.lock")
  string(APPEND errors "race.lock left behind\n")
endif()

if(errors)
  message(FATAL_ERROR "${errors}")
endif()
