# GoogleTest from the sources the distribution ships, so that every build
# (native, sanitized, cross-compiled) gets a framework built its own way.
set(CHANBASE_GTEST_SOURCE "/usr/src/googletest" CACHE PATH
    "GoogleTest source tree")
if(EXISTS "${CHANBASE_GTEST_SOURCE}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory("${CHANBASE_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest"
                   EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
