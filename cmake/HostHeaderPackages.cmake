# CLI11 and nlohmann-json for a cross build: both are header-only, so the
# build machine's packages serve any target. Their CMake configs are read for
# the targets, versions and definitions they set, but their include directory
# is the build machine's /usr/include, whose C library headers would shadow
# MinGW's. Each target is pointed instead at a directory of this build tree
# holding a link to its own header tree and nothing else.
#   chanbase_host_header_package(PACKAGE TARGET HEADER_DIR)
# sets PACKAGE_FOUND in the caller when TARGET is there afterwards.

function(chanbase_host_header_package package target header_dir)
  if(NOT TARGET ${target})
    find_package(${package} CONFIG QUIET NO_CMAKE_FIND_ROOT_PATH)
  endif()
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT imported OR NOT dirs)
    return()
  endif()
  set(source "")
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY "${dir}/${header_dir}")
      set(source "${dir}/${header_dir}")
      break()
    endif()
  endforeach()
  if(NOT source)
    message(STATUS "${package}: no ${header_dir}/ under ${dirs}")
    return()
  endif()
  set(only ${CMAKE_BINARY_DIR}/host-headers/${package})
  file(MAKE_DIRECTORY ${only})
  file(CREATE_LINK ${source} ${only}/${header_dir} SYMBOLIC)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                             ${only})
  set(${package}_FOUND TRUE PARENT_SCOPE)
endfunction()
