# The program folder: the binaries and the files the product ships beside them (detection presets,
# language selector and file, help pages). The build copies data/ there, so a build directory runs
# like an installed copy.
set(QLVN_PROGRAM_DIR ${CMAKE_BINARY_DIR}/program)

# Every file below data/ keeps its place below the program folder; dot files (git's) stay behind.
file(GLOB_RECURSE qlvn_data_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/data
     ${CMAKE_SOURCE_DIR}/data/*)
list(FILTER qlvn_data_files EXCLUDE REGEX "(^|/)\\.")
set(qlvn_data_outputs)
foreach(file ${qlvn_data_files})
    add_custom_command(
        OUTPUT ${QLVN_PROGRAM_DIR}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/${file}
                ${QLVN_PROGRAM_DIR}/${file}
        DEPENDS ${CMAKE_SOURCE_DIR}/data/${file}
        COMMENT "Program folder: ${file}"
        VERBATIM)
    list(APPEND qlvn_data_outputs ${QLVN_PROGRAM_DIR}/${file})
endforeach()
add_custom_target(qlvn_data ALL DEPENDS ${qlvn_data_outputs})

# The hook library's and the panel's tests read the shipped files where the build put them, named by
# QLVN_TEST_PROGRAM_DIR in the generated header "QlvnTestProgramDir.h": only the tests that include it
# depend on the build's folder, so that the rest compile from the cache in a clone elsewhere. Deferred
# to the end of the top-level directory, when the test program exists.
function(qlvn_data_for_tests)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/QlvnTestProgramDir.h
         CONTENT "// Made by the build: the program folder of this build, holding the shipped files.\n#pragma once\n#define QLVN_TEST_PROGRAM_DIR \"${QLVN_PROGRAM_DIR}\"\n")
    foreach(program hooklib_tests hooklib_panel_tests)
        if(TARGET ${program})
            add_dependencies(${program} qlvn_data)
            target_include_directories(${program} PRIVATE ${CMAKE_BINARY_DIR}/generated)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qlvn_data_for_tests)
