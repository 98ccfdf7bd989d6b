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

# One GoogleTest program per library, registered with ctest as one test.
function(qlvn_test_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    qlvn_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    qlvn_wine_test(${name})
endfunction()

# A test that runs under Wine (tools/wine-run) is skipped, not failed, on a machine that runs no
# 32-bit x86 program: wine-run then exits with 77.
function(qlvn_wine_test name)
    if(WIN32)
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
endfunction()
