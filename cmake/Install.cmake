# Installing on Linux: `cmake --install BUILD --prefix P` puts the library
# (with its SONAME), the public headers, the chanbase tool and its man page,
# a pkg-config file, a relocatable CMake package and the Python package
# under P, in the places GNUInstallDirs names; `make deb` packs the same
# files with CPack. Windows hosts get the kit of cmake/Windows.cmake instead;
# other systems (the WebAssembly build among them) install nothing from
# here. Included by the top CMakeLists.txt once every target exists.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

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

install(TARGETS chanbase EXPORT chanbaseTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The whole directory: every public header a host may include.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/chanbase
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

# The tool's workflows for scripts and hosts (ChanbaseTool.h), beside the
# library it works through.
if(TARGET chanbase_tool_shared)
  set_target_properties(chanbase_tool_shared PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS chanbase_tool_shared LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# ---- CMake package: find_package(chanbase) gives chanbase::chanbase -------
set(CHANBASE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/chanbase)
install(EXPORT chanbaseTargets
  NAMESPACE chanbase::
  DESTINATION ${CHANBASE_CMAKE_DIR})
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
  DESTINATION ${CHANBASE_CMAKE_DIR})

# ---- pkg-config ------------------------------------------------------------
# Written at install time, so that its prefix is the one installed into
# (`--prefix`, or /usr in the Debian package), not the one configured.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/chanbase.pc.in\"
                 \"${CMAKE_BINARY_DIR}/pkgconfig/chanbase.pc\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/pkgconfig/chanbase.pc\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")

# ---- The tool and its man page ---------------------------------------------
if(TARGET chanbase_cli)
  # The tool finds the library it came with, wherever the tree is moved.
  file(RELATIVE_PATH chanbase_bin_to_lib /${CMAKE_INSTALL_BINDIR}
       /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(chanbase_cli PROPERTIES
    INSTALL_RPATH "$ORIGIN/${chanbase_bin_to_lib}")
  install(TARGETS chanbase_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # Made from the built tool's own --help and each command's, so the page
  # lists every command the tool has.
  find_program(CHANBASE_HELP2MAN help2man)
  if(NOT CHANBASE_HELP2MAN)
    message(FATAL_ERROR "help2man not found: run tools/deps.sh pkg, or "
                        "configure with -DCHANBASE_BUILD_CLI=OFF")
  endif()
  set(CHANBASE_MAN_PAGE ${CMAKE_BINARY_DIR}/man/chanbase.1.gz)
  add_custom_command(OUTPUT ${CHANBASE_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -DCHANBASE=$<TARGET_FILE:chanbase_cli>
            -DHELP2MAN=${CHANBASE_HELP2MAN} -DVERSION=${PROJECT_VERSION}
            -DOUT=${CHANBASE_MAN_PAGE}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS chanbase_cli ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the chanbase man page"
    VERBATIM)
  add_custom_target(chanbase_man ALL DEPENDS ${CHANBASE_MAN_PAGE})
  install(FILES ${CHANBASE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# ---- The Python binding ----------------------------------------------------
# Where Debian's python3 looks (/usr/lib/python3/dist-packages); with another
# prefix, PYTHONPATH names the folder. The link beside the modules leads to
# the library of the same tree, which the binding looks for there.
set(CHANBASE_PYTHON_DIR lib/python3/dist-packages CACHE STRING
    "Folder under the prefix for the Python package chanbase")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/chanbase
  DESTINATION ${CHANBASE_PYTHON_DIR}
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed"
  PATTERN "__pycache__" EXCLUDE)
foreach(chanbase_linked libchanbase libchanbase-tool)
  set(chanbase_linked ${chanbase_linked}.so.${PROJECT_VERSION_MAJOR})
  file(RELATIVE_PATH chanbase_python_to_lib /${CHANBASE_PYTHON_DIR}/chanbase
       /${CMAKE_INSTALL_LIBDIR}/${chanbase_linked})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CHANBASE_PYTHON_DIR}/chanbase/${chanbase_linked}\")
    message(STATUS \"Installing: \${link}\")
    file(CREATE_LINK \"${chanbase_python_to_lib}\"
         \"\${link}\" SYMBOLIC)
  ")
endforeach()

# ---- Debian package (make deb) ---------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chanbase)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "channel database library and tool for a satellite receiver")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Chanbase reads, edits and writes the channel database file of a digital
satellite receiver: its satellites, transponders and programs. This package
holds the shared library libchanbase.so.1, its C headers with a pkg-config
file and a CMake package for host developers, the chanbase command-line
tool with its man page, and the Python module chanbase over the library.")
set(CPACK_PACKAGE_CONTACT "Chanbase developers <chanbase@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
# The pkg-config file takes its prefix at install time: /usr, not the
# staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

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
            --basetemp=${CMAKE_BINARY_DIR}/python-tests)
  set_tests_properties(chanbase_python PROPERTIES ENVIRONMENT
    "CHANBASE_LIBRARY=$<TARGET_FILE:chanbase>;CHANBASE_TOOL_LIBRARY=$<TARGET_FILE:chanbase_tool_shared>;CHANBASE_TOOL=$<TARGET_FILE:chanbase_cli>;PYTHONDONTWRITEBYTECODE=1")
endif()
