# Settings of the Windows build (mingw-w64, see cmake/mingw-w64-x86_64.cmake).

list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

if(CMAKE_CROSSCOMPILING)
    # ctest runs every Windows program under Wine, time-bounded, in the
    # prefix that scripts/wine-prefix.sh makes.
    set(STLVIEW_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
        "Wine prefix the Windows tests run in")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${STLVIEW_WINE_PREFIX}")
    # Test cases are listed when ctest runs, under the same Wine session and
    # display as the tests, rather than by starting Wine during the build.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
