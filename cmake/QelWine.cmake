# Windows halves of the platform layers are Qt-free; each is cross-compiled with
# mingw-w64 into a test program that ctest runs under wine64 in a fresh prefix.
include_guard(GLOBAL)
find_program(QEL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(QEL_WINE64 wine64 HINTS /usr/lib/wine)
find_program(QEL_WINESERVER wineserver HINTS /usr/lib/wine)

# qel_add_wine_test(<test name> PROGRAM <exe name> SCRIPT <runner script>
#                   SOURCES <cpp...> [HEADERS <h...>] [LIBS <-lfoo...>] [SKIP_RETURN_CODE <n>])
function(qel_add_wine_test test_name)
  cmake_parse_arguments(W "" "PROGRAM;SCRIPT;SKIP_RETURN_CODE" "SOURCES;HEADERS;LIBS" ${ARGN})
  if(NOT QEL_MINGW_CXX OR NOT QEL_WINE64 OR NOT QEL_WINESERVER)
    add_test(NAME ${test_name}
      COMMAND sh -c "echo 'mingw-w64 or wine64 is missing: run scripts/setup' >&2; exit 1")
    return()
  endif()
  set(exe ${CMAKE_BINARY_DIR}/win32/${W_PROGRAM}.exe)
  add_custom_command(OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/win32
    COMMAND ${QEL_MINGW_CXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -static
            -I${PROJECT_SOURCE_DIR}/src/app -I${PROJECT_SOURCE_DIR}/src
            -I${PROJECT_SOURCE_DIR}/tests ${W_SOURCES} -o ${exe} ${W_LIBS}
    DEPENDS ${W_SOURCES} ${W_HEADERS} ${PROJECT_SOURCE_DIR}/tests/support/win32/WineChecks.h
    COMMENT "Cross-compiling ${W_PROGRAM}"
    VERBATIM)
  add_custom_target(${W_PROGRAM}_program ALL DEPENDS ${exe})
  add_test(NAME ${test_name}
    COMMAND ${W_SCRIPT} ${QEL_WINE64} ${QEL_WINESERVER} ${CMAKE_BINARY_DIR}/wine/${W_PROGRAM} ${exe})
  # Prefixes booting side by side under load have failed to load kernel32.dll.
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine)
  if(W_SKIP_RETURN_CODE)
    set_tests_properties(${test_name} PROPERTIES SKIP_RETURN_CODE ${W_SKIP_RETURN_CODE})
  endif()
endfunction()
