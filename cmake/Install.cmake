# Installing on Linux: `cmake --install BUILD --prefix P` puts the library
# (with its SONAME), the public headers, the chanbase tool with its man page
# and documents, a pkg-config file, a relocatable CMake package and the
# Python package under P, in the places GNUInstallDirs names. Each file
# belongs to the component of the Debian package that ships it (lib,
# tool-lib, dev, tool, python); debian/rules installs each component into its
# package. Windows hosts get the kit of cmake/Windows.cmake instead; other
# systems (the WebAssembly build among them) install nothing from here. Included by the top
# CMakeLists.txt once every target exists.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
# The documents go with the tool, under its package's name.
set(CHANBASE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/chanbase)

# libchanbase.so -> libchanbase.so.1 -> libchanbase.so.1.0: hosts record the
# major version, which changes only when the exports or the records do.
set_target_properties(chanbase PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})

# The build tree's include directory is no place for an installed host.
get_target_property(chanbase_interface_includes chanbase
                    INTERFACE_INCLUDE_DIRECTORIES)
set(chanbase_wrapped_includes "")
foreach(dir IN LISTS chanbase_interface_includes)
  list(APPEND chanbase_wrapped_includes "$<BUILD_INTERFACE:${dir}>")
endforeach()
set_property(TARGET chanbase PROPERTY INTERFACE_INCLUDE_DIRECTORIES
             ${chanbase_wrapped_includes})

# The versioned files run programs; the plain .so link is for linking them.
install(TARGETS chanbase EXPORT chanbaseTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT lib NAMELINK_COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The whole directory: every public header a host may include.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/chanbase
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.h")

# The tool's workflows for scripts and hosts (ChanbaseTool.h), beside the
# library it works through; a library of its own name in Debian
# (libchanbase-tool1), its link for linking with the headers.
if(TARGET chanbase_tool_shared)
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set_target_properties(chanbase_tool_shared PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  # chanbase::tool in the CMake package: linking it brings chanbase::chanbase
  # too, since every function of the header works on the database the
  # library holds.
  set_target_properties(chanbase_tool_shared PROPERTIES EXPORT_NAME tool)
  set_property(TARGET chanbase_tool_shared APPEND PROPERTY
               INTERFACE_LINK_LIBRARIES chanbase)
  install(TARGETS chanbase_tool_shared EXPORT chanbaseTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT tool-lib NAMELINK_COMPONENT dev
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()

# ---- CMake package: find_package(chanbase) gives chanbase::chanbase -------
set(CHANBASE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/chanbase)
install(EXPORT chanbaseTargets
  NAMESPACE chanbase::
  DESTINATION ${CHANBASE_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/chanbaseConfig.cmake.in
  ${CMAKE_BINARY_DIR}/chanbaseConfig.cmake
  INSTALL_DESTINATION ${CHANBASE_CMAKE_DIR})
# Same major version: the exports and the record layouts hold within it.
write_basic_package_version_file(
  ${CMAKE_BINARY_DIR}/chanbaseConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/chanbaseConfig.cmake
              ${CMAKE_BINARY_DIR}/chanbaseConfigVersion.cmake
  DESTINATION ${CHANBASE_CMAKE_DIR} COMPONENT dev)

# ---- pkg-config: chanbase, and chanbase-tool which requires it -------------
# Written at install time, so that its prefix is the one installed into
# (`--prefix`, or /usr in the Debian package), not the one configured.
set(chanbase_pc_files chanbase)
if(TARGET chanbase_tool_shared)
  list(APPEND chanbase_pc_files chanbase-tool)
endif()
foreach(pc IN LISTS chanbase_pc_files)
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in\"
                   \"${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
  " COMPONENT dev)
endforeach()

# A tree configured for any prefix but /usr finds its own library through a
# path relative to each program, wherever it is installed or moved; in /usr
# (the Debian packages) the system's loader finds it, and no search path is
# written.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(CHANBASE_RELOCATABLE OFF)
else()
  set(CHANBASE_RELOCATABLE ON)
endif()

# ---- The tool, its man page and the documents ------------------------------
if(TARGET chanbase_cli)
  if(CHANBASE_RELOCATABLE)
    file(RELATIVE_PATH chanbase_bin_to_lib /${CMAKE_INSTALL_BINDIR}
         /${CMAKE_INSTALL_LIBDIR})
    set_target_properties(chanbase_cli PROPERTIES
      INSTALL_RPATH "$ORIGIN/${chanbase_bin_to_lib}")
  endif()
  install(TARGETS chanbase_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT tool)

  # Made from the built tool's own --help and each command's, so the page
  # lists every command the tool has; the sections around them are
  # cmake/chanbase.1.h2m's, in each language through the catalog. The paths it names are those of the prefix
  # installed into (`--prefix`, or /usr in the Debian package), which only
  # the install knows: the build writes <prefix> and the install puts the
  # prefix there.
  find_program(CHANBASE_HELP2MAN help2man)
  if(NOT CHANBASE_HELP2MAN)
    message(FATAL_ERROR "help2man not found: run tools/deps.sh pkg, or "
                        "configure with -DCHANBASE_BUILD_CLI=OFF")
  endif()
  set(CHANBASE_MAN_PAGE ${CMAKE_BINARY_DIR}/man/chanbase.1)
  # The documents keep the source tree's places under the documents'
  # folder (README.md, docs/*.md, the screenshots they show under web/), so
  # that every link between them holds where they are installed too.
  file(GLOB chanbase_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
  set(chanbase_doc_images ${PROJECT_SOURCE_DIR}/web/editor.png
                          ${PROJECT_SOURCE_DIR}/web/editor-beside.png)
  set(chanbase_editor_installed "")
  if(CHANBASE_EDITOR_PAGE)
    set(chanbase_editor_installed
        <prefix>/${CMAKE_INSTALL_DATADIR}/chanbase/chanbase-editor.html)
  endif()
  # The page in English and in each language the tool ships, from its help
  # in that language, installed where man looks for it
  # (man/de/man1/chanbase.1).
  set(chanbase_man_pages "")
  set(chanbase_man_languages "")
  foreach(po IN ITEMS "" ${CHANBASE_PO_FILES})
    if(po STREQUAL "")
      set(language "")
      set(page ${CHANBASE_MAN_PAGE})
      set(comment "Writing the chanbase man page")
    else()
      get_filename_component(language ${po} NAME_WE)
      set(page ${CMAKE_BINARY_DIR}/man/${language}/chanbase.1)
      set(comment "Writing the chanbase man page (${language})")
      list(APPEND chanbase_man_languages ${language})
    endif()
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DCHANBASE=$<TARGET_FILE:chanbase_cli>
              -DHELP2MAN=${CHANBASE_HELP2MAN} -DPYTHON=${CHANBASE_PYTHON3}
              -DMANPY=${PROJECT_SOURCE_DIR}/po/man.py -DVERSION=${PROJECT_VERSION}
              -DSECTIONS=${PROJECT_SOURCE_DIR}/cmake/chanbase.1.h2m
              -DDOCDIR=<prefix>/${CHANBASE_DOC_DIR}
              -DEDITOR=${chanbase_editor_installed}
              -DTOP=${PROJECT_SOURCE_DIR}
              "-DDOCUMENTS=${PROJECT_SOURCE_DIR}/README.md;${chanbase_docs}"
              -DOUT=${page} -DLANGUAGE=${language} -DCATALOG=${po}
              -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
      DEPENDS chanbase_cli ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
              ${PROJECT_SOURCE_DIR}/cmake/chanbase.1.h2m
              ${PROJECT_SOURCE_DIR}/po/man.py ${PROJECT_SOURCE_DIR}/po/compile.py
              ${PROJECT_SOURCE_DIR}/README.md ${chanbase_docs} ${po}
      COMMENT "${comment}"
      VERBATIM)
    list(APPEND chanbase_man_pages ${page})
  endforeach()
  add_custom_target(chanbase_man ALL DEPENDS ${chanbase_man_pages})
  # The prefix as roff shows it: a backslash is \e, a hyphen \-. gzip -n
  # leaves out name and time, so that the same prefix gives the same bytes.
  foreach(language IN ITEMS "" ${chanbase_man_languages})
  if(language STREQUAL "")
    set(made ${CHANBASE_MAN_PAGE})
    set(where man1)
  else()
    set(made ${CMAKE_BINARY_DIR}/man/${language}/chanbase.1)
    set(where ${language}/man1)
  endif()
  install(CODE "
    set(page \"${CMAKE_BINARY_DIR}/man/installed/${where}/chanbase.1\")
    file(READ \"${made}\" text)
    string(REPLACE \"\\\\\" \"\\\\e\" prefix \"\${CMAKE_INSTALL_PREFIX}\")
    string(REPLACE \"-\" \"\\\\-\" prefix \"\${prefix}\")
    string(REPLACE \"<prefix>\" \"\${prefix}\" text \"\${text}\")
    file(WRITE \"\${page}\" \"\${text}\")
    execute_process(COMMAND gzip -9nf \"\${page}\" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"gzip of the man page failed (\${rc})\")
    endif()
    file(INSTALL \"\${page}.gz\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/${where}\")
  " COMPONENT tool)
  endforeach()

  install(FILES ${PROJECT_SOURCE_DIR}/README.md
          DESTINATION ${CHANBASE_DOC_DIR} COMPONENT tool)
  install(FILES ${chanbase_docs}
          DESTINATION ${CHANBASE_DOC_DIR}/docs COMPONENT tool)
  install(FILES ${chanbase_doc_images}
          DESTINATION ${CHANBASE_DOC_DIR}/web COMPONENT tool)

  # The editor in the browser, one HTML file that opens from disk: made by
  # `make web-build` (out/web/chanbase-editor.html), outside this build.
  set(CHANBASE_EDITOR_PAGE "" CACHE FILEPATH
      "The editor's single HTML file to install with the tool, if any")
  if(CHANBASE_EDITOR_PAGE)
    install(FILES ${CHANBASE_EDITOR_PAGE}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/chanbase COMPONENT tool)
    # The way in for a desktop user: the command chanbase-editor opens the
    # page in the browser, and the menu entry, its icon and the AppStream
    # record (for software centres) name it. All carry the application's ID.
    set(CHANBASE_APP_ID invalid.chanbase.Editor CACHE INTERNAL
        "The application ID of the editor's desktop files")
    set(EDITOR_PAGE ${CMAKE_INSTALL_FULL_DATADIR}/chanbase/chanbase-editor.html)
    set(DOCDIR ${CMAKE_INSTALL_FULL_DATADIR}/doc/chanbase)
    set(APP_ID ${CHANBASE_APP_ID})
    set(desktop ${CMAKE_BINARY_DIR}/desktop)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/chanbase-editor.in
                   ${desktop}/chanbase-editor @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/chanbase-editor.1.in
                   ${desktop}/chanbase-editor.1 @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/chanbase-editor.desktop
                   ${desktop}/${APP_ID}.desktop @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/chanbase-editor.metainfo.xml
                   ${desktop}/${APP_ID}.metainfo.xml @ONLY)
    file(ARCHIVE_CREATE OUTPUT ${desktop}/chanbase-editor.1.gz FORMAT raw
         COMPRESSION GZip PATHS ${desktop}/chanbase-editor.1)
    install(PROGRAMS ${desktop}/chanbase-editor
            DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
    install(FILES ${desktop}/chanbase-editor.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
    install(FILES ${desktop}/${APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT tool)
    install(FILES ${PROJECT_SOURCE_DIR}/web/public/icons/chanbase.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${APP_ID}.svg COMPONENT tool)
    install(FILES ${desktop}/${APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT tool)
  endif()
endif()

# ---- The Python binding ----------------------------------------------------
# Where Debian's python3 looks (/usr/lib/python3/dist-packages); with another
# prefix, PYTHONPATH names the folder. The link beside the modules leads to
# the library of the same tree, which the binding looks for there.
set(CHANBASE_PYTHON_DIR lib/python3/dist-packages CACHE STRING
    "Folder under the prefix for the Python package chanbase")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/chanbase
  DESTINATION ${CHANBASE_PYTHON_DIR} COMPONENT python
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed"
  PATTERN "__pycache__" EXCLUDE)
# Its metadata as pip would install it (chanbase-VERSION.dist-info), so that
# importlib.metadata finds the package; made from python/pyproject.toml by
# setuptools' own hook, offline.
find_program(CHANBASE_PYTHON_SETUPTOOLS python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(CHANBASE_PYTHON_SETUPTOOLS python3)
execute_process(COMMAND ${CHANBASE_PYTHON_SETUPTOOLS} -c "import setuptools"
                RESULT_VARIABLE chanbase_no_setuptools OUTPUT_QUIET ERROR_QUIET)
if(NOT CHANBASE_PYTHON_SETUPTOOLS OR chanbase_no_setuptools)
  message(FATAL_ERROR "python3 with setuptools not found: run tools/deps.sh pkg")
endif()
set(chanbase_dist_info chanbase-${PROJECT_VERSION}.dist-info)
set(chanbase_metadata ${CMAKE_BINARY_DIR}/python-metadata)
add_custom_command(OUTPUT ${chanbase_metadata}/${chanbase_dist_info}/METADATA
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${chanbase_metadata}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${chanbase_metadata}
  COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
          ${CHANBASE_PYTHON_SETUPTOOLS} -c
          "import os, sys; out = sys.argv[1]; sys.stdout = open(os.devnull, 'w'); from setuptools import build_meta; build_meta.prepare_metadata_for_build_wheel(out)"
          ${chanbase_metadata}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${chanbase_metadata}/chanbase.egg-info
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/python
  DEPENDS ${PROJECT_SOURCE_DIR}/python/pyproject.toml
          ${PROJECT_SOURCE_DIR}/python/README.md
          ${PROJECT_SOURCE_DIR}/python/chanbase/__init__.py
  COMMENT "Writing the Python package's metadata"
  VERBATIM)
add_custom_target(chanbase_python_metadata ALL
  DEPENDS ${chanbase_metadata}/${chanbase_dist_info}/METADATA)
# METADATA is all importlib.metadata reads; the licence is the package's
# copyright file.
install(FILES ${chanbase_metadata}/${chanbase_dist_info}/METADATA
  DESTINATION ${CHANBASE_PYTHON_DIR}/${chanbase_dist_info} COMPONENT python)
foreach(chanbase_linked libchanbase libchanbase-tool)
  set(chanbase_linked ${chanbase_linked}.so.${PROJECT_VERSION_MAJOR})
  file(RELATIVE_PATH chanbase_python_to_lib /${CHANBASE_PYTHON_DIR}/chanbase
       /${CMAKE_INSTALL_LIBDIR}/${chanbase_linked})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CHANBASE_PYTHON_DIR}/chanbase/${chanbase_linked}\")
    message(STATUS \"Installing: \${link}\")
    file(CREATE_LINK \"${chanbase_python_to_lib}\"
         \"\${link}\" SYMBOLIC)
  " COMPONENT python)
endforeach()

# ---- Debian packages (debian/, make deb) -----------------------------------
# The symbols files of the two libraries' packages, which debian/rules hands
# to dh_makeshlibs: the library's from the one list of exports, all 14 there
# since the first release; the tool library's from its header, each function
# at this version. A library that exports other names than its list fails to
# package.
set(CHANBASE_SYMBOLS_SINCE 1.0.0)
set(symbols "libchanbase.so.${PROJECT_VERSION_MAJOR} libchanbase${PROJECT_VERSION_MAJOR} #MINVER#\n")
string(APPEND symbols "* Build-Depends-Package: libchanbase-dev\n")
foreach(name IN LISTS CHANBASE_EXPORTS_NAMES)
  string(APPEND symbols " ${name}@Base ${CHANBASE_SYMBOLS_SINCE}\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/deb/symbols CONTENT "${symbols}")
set(chanbase_tool_header ${PROJECT_SOURCE_DIR}/include/chanbase/ChanbaseTool.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${chanbase_tool_header})
file(READ ${chanbase_tool_header} header)
string(REGEX MATCHALL "CHANBASE_CALL[ \n]+ChanbaseTool[A-Za-z0-9]*\\(" declared
       "${header}")
set(symbols "libchanbase-tool.so.${PROJECT_VERSION_MAJOR} libchanbase-tool${PROJECT_VERSION_MAJOR} #MINVER#\n")
string(APPEND symbols "* Build-Depends-Package: libchanbase-dev\n")
foreach(name IN LISTS declared)
  string(REGEX REPLACE "^CHANBASE_CALL[ \n]+|\\($" "" name "${name}")
  string(APPEND symbols " ${name}@Base ${PROJECT_VERSION}\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/deb/tool-symbols CONTENT "${symbols}")

# ---- Tests: a host builds against the installed tree ----------------------
# Left out of sanitized builds: their library leaves the sanitizer runtime to
# the program that loads it, which a plain host does not bring.
if(CHANBASE_BUILD_TESTS AND TARGET chanbase_cli AND NOT CHANBASE_SANITIZE
   AND NOT CMAKE_CROSSCOMPILING)
  if(NOT CHANBASE_PYTHON)
    message(FATAL_ERROR "python3 not found: run tools/deps.sh pkg")
  endif()
  add_test(NAME chanbase_install
    COMMAND ${PROJECT_SOURCE_DIR}/tests/install/run.sh ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/install-test ${CMAKE_COMMAND}
            ${CMAKE_C_COMPILER} ${CHANBASE_PYTHON})

  # The Python binding against this build's library and tool.
  add_test(NAME chanbase_python
    COMMAND ${PROJECT_SOURCE_DIR}/python/run-tests.sh ${CHANBASE_PYTHON}
            -q -p no:cacheprovider
            --basetemp=${CMAKE_BINARY_DIR}/python-tests
            --junitxml=${CMAKE_BINARY_DIR}/python-tests.xml)
  set_tests_properties(chanbase_python PROPERTIES ENVIRONMENT
    "CHANBASE_LIBRARY=$<TARGET_FILE:chanbase>;CHANBASE_TOOL_LIBRARY=$<TARGET_FILE:chanbase_tool_shared>;CHANBASE_TOOL=$<TARGET_FILE:chanbase_cli>;PYTHONDONTWRITEBYTECODE=1")
endif()
