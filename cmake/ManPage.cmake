# Writes the chanbase man page from the built tool: help2man turns
# `chanbase --help` into the page, and a COMMANDS section carries the
# --help of every command the top-level help lists, so a new command shows
# up without anyone editing the page. SECTIONS (help2man's include) adds
# the words no help holds (examples, files, environment, exit status, see
# also); po/man.py puts them in the page's language, fills in DOCDIR (where
# the documents are installed), EDITOR (the editor's installed file, when
# there is one) and the list of DOCUMENTS (README.md and docs/*.md,
# installed into DOCDIR as they lie under TOP).
#   cmake -DCHANBASE=tool -DHELP2MAN=help2man -DPYTHON=python3
#         -DMANPY=po/man.py -DVERSION=1.0 -DOUT=chanbase.1
#         -DSECTIONS=chanbase.1.h2m -DDOCDIR=/usr/share/doc/chanbase
#         -DEDITOR=/usr/share/chanbase/chanbase-editor.html -DTOP=.
#         "-DDOCUMENTS=README.md;docs/tool.md" -P ManPage.cmake
# -DLANGUAGE=de -DCATALOG=po/de.po writes the page of that language.
foreach(var CHANBASE HELP2MAN PYTHON MANPY VERSION OUT SECTIONS DOCDIR EDITOR TOP
            DOCUMENTS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake needs -D${var}=...")
  endif()
endforeach()
# The tool under the language asked for (English by default), whatever the
# build's own environment says.
if(NOT DEFINED LANGUAGE OR LANGUAGE STREQUAL "")
  set(LANGUAGE en)
endif()
if(NOT DEFINED CATALOG)
  set(CATALOG "")
endif()
set(in_language ${CMAKE_COMMAND} -E env LANGUAGE=${LANGUAGE} LC_ALL=C.UTF-8
    LC_MESSAGES= LANG=C.UTF-8)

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
# The commands come after SECTIONS' own COMMANDS, whose words open them.
set(include "[COMMANDS]\n")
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
execute_process(
  COMMAND ${PYTHON} ${MANPY} sections --catalog=${CATALOG} --docdir=${DOCDIR}
          --editor=${EDITOR} --top=${TOP} --out=${dir}/sections.h2m ${SECTIONS}
          ${DOCUMENTS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "po/man.py sections failed (${rc})")
endif()
file(READ ${dir}/sections.h2m sections)
set(include "${sections}${include}")
file(WRITE ${dir}/chanbase.h2m "${include}")

# help2man finds the synopsis and the options by English headings and
# writes its own headings in English: under C.UTF-8, whatever locales the
# machine has, the tool's help reaches it with those two headings in
# English, and po/man.py puts the page's headings into the language after.
set(program ${CHANBASE})
set(help2man_locale "")
if(NOT LANGUAGE STREQUAL "en")
  set(program ${dir}/help/chanbase)
  file(WRITE ${program} "#!/bin/sh\nexec env LANGUAGE=${LANGUAGE} LC_ALL=C.UTF-8 \
LC_MESSAGES= LANG=C.UTF-8 '${PYTHON}' '${MANPY}' help '--catalog=${CATALOG}' \
'${CHANBASE}' \"$@\"\n")
  file(CHMOD ${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(help2man_locale --locale=C.UTF-8)
endif()
execute_process(
  COMMAND ${HELP2MAN} ${help2man_locale} --no-info --section=1 --version-string=${VERSION}
          "--manual=User Commands" --source=Chanbase
          --include=${dir}/chanbase.h2m --output=${OUT} ${program}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed (${rc})")
endif()
if(NOT LANGUAGE STREQUAL "en")
  execute_process(COMMAND ${PYTHON} ${MANPY} page --catalog=${CATALOG} ${OUT}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "po/man.py page failed (${rc})")
  endif()
endif()
