# The Windows protector of the saved sign-in, tested under wine64.
include(${PROJECT_SOURCE_DIR}/cmake/QelWine.cmake)
qel_add_wine_test(win32.DpapiProtector.wine
  PROGRAM DpapiProtectorWine
  SCRIPT ${PROJECT_SOURCE_DIR}/tests/core/win32/run-under-wine.sh
  SOURCES ${PROJECT_SOURCE_DIR}/src/app/core/win32/DpapiProtector.cpp
          ${PROJECT_SOURCE_DIR}/tests/core/win32/DpapiProtectorWine.cpp
  HEADERS ${PROJECT_SOURCE_DIR}/src/app/core/win32/DpapiProtector.h)
