# GoogleTest for every target, the helpers that register test programs, and
# the wine prefix of the tests that run Windows programs.
#
# In the Linux trees each GoogleTest case is a ctest entry of its own, named
# PROGRAM.Suite.Case and found when ctest starts (`ctest -R` selects cases).
# In the Windows trees one entry runs a whole program under wine, since a
# wine start per case would cost minutes (`--gtest_filter` selects cases
# there); it writes its XML report into RVX_RESULTS_DIR under the entry's
# name, from which scripts/test counts the program's cases.

set(RVX_RESULTS_DIR ${CMAKE_BINARY_DIR}/results)
file(MAKE_DIRECTORY ${RVX_RESULTS_DIR})

if(WIN32)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    set(RVX_GTEST_LIBS gtest gtest_main)
else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
    set(RVX_GTEST_LIBS GTest::gtest GTest::gtest_main)
endif()

# Tests that start Windows programs run them in RVX_WINE_PREFIX, with wine's
# own diagnostics off, after the test wine_prefix has made the prefix ready
# (scripts/wine-prefix: both halves, and the null graphics driver, so that
# windows need no display). The prefix is wine's default one, as for the
# scripts, so that the trees share one prefix and its running server.
set(rvx_default_prefix $ENV{WINEPREFIX})
if(NOT rvx_default_prefix)
    set(rvx_default_prefix $ENV{HOME}/.wine)
endif()
set(RVX_WINE_PREFIX ${rvx_default_prefix} CACHE PATH "The wine prefix of the tests")
if(WIN32 OR NOT RVX_SANITIZE)
    add_test(NAME wine_prefix COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/wine-prefix ${RVX_WINE_PREFIX})
    set_tests_properties(wine_prefix PROPERTIES
        FIXTURES_SETUP wine_prefix ENVIRONMENT WINEDEBUG=-all TIMEOUT 1500)
endif()

# rvx_uses_wine(TEST...): the tests start Windows programs under wine.
function(rvx_uses_wine)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 WINEPREFIX=set:${RVX_WINE_PREFIX} WINEDEBUG=set:-all)
    set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED wine_prefix)
endfunction()

# rvx_gtest_tests(PROGRAM [NAME NAME] [FILTER PATTERN] [ENVIRONMENT VAR=VALUE...]
#                 [PROPERTIES PROPERTY VALUE...])
# The ctest entries of a GoogleTest program: those of the cases that the
# gtest filter PATTERN selects (all by default), under NAME (the program's by
# default), run in the current binary folder with the environment variables
# and the test properties given (one value each).
function(rvx_gtest_tests program)
    cmake_parse_arguments(ARG "" "NAME;FILTER" "ENVIRONMENT;PROPERTIES" ${ARGN})
    if(NOT ARG_NAME)
        set(ARG_NAME ${program})
    endif()
    if(WIN32)
        set(filter "")
        if(ARG_FILTER)
            set(filter --gtest_filter=${ARG_FILTER})
        endif()
        # Under wine the Unix root is drive Z:.
        add_test(NAME ${ARG_NAME}
                 COMMAND ${program} ${filter} --gtest_output=xml:Z:${RVX_RESULTS_DIR}/${ARG_NAME}.xml
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        if(ARG_ENVIRONMENT)
            set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
        endif()
        if(ARG_PROPERTIES)
            set_tests_properties(${ARG_NAME} PROPERTIES ${ARG_PROPERTIES})
        endif()
        rvx_uses_wine(${ARG_NAME})
        return()
    endif()
    set(filter "")
    if(ARG_FILTER)
        set(filter TEST_FILTER ${ARG_FILTER})
    endif()
    gtest_discover_tests(${program} TEST_PREFIX ${ARG_NAME}. ${filter}
                         TEST_LIST rvx_${ARG_NAME}_cases NO_PRETTY_VALUES
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                         DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    # The properties of the cases are set once ctest has found them, in a
    # file of its own: there a value may hold several items (ENVIRONMENT),
    # which the discovery would split.
    set(setting "")
    if(ARG_ENVIRONMENT)
        string(APPEND setting " ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
    endif()
    while(ARG_PROPERTIES)
        list(POP_FRONT ARG_PROPERTIES property value)
        string(APPEND setting " ${property} [==[${value}]==]")
    endwhile()
    if(NOT setting)
        return()
    endif()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_properties.cmake)
    file(GENERATE OUTPUT ${file} CONTENT
         "if(rvx_${ARG_NAME}_cases)\n  set_tests_properties(\${rvx_${ARG_NAME}_cases} PROPERTIES${setting})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# rvx_add_gtest(NAME SOURCES source... [LIBS lib...] [PROPERTIES PROPERTY VALUE...])
# A GoogleTest program NAME and its ctest entries.
function(rvx_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${RVX_GTEST_LIBS})
    if(WIN32)
        target_link_options(${name} PRIVATE -static)
    endif()
    rvx_gtest_tests(${name} PROPERTIES ${ARG_PROPERTIES})
endfunction()
