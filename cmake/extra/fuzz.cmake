# libFuzzer targets for the report formula language and the .NET number and
# date formats. The main build is GCC; these are built apart with clang and
# the sanitizers, from the few sources the fuzzed code needs (Qt Core only).
find_program(QEL_FUZZ_CXX NAMES clang++-14 clang++)
if(NOT QEL_FUZZ_CXX)
  message(FATAL_ERROR "clang++ is needed for the fuzz targets: run scripts/setup (clang, libclang-rt-14-dev)")
endif()

set(QEL_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(QEL_FUZZ_SRC ${PROJECT_SOURCE_DIR}/fuzz)
set(QEL_FUZZ_FLAGS -std=c++20 -g -O1 -fPIC -Wall -Wextra
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
get_target_property(_qel_qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
set(_qel_fuzz_includes -I${PROJECT_SOURCE_DIR}/src/app)
foreach(dir IN LISTS _qel_qt_includes)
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

set(_qel_fuzz_shared
  src/app/core/Clock.cpp
  src/app/core/Rounding.cpp
  src/app/print/NetCustomFormat.cpp
  src/app/print/NetDate.cpp
  src/app/print/NetDec.cpp
  src/app/print/NetNumber.cpp
  src/app/print/ReportFormula.cpp
  src/app/print/TextFields.cpp)
set(_qel_fuzz_objects)
foreach(src IN LISTS _qel_fuzz_shared)
  qel_fuzz_object(${src} obj)
  list(APPEND _qel_fuzz_objects ${obj})
endforeach()

set(_qel_fuzz_programs)
foreach(target formula number_format)
  qel_fuzz_object(fuzz/${target}_fuzz.cpp main_obj)
  set(program ${QEL_FUZZ_DIR}/fuzz_${target})
  add_custom_command(OUTPUT ${program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QEL_FUZZ_DIR}/corpus_${target}
    COMMAND ${QEL_FUZZ_CXX} ${QEL_FUZZ_FLAGS} ${main_obj} ${_qel_fuzz_objects} $<TARGET_FILE:Qt6::Core> -o ${program}
    DEPENDS ${main_obj} ${_qel_fuzz_objects}
    COMMENT "Linking fuzz_${target}"
    VERBATIM)
  list(APPEND _qel_fuzz_programs ${program})
  # New inputs go to the build's corpus; the seeds in the tree are only read.
  add_test(NAME fuzz_${target}
    COMMAND ${program} -max_total_time=30 -timeout=10 -rss_limit_mb=2048 -max_len=4096
            -dict=${QEL_FUZZ_SRC}/${target}.dict -artifact_prefix=${QEL_FUZZ_DIR}/${target}-
            ${QEL_FUZZ_DIR}/corpus_${target} ${QEL_FUZZ_SRC}/seeds/${target}
    WORKING_DIRECTORY ${QEL_FUZZ_DIR})
  set_tests_properties(fuzz_${target} PROPERTIES TIMEOUT 120)
endforeach()
add_custom_target(fuzzers ALL DEPENDS ${_qel_fuzz_programs})
