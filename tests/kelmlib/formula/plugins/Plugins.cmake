# Plug-in libraries for the formula engine's project tests: two that offer a function of the same
# name (twice_a, twice_b) and one without the entry points (no_entry). The test program finds them in
# one folder, named by a generated header (under Wine as a Z: path).
if(TARGET kelm_formula_tests)
    set(formulaPluginDir ${CMAKE_BINARY_DIR}/formula-plugins)
    set(formulaPluginSources ${CMAKE_CURRENT_LIST_DIR})

    function(qlvn_formula_plugin name source)
        add_library(${name} MODULE ${formulaPluginSources}/${source})
        qlvn_defaults(${name})
        set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${formulaPluginDir}
                                                 RUNTIME_OUTPUT_DIRECTORY ${formulaPluginDir})
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
        if(WIN32)
            # A DLL carries what it uses of the formula library; the host's heap is the C run time's.
            target_link_libraries(${name} PRIVATE kelm_formula)
        endif()
        add_dependencies(kelm_formula_tests ${name})
    endfunction()

    qlvn_formula_plugin(twice_a Twice.cpp)
    target_compile_definitions(twice_a PRIVATE TWICE_PLUGIN_VARIANT=1)
    qlvn_formula_plugin(twice_b Twice.cpp)
    target_compile_definitions(twice_b PRIVATE TWICE_PLUGIN_VARIANT=2)
    qlvn_formula_plugin(no_entry NoEntryPoints.cpp)

    if(NOT WIN32)
        # On POSIX the plug-ins take the formula classes from the test program itself.
        set_target_properties(kelm_formula_tests PROPERTIES ENABLE_EXPORTS ON)
    endif()
    if(WIN32 AND CMAKE_HOST_UNIX)
        set(formulaPluginPath Z:${formulaPluginDir})
    else()
        set(formulaPluginPath ${formulaPluginDir})
    endif()
    # In a generated header, so that only the test that includes it depends on the build's folder.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/QlvnFormulaPlugins.h
         CONTENT "// Made by the build: where the formula engine's test plug-ins are.\n#pragma once\n#define QLVN_FORMULA_PLUGIN_DIR \"${formulaPluginPath}\"\n#define QLVN_FORMULA_PLUGIN_SUFFIX \"${CMAKE_SHARED_MODULE_SUFFIX}\"\n")
    target_include_directories(kelm_formula_tests PRIVATE ${CMAKE_BINARY_DIR}/generated)
endif()
