# Settings of the Windows build (mingw-w64, see cmake/mingw-w64-x86_64.cmake).

list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

if(CMAKE_CROSSCOMPILING)
    # ctest runs every Windows program under Wine, time-bounded, in the
    # prefix that scripts/wine-prefix.sh makes.
    set(STLVIEW_WINE_PREFIX "${PROJECT_BINARY_DIR}/wineprefix" CACHE PATH
        "Wine prefix the Windows tests run in")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh;${STLVIEW_WINE_PREFIX}")
    # Test cases are listed when ctest runs, under the same Wine session and
    # display as the tests, rather than by starting Wine during the build.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# Every program's manifest makes UTF-8 its code page, so narrow strings (the
# command line, file paths) are UTF-8 as elsewhere rather than the ANSI code
# page, which cannot hold most names. Compiled once at configure time, it is
# linked into each executable.
set(utf8ManifestObject ${PROJECT_BINARY_DIR}/utf8-manifest.res.o)
execute_process(
    COMMAND ${CMAKE_RC_COMPILER} -O coff -o ${utf8ManifestObject} utf8-manifest.rc
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
    RESULT_VARIABLE manifestResult)
if(NOT manifestResult EQUAL 0)
    message(FATAL_ERROR "Could not compile the UTF-8 manifest")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/utf8-manifest.rc ${CMAKE_CURRENT_LIST_DIR}/utf8.manifest)
add_link_options(${utf8ManifestObject})
