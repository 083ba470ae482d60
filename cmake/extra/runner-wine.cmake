# The Windows single instance, arguments and title bar of the program, tested
# under wine64 by starting the test program twice as "qelfield.exe".
include(${PROJECT_SOURCE_DIR}/cmake/QelWine.cmake)
set(win ${PROJECT_SOURCE_DIR}/src/runner/win32)
qel_add_wine_test(win32.QelRorodInstance.wine
  PROGRAM qelfield
  SCRIPT ${PROJECT_SOURCE_DIR}/tests/runner/win32/instance-under-wine.sh
  SOURCES ${win}/WinInstance.cpp ${win}/WinArguments.cpp ${win}/WinTitleBar.cpp
          ${PROJECT_SOURCE_DIR}/tests/runner/win32/QelfieldWine.cpp
  HEADERS ${win}/WinInstance.h ${win}/WinArguments.h ${win}/WinTitleBar.h
  LIBS -lshell32 -ldwmapi)
