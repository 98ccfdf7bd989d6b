# Cross build of the 64-bit Windows test build (mingw-w64 x86_64, posix thread model): the whole
# product and its tests, run under 64-bit Wine where no 32-bit program runs.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QLVN_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
