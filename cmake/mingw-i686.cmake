# Cross build of the 32-bit Windows binaries with mingw-w64 (i686, posix thread model).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QLVN_MINGW_PREFIX i686-w64-mingw32)
# Doubles in SSE2 registers, as the 64-bit build has them: without this the compiler keeps them in the
# x87 unit's 80-bit registers and a comparison or trunc on a computed double can come out otherwise
# than in the 64-bit twin. Every processor that runs a supported Windows has SSE2. Callers from
# Windows align the stack to 4 bytes only, so functions that keep SSE values on it realign it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
