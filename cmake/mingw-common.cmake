# What the mingw-w64 toolchain files share; each sets CMAKE_SYSTEM_PROCESSOR and QLVN_MINGW_PREFIX
# first. The posix thread model (std::thread) is named explicitly.
set(CMAKE_SYSTEM_NAME Windows)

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
