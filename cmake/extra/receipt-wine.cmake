# The Windows raw spooler, tested under wine64, whose spooler hands the job to
# the test cupsd. Exit code 77: no test cupsd to print to.
include(${PROJECT_SOURCE_DIR}/cmake/QelWine.cmake)
qel_add_wine_test(win32.WinRawSpooler.wine
  PROGRAM WinRawSpoolerWine
  SCRIPT ${PROJECT_SOURCE_DIR}/tests/print/win32/spool-under-wine.sh
  SOURCES ${PROJECT_SOURCE_DIR}/src/app/print/win32/WinRawSpooler.cpp
          ${PROJECT_SOURCE_DIR}/tests/print/win32/WinRawSpoolerWine.cpp
  HEADERS ${PROJECT_SOURCE_DIR}/src/app/print/win32/WinRawSpooler.h
          ${PROJECT_SOURCE_DIR}/src/app/print/RawSpooler.h
          ${PROJECT_SOURCE_DIR}/src/app/print/SpoolError.h
  LIBS -lwinspool
  SKIP_RETURN_CODE 77)
