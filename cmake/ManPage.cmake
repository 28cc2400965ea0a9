# Writes the chanbase man page from the built tool: help2man turns
# `chanbase --help` into the page, and a COMMANDS section carries the
# --help of every command the top-level help lists, so a new command shows
# up without anyone editing the page. SECTIONS adds the sections no help
# holds (examples, files, environment, exit status, see also), with
# @DOCDIR@ where the documents are installed, @EDITOR@ a sentence on the
# editor (naming EDITOR, its installed file, when there is one), and
# @DOCUMENTS@ the list of DOCUMENTS (README.md and docs/*.md, installed
# into DOCDIR as they lie under TOP), each with the title of its first line.
#   cmake -DCHANBASE=tool -DHELP2MAN=help2man -DVERSION=1.0 -DOUT=chanbase.1
#         -DSECTIONS=chanbase.1.h2m -DDOCDIR=/usr/share/doc/chanbase
#         -DEDITOR=/usr/share/chanbase/chanbase-editor.html -DTOP=.
#         "-DDOCUMENTS=README.md;docs/tool.md" -P ManPage.cmake
# -DLANGUAGE=de writes the page of that language from the help the tool
# prints in it; the sections of SECTIONS stay as they are written.
foreach(var CHANBASE HELP2MAN VERSION OUT SECTIONS DOCDIR EDITOR TOP DOCUMENTS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake needs -D${var}=...")
  endif()
endforeach()
# The tool under the language asked for (English by default), whatever the
# build's own environment says. help2man runs it under LC_ALL alone, its
# --locale, which is C unless a language is asked for.
if(NOT DEFINED LANGUAGE OR LANGUAGE STREQUAL "")
  set(LANGUAGE en)
endif()
set(in_language ${CMAKE_COMMAND} -E env LANGUAGE=${LANGUAGE} LC_ALL=C.UTF-8
    LC_MESSAGES= LANG=C.UTF-8)
set(help2man_locale "")
if(NOT LANGUAGE STREQUAL "en")
  set(help2man_locale --locale=${LANGUAGE}.UTF-8)
endif()

function(run_help out)
  execute_process(COMMAND ${in_language} ${CHANBASE} ${ARGN} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "chanbase ${ARGN} --help failed (${rc})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as it stands, in roff: a backslash is \e, and a line that starts
# with a dot or a quote would be read as a request.
function(roff_verbatim out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_help(top)
# The commands' heading, in any language: the one whose lines start with a
# command's name, not with an option's dash.
string(REGEX MATCH "\n[^\n ]+:\n  [a-z]" heading "${top}")
string(FIND "${top}" "${heading}" start)
if(heading STREQUAL "" OR start LESS 0)
  message(FATAL_ERROR "chanbase --help lists no commands")
endif()
string(SUBSTRING "${top}" ${start} -1 listing)
string(REGEX REPLACE "^\n[^\n ]+:\n" "" listing "${listing}")
# Every command's help repeats the top-level footer behind its own.
string(FIND "${listing}" "\n\n" end)
if(end GREATER_EQUAL 0)
  math(EXPR footer_start "${end} + 2")
  string(SUBSTRING "${listing}" ${footer_start} -1 footer)
  string(SUBSTRING "${listing}" 0 ${end} listing)
else()
  set(footer "")
endif()
string(REPLACE "\n" ";" lines "${listing}")

get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
string(CONCAT include "[COMMANDS]\nEach command with the help it prints for\n"
       ".B chanbase\n.I COMMAND\n.BR \\-\\-help .\n")
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^  ([a-z][a-z0-9-]*) ")
    continue()
  endif()
  set(command ${CMAKE_MATCH_1})
  run_help(help ${command})
  if(NOT footer STREQUAL "")
    string(REPLACE "${footer}" "" help "${help}")
  endif()
  roff_verbatim(help "${help}")
  string(APPEND include ".SS \"chanbase ${command}\"\n.nf\n${help}.fi\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no command found in chanbase --help")
endif()
# Installed paths as roff shows them: a hyphen is \-.
foreach(var DOCDIR EDITOR)
  string(REPLACE "-" "\\-" ${var} "${${var}}")
endforeach()
if(EDITOR STREQUAL "")
  set(EDITOR "The editor in the browser, one file that opens from the disk, is not
installed with this tool: the Debian package
.B chanbase
and the Windows kit carry it.")
else()
  set(EDITOR "The editor in the browser, one file that opens from the disk:
.IR ${EDITOR} .")
endif()
set(DOCUMENTS_LIST "")
foreach(document IN LISTS DOCUMENTS)
  file(RELATIVE_PATH name ${TOP} ${document})
  if(name STREQUAL "README.md")
    set(title "What Chanbase does, and where each document starts")
  else()
    file(STRINGS ${document} title LIMIT_COUNT 1)
    string(REGEX REPLACE "^# *" "" title "${title}")
  endif()
  roff_verbatim(title "${title}")
  string(REPLACE "-" "\\-" name "${name}")
  string(APPEND DOCUMENTS_LIST ".TP\n.I ${name}\n${title}\n")
endforeach()
string(STRIP "${DOCUMENTS_LIST}" DOCUMENTS)
file(READ ${SECTIONS} sections)
string(CONFIGURE "${sections}" sections @ONLY)
string(APPEND include "${sections}")
file(WRITE ${dir}/chanbase.h2m "${include}")

execute_process(
  COMMAND ${HELP2MAN} ${help2man_locale} --no-info --section=1 --version-string=${VERSION}
          "--name=inspect, check and edit a satellite receiver's channel database"
          "--manual=User Commands" --source=Chanbase
          --include=${dir}/chanbase.h2m --output=${OUT} ${CHANBASE}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed (${rc})")
endif()
