# Shared part of the MinGW-w64 toolchain files; the including file sets
# CHANBASE_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: GoogleTest needs std::mutex, which the win32
# model's libstdc++ lacks. Its winpthread is linked statically (Windows.cmake).
find_program(CHANBASE_MINGW_CC NAMES ${CHANBASE_MINGW_TRIPLE}-gcc-posix
                                     ${CHANBASE_MINGW_TRIPLE}-gcc)
find_program(CHANBASE_MINGW_CXX NAMES ${CHANBASE_MINGW_TRIPLE}-g++-posix
                                      ${CHANBASE_MINGW_TRIPLE}-g++)
set(CMAKE_C_COMPILER ${CHANBASE_MINGW_CC})
set(CMAKE_CXX_COMPILER ${CHANBASE_MINGW_CXX})
set(CMAKE_RC_COMPILER ${CHANBASE_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${CHANBASE_MINGW_TRIPLE}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${CHANBASE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
