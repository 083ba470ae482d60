# Precompiled headers: the Qt, QCoro and standard headers nearly every source pulls.
# Only outside headers belong here, so editing one of ours never rebuilds the world.
# GCC takes a header only where every define it was made with is defined alike, so each
# side's header is made by a target of its own that carries no more than the defines
# every user shares (the app library's public ones; for tests, gtest's too). QtTest
# stays out: its headers read QT_TESTCASE_BUILDDIR, which differs per folder. A target
# that cannot use its side's header gets -Winvalid-pch's warning, and the build is no
# longer clean.
include_guard(GLOBAL)

set(QEL_PCH_HEADERS
  <algorithm> <chrono> <cmath> <exception> <functional> <memory> <optional>
  <stdexcept> <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QMap> <QObject> <QPointer>
  <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QVariant>
  <QImage> <QPainter>
  <QAbstractButton> <QApplication> <QHBoxLayout> <QLineEdit> <QScrollArea>
  <QVBoxLayout> <QWidget>
  <QCoro/QCoroTask>)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/qel_pch_anchor.cpp CONTENT "// Only the precompiled header is built from this target.\n")

function(_qel_pch_owner name)
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/qel_pch_anchor.cpp)
  set_target_properties(${name} PROPERTIES QEL_NO_PCH TRUE)
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

# Called where app is made, whose outside libraries are imported there: the owners take
# those, not app itself, which uses their header.
function(qel_pch_owners)
  get_target_property(uses app INTERFACE_LINK_LIBRARIES)
  _qel_pch_owner(qel_pch_app ${uses})
  target_precompile_headers(qel_pch_app PRIVATE ${QEL_PCH_HEADERS})
  _qel_pch_owner(qel_pch_tests ${uses} GTest::gtest GTest::gmock)
  target_precompile_headers(qel_pch_tests PRIVATE ${QEL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

function(qel_app_pch target)
  target_precompile_headers(${target} REUSE_FROM qel_pch_app)
endfunction()

function(qel_test_pch target)
  target_precompile_headers(${target} REUSE_FROM qel_pch_tests)
endfunction()

# Whether target reaches lib through the project's own libraries it links.
function(_qel_links_to target lib out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    return()
  endif()
  foreach(link IN LISTS links)
    if(link STREQUAL lib)
      set(${out_var} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${link} AND NOT link MATCHES "::")
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported)
        _qel_links_to(${link} ${lib} found)
        if(found)
          set(${out_var} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endif()
  endforeach()
endfunction()

function(_qel_targets_below dir out_var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _qel_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# Called once all targets exist, so a helper program or test area added later gets
# the header of its side without a line of its own. QEL_NO_PCH opts a target out.
function(qel_precompile_all)
  _qel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(opted_out ${target} QEL_NO_PCH)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" OR opted_out)
      continue()
    endif()
    if(target STREQUAL "qel_test_support")
      qel_test_pch(${target})
      continue()
    endif()
    _qel_links_to(${target} qel_test_support tests_side)
    if(tests_side)
      qel_test_pch(${target})
      continue()
    endif()
    if(target STREQUAL "app")
      qel_app_pch(${target})
      continue()
    endif()
    _qel_links_to(${target} app app_side)
    if(app_side)
      qel_app_pch(${target})
    endif()
  endforeach()
endfunction()
