# The Windows raw spooler is Qt-free; it is cross-compiled with mingw-w64 into a
# test program that ctest runs under wine64, whose spooler hands the job to
# the test cupsd.
find_program(QEL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(QEL_WINE64 wine64 HINTS /usr/lib/wine)
find_program(QEL_WINESERVER wineserver HINTS /usr/lib/wine)

set(spool_test_name win32.WinRawSpooler.wine)
if(NOT QEL_MINGW_CXX OR NOT QEL_WINE64 OR NOT QEL_WINESERVER)
  add_test(NAME ${spool_test_name}
    COMMAND sh -c "echo 'mingw-w64 or wine64 is missing: run scripts/setup' >&2; exit 1")
  return()
endif()

set(spool_sources
  ${PROJECT_SOURCE_DIR}/src/app/print/win32/WinRawSpooler.cpp
  ${PROJECT_SOURCE_DIR}/tests/print/win32/WinRawSpoolerWine.cpp)
set(spool_exe ${CMAKE_BINARY_DIR}/win32/WinRawSpoolerWine.exe)
add_custom_command(OUTPUT ${spool_exe}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/win32
  COMMAND ${QEL_MINGW_CXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -static
          -I${PROJECT_SOURCE_DIR}/src/app ${spool_sources} -o ${spool_exe} -lwinspool
  DEPENDS ${spool_sources}
          ${PROJECT_SOURCE_DIR}/src/app/print/win32/WinRawSpooler.h
          ${PROJECT_SOURCE_DIR}/src/app/print/RawSpooler.h
          ${PROJECT_SOURCE_DIR}/src/app/print/SpoolError.h
  COMMENT "Cross-compiling the Windows raw spooler's test program"
  VERBATIM)
add_custom_target(spool_wine_program ALL DEPENDS ${spool_exe})

add_test(NAME ${spool_test_name}
  COMMAND ${PROJECT_SOURCE_DIR}/tests/print/win32/spool-under-wine.sh
          ${QEL_WINE64} ${QEL_WINESERVER} ${CMAKE_BINARY_DIR}/wine/spool ${spool_exe})
# Exit code 77: no test cupsd to print to.
set_tests_properties(${spool_test_name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
