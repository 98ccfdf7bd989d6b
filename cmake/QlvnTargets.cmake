# Settings every target of ours shares; third-party code (googletest) does not get them.

# The library's own texts are Windows-1251 bytes; the sources are UTF-8.
set(QLVN_COMMON_FLAGS -fexec-charset=CP1251 -Wall -Wextra)
if(WIN32)
    list(APPEND QLVN_COMMON_FLAGS -D__USE_MINGW_ANSI_STDIO=1 -DWIN32_LEAN_AND_MEAN -DNOMINMAX)
endif()

function(qlvn_defaults target)
    target_compile_options(${target} PRIVATE ${QLVN_COMMON_FLAGS})
    target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# One GoogleTest program per library. QLVN_SHARDS_<name>, when set, runs it as that many ctest
# entries (<name>_1, <name>_2 ...), each a share of its tests (GoogleTest's sharding), so that a long
# program runs side by side with itself; qlvn_test_env and qlvn_test_properties reach every entry.
#
# In the Windows builds a test program's own sources carry line tables only as debug information
# (qlvn_test_sources): a third of their compile time was the full debug information's, and the code
# is the same. With QLVN_WINE_TESTS off (a machine that cannot run the build's programs under Wine) a
# Windows build makes no test program.
function(qlvn_test_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(WIN32 AND NOT QLVN_WINE_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    qlvn_defaults(${name})
    qlvn_test_sources(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    qlvn_gtest(${name} SHARDS "${QLVN_SHARDS_${name}}" COMMAND ${name} --gtest_color=no)
endfunction()

# The compile flags of a test program's own sources in the Windows builds (see qlvn_test_program).
function(qlvn_test_sources target)
    if(WIN32)
        target_compile_options(${target} PRIVATE -g1)
    endif()
endfunction()

# qlvn_gtest(NAME [SHARDS N] [MANAGED] COMMAND PROGRAM ARGS...): the ctest entries of a GoogleTest
# run, NAME or NAME_1 .. NAME_N; under Wine each in a prefix of its own (qlvn_wine_test, which MANAGED
# is passed to).
function(qlvn_gtest name)
    cmake_parse_arguments(ARG "MANAGED" "SHARDS" "COMMAND" ${ARGN})
    set(managed)
    if(ARG_MANAGED)
        set(managed MANAGED)
    endif()
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
        add_test(NAME ${name} COMMAND ${ARG_COMMAND})
        set(entries ${name})
    else()
        set(entries)
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(index RANGE ${last})
            math(EXPR number "${index} + 1")
            add_test(NAME ${name}_${number} COMMAND ${ARG_COMMAND})
            set_property(TEST ${name}_${number} PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${ARG_SHARDS}
                                                                      GTEST_SHARD_INDEX=${index})
            list(APPEND entries ${name}_${number})
        endforeach()
    endif()
    set_property(GLOBAL PROPERTY QLVN_TESTS_${name} ${entries})
    foreach(entry ${entries})
        set_tests_properties(${entry} PROPERTIES TIMEOUT 600)
        qlvn_wine_test(${entry} ${managed})
    endforeach()
endfunction()

# The ctest entries of a test program or run (see qlvn_gtest), or the test NAME itself; none when
# neither is there (a program this build does not make).
function(qlvn_test_entries name out)
    get_property(entries GLOBAL PROPERTY QLVN_TESTS_${name})
    if(NOT entries AND TEST ${name})
        set(entries ${name})
    endif()
    set(${out} ${entries} PARENT_SCOPE)
endfunction()

# qlvn_test_env(NAME VAR=VALUE...): adds to the environment of every entry of NAME.
function(qlvn_test_env name)
    qlvn_test_entries(${name} entries)
    foreach(entry ${entries})
        set_property(TEST ${entry} APPEND PROPERTY ENVIRONMENT ${ARGN})
    endforeach()
endfunction()

# qlvn_test_properties(NAME PROP VALUE...): set_tests_properties on every entry of NAME.
function(qlvn_test_properties name)
    qlvn_test_entries(${name} entries)
    if(entries)
        set_tests_properties(${entries} PROPERTIES ${ARGN})
    endif()
endfunction()

# A test that runs under Wine (tools/wine-run) is skipped, not failed, on a machine that runs no
# 32-bit x86 program: wine-run then exits with 77. Each runs in a Wine prefix of its own, a copy of
# one made once per build, so with a wineserver of its own: no run waits for the processes of another
# and no named object of one meets another's. Their windows are not managed (QLVN_WINE_MANAGED in
# tools/wine-run): where no window manager runs, Wine would wait for one at each top-level window
# hidden or shown again. MANAGED keeps Wine's default for a test that needs it.
function(qlvn_wine_test name)
    cmake_parse_arguments(ARG "MANAGED" "" "" ${ARGN})
    if(WIN32)
        set(managed N)
        if(ARG_MANAGED)
            set(managed Y)
        endif()
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT QLVN_WINEPREFIX=${CMAKE_BINARY_DIR}/wine/${name}
                                                             QLVN_WINE_TEMPLATE=${CMAKE_BINARY_DIR}/wine/template
                                                             QLVN_WINE_MANAGED=${managed})
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
endfunction()
