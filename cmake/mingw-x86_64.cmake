# Cross build of the 64-bit Windows test build (mingw-w64 x86_64, posix thread model): the libraries
# below the hook engine and their tests, run under 64-bit Wine where no 32-bit program runs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QLVN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QLVN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QLVN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QLVN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QLVN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and tools built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run)
