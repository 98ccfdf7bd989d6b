# The reference parser the formula engine's differential tests compare with: muparser of the build
# machine (tools/install-deps installs libmuparser-dev). Without it the comparisons with muparser
# compile to nothing; the comparisons with the C library's long double functions still run.
if(NOT WIN32 AND TARGET kelm_formula_tests)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(MUPARSER QUIET IMPORTED_TARGET muparser)
    endif()
    if(MUPARSER_FOUND)
        target_link_libraries(kelm_formula_tests PRIVATE PkgConfig::MUPARSER)
        target_compile_definitions(kelm_formula_tests PRIVATE QLVN_HAVE_MUPARSER=1)
    else()
        message(WARNING "muparser not found (tools/install-deps installs libmuparser-dev): "
                        "no differential test against it")
    endif()
endif()
