# libFuzzer targets for the report formula language, the .NET number and date
# formats, the JSON reader with the models' reads, and the report layout reader
# with the renderer. The main build is GCC; these are built apart with clang and
# the sanitizers, from the few sources the fuzzed code needs.
find_program(QEL_FUZZ_CXX NAMES clang++-14 clang++)
if(NOT QEL_FUZZ_CXX)
  message(FATAL_ERROR "clang++ is needed for the fuzz targets: run scripts/setup (clang, libclang-rt-14-dev)")
endif()

set(QEL_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(QEL_FUZZ_SRC ${PROJECT_SOURCE_DIR}/fuzz)
set(QEL_FUZZ_FLAGS -std=c++20 -g -O1 -fPIC -Wall -Wextra
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
  -fsanitize-ignorelist=${QEL_FUZZ_SRC}/sanitizer-ignore.txt)
find_package(QCoro6 REQUIRED COMPONENTS Core) # the barcode fonts' header names its loading task
pkg_check_modules(QEL_FUZZ_QRCODEGEN REQUIRED qrcodegencpp)
set(_qel_fuzz_includes -I${PROJECT_SOURCE_DIR}/src/app)
set(_qel_fuzz_dirs ${QEL_FUZZ_QRCODEGEN_INCLUDE_DIRS})
foreach(target Qt6::Core Qt6::Gui QCoro6::Core)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  list(APPEND _qel_fuzz_dirs ${dirs})
endforeach()
# The compiler's own system folder stays last in its search order.
list(REMOVE_DUPLICATES _qel_fuzz_dirs)
list(REMOVE_ITEM _qel_fuzz_dirs /usr/include)
foreach(dir IN LISTS _qel_fuzz_dirs)
  list(APPEND _qel_fuzz_includes -isystem ${dir})
endforeach()

# One object per source, shared by the targets; DEPFILE tracks the headers.
function(qel_fuzz_object src out_var)
  string(REPLACE "/" "_" name ${src})
  set(obj ${QEL_FUZZ_DIR}/obj/${name}.o)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${QEL_FUZZ_CXX} ${QEL_FUZZ_FLAGS} -fsanitize=fuzzer-no-link ${_qel_fuzz_includes}
            -MD -MF ${obj}.d -c ${PROJECT_SOURCE_DIR}/${src} -o ${obj}
    DEPENDS ${PROJECT_SOURCE_DIR}/${src}
    DEPFILE ${obj}.d
    COMMENT "Building fuzz object ${src}"
    VERBATIM)
  set(${out_var} ${obj} PARENT_SCOPE)
endfunction()

set(_qel_fuzz_format_sources
  src/app/core/Clock.cpp
  src/app/core/Rounding.cpp
  src/app/print/AggregateMemo.cpp
  src/app/print/NetCustomFormat.cpp
  src/app/print/NetDate.cpp
  src/app/print/NetDec.cpp
  src/app/print/NetNumber.cpp
  src/app/print/ReportFormula.cpp
  src/app/print/TextFields.cpp)
set(_qel_fuzz_json_sources
  src/app/net/IsoTime.cpp
  src/app/net/ItemNames.cpp
  src/app/net/Js.cpp
  src/app/net/Json.cpp
  src/app/net/JsonObject.cpp
  src/app/net/JsonValue.cpp
  src/app/net/PosItem.cpp)
set(_qel_fuzz_render_sources
  ${_qel_fuzz_format_sources}
  ${_qel_fuzz_json_sources}
  src/app/core/AppAssets.cpp
  src/app/print/BandPrint.cpp
  src/app/print/BarcodeFonts.cpp
  src/app/print/CodeImage.cpp
  src/app/print/ModulePng.cpp
  src/app/print/PageGeometry.cpp
  src/app/print/ReportRenderer.cpp)

# Each source is built once and shared by the targets that need it.
set(_qel_fuzz_built)
function(qel_fuzz_objects out_var)
  set(objects)
  foreach(src IN LISTS ARGN)
    string(REPLACE "/" "_" name ${src})
    set(obj ${QEL_FUZZ_DIR}/obj/${name}.o)
    if(NOT src IN_LIST _qel_fuzz_built)
      qel_fuzz_object(${src} obj)
      list(APPEND _qel_fuzz_built ${src})
      set(_qel_fuzz_built ${_qel_fuzz_built} PARENT_SCOPE)
    endif()
    list(APPEND objects ${obj})
  endforeach()
  set(${out_var} ${objects} PARENT_SCOPE)
endfunction()

set(_qel_fuzz_programs)
function(qel_fuzz_program target sources libraries)
  qel_fuzz_objects(objects fuzz/${target}_fuzz.cpp ${sources})
  set(_qel_fuzz_built ${_qel_fuzz_built} PARENT_SCOPE)
  set(program ${QEL_FUZZ_DIR}/fuzz_${target})
  add_custom_command(OUTPUT ${program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QEL_FUZZ_DIR}/corpus_${target}
    COMMAND ${QEL_FUZZ_CXX} ${QEL_FUZZ_FLAGS} ${objects} ${libraries} -o ${program}
    DEPENDS ${objects}
    COMMENT "Linking fuzz_${target}"
    VERBATIM)
  list(APPEND _qel_fuzz_programs ${program})
  set(_qel_fuzz_programs ${_qel_fuzz_programs} PARENT_SCOPE)
  # New inputs go to the build's corpus; the seeds in the tree are only read.
  add_test(NAME fuzz_${target}
    COMMAND ${program} -max_total_time=30 -timeout=10 -rss_limit_mb=2048 -max_len=4096
            -dict=${QEL_FUZZ_SRC}/${target}.dict -artifact_prefix=${QEL_FUZZ_DIR}/${target}-
            ${QEL_FUZZ_DIR}/corpus_${target} ${QEL_FUZZ_SRC}/seeds/${target}
    WORKING_DIRECTORY ${QEL_FUZZ_DIR})
  set_tests_properties(fuzz_${target} PROPERTIES TIMEOUT 120)
endfunction()

set(_qel_fuzz_core $<TARGET_FILE:Qt6::Core>)
set(_qel_fuzz_gui $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Core> ${QEL_FUZZ_QRCODEGEN_LINK_LIBRARIES})
qel_fuzz_program(formula "${_qel_fuzz_format_sources}" "${_qel_fuzz_core}")
qel_fuzz_program(number_format "${_qel_fuzz_format_sources}" "${_qel_fuzz_core}")
qel_fuzz_program(json "${_qel_fuzz_json_sources}" "${_qel_fuzz_core}")
qel_fuzz_program(report_layout "${_qel_fuzz_render_sources}" "${_qel_fuzz_gui}")
add_custom_target(fuzzers ALL DEPENDS ${_qel_fuzz_programs})
