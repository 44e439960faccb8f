# The Windows tree: GoogleTest from Debian's sources, and every test program run under Wine in
# a prefix of this tree's own (made once, by the wine_prefix fixture; no display needed).

set(MORAVEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MORAVEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: its warnings are not ours to fix.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

# ball.bmp and the icon are drawn by the Linux tree's make_art (it needs QtGui).
set(MORAVEL_ART_DIR "" CACHE PATH "The art folder of a Linux build tree (build/release/art)")
if(NOT EXISTS "${MORAVEL_ART_DIR}/ball.bmp")
    message(FATAL_ERROR "MORAVEL_ART_DIR must name a Linux tree's art folder with ball.bmp")
endif()

set(MORAVEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
find_program(MORAVEL_WINE wine REQUIRED)
find_program(MORAVEL_WINESERVER wineserver REQUIRED)
# Test programs run through this; so do the custom commands that run a built program.
set(MORAVEL_WINE_ENV
    WINEPREFIX=${MORAVEL_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${MORAVEL_WINE_ENV}
    ${MORAVEL_WINE})

add_test(NAME Wine.MakePrefix
    COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${MORAVEL_WINEPREFIX} --serve)
set_tests_properties(Wine.MakePrefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
add_test(NAME Wine.StopServer
    COMMAND sh -c "WINEPREFIX='${MORAVEL_WINEPREFIX}' '${MORAVEL_WINESERVER}' -k || true")
set_tests_properties(Wine.StopServer PROPERTIES FIXTURES_CLEANUP wine)

# Adds a GoogleTest program, one ctest test that runs it whole under Wine (listing its tests
# one by one would start Wine once for each at build time).
function(moravel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
endfunction()

# The programs take ball.bmp from their own folder, as on Linux.
set(MORAVEL_BALL_BMP ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ball.bmp)

# The Windows-only sources under clang-tidy, which the Linux tree's ClangTidy test cannot
# compile (tests/reliability/run-clang-tidy-windows.sh).
find_program(MORAVEL_CLANG_TIDY clang-tidy-14)
if(MORAVEL_CLANG_TIDY)
    add_test(NAME ClangTidy.WindowsSourcesHaveNoFindings
        COMMAND ${PROJECT_SOURCE_DIR}/tests/reliability/run-clang-tidy-windows.sh
                ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    set_tests_properties(ClangTidy.WindowsSourcesHaveNoFindings PROPERTIES TIMEOUT 600 COST 50)
endif()
