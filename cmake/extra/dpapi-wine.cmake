# The Windows protector of the saved sign-in is Qt-free; it is cross-compiled
# with mingw-w64 into a test program that ctest runs under wine64.
find_program(QEL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(QEL_WINE64 wine64 HINTS /usr/lib/wine)
find_program(QEL_WINESERVER wineserver HINTS /usr/lib/wine)

set(dpapi_test_name win32.DpapiProtector.wine)
if(NOT QEL_MINGW_CXX OR NOT QEL_WINE64 OR NOT QEL_WINESERVER)
  add_test(NAME ${dpapi_test_name}
    COMMAND sh -c "echo 'mingw-w64 or wine64 is missing: run scripts/setup' >&2; exit 1")
  return()
endif()

set(dpapi_sources
  ${PROJECT_SOURCE_DIR}/src/app/core/win32/DpapiProtector.cpp
  ${PROJECT_SOURCE_DIR}/tests/core/win32/DpapiProtectorWine.cpp)
set(dpapi_exe ${CMAKE_BINARY_DIR}/win32/DpapiProtectorWine.exe)
add_custom_command(OUTPUT ${dpapi_exe}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/win32
  COMMAND ${QEL_MINGW_CXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -static
          -I${PROJECT_SOURCE_DIR}/src/app ${dpapi_sources} -o ${dpapi_exe}
  DEPENDS ${dpapi_sources} ${PROJECT_SOURCE_DIR}/src/app/core/win32/DpapiProtector.h
  COMMENT "Cross-compiling the Windows protector's test program"
  VERBATIM)
add_custom_target(dpapi_wine_program ALL DEPENDS ${dpapi_exe})

add_test(NAME ${dpapi_test_name}
  COMMAND ${PROJECT_SOURCE_DIR}/tests/core/win32/run-under-wine.sh
          ${QEL_WINE64} ${QEL_WINESERVER} ${CMAKE_BINARY_DIR}/wine/dpapi ${dpapi_exe})
set_tests_properties(${dpapi_test_name} PROPERTIES TIMEOUT 300)
