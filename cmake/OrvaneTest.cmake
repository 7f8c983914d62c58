# orvane_add_test(NAME <name> SOURCES <files…> [LIBS <targets…>] [LABELS <labels…>] [TIMEOUT <s>]
#                 [SHARDS <n> | GROUPS "<function…>" …])
#
# Adds a Qt Test executable to ctest. With SHARDS a long test runs as n entries ("<name>_1" …
# "<name>_<n>", each with the whole TIMEOUT) that run side by side: entry k runs every n-th test
# row from the k-th on (data rows, and functions without rows, as the binary lists them with
# -datatags), so a row added later runs too. With GROUPS each entry runs the functions of one group
# (every function must be in a group). Every test runs headless (offscreen platform, software Qt Quick) in a private temporary
# working directory that is removed afterwards, because the settings database, the log folder and
# the server settings file are all relative to it.
set(ORVANE_TEST_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/run-in-tmp.sh")

function(orvane_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;SHARDS" "SOURCES;LIBS;LABELS;GROUPS" ${ARGN})
  if(NOT T_NAME OR NOT T_SOURCES)
    message(FATAL_ERROR "orvane_add_test needs NAME and SOURCES")
  endif()
  # The program's QML is compiled once (src/CMakeLists.txt), not again for each test.
  list(FIND T_SOURCES "${PROJECT_SOURCE_DIR}/src/resources.qrc" qrc)
  if(NOT qrc EQUAL -1)
    list(REMOVE_AT T_SOURCES ${qrc})
    list(APPEND T_SOURCES "$<TARGET_OBJECTS:orvane_program_qml>")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test orvane_testsupport ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    ORVANE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(entries)
  if(T_SHARDS)
    foreach(k RANGE 1 ${T_SHARDS})
      add_test(NAME ${T_NAME}_${k} COMMAND sh "${ORVANE_TEST_LAUNCHER}" --shard ${k}/${T_SHARDS} $<TARGET_FILE:${T_NAME}>)
      list(APPEND entries ${T_NAME}_${k})
    endforeach()
  elseif(T_GROUPS)
    set(n 0)
    foreach(group ${T_GROUPS})
      math(EXPR n "${n} + 1")
      separate_arguments(functions UNIX_COMMAND "${group}")
      add_test(NAME ${T_NAME}_${n} COMMAND sh "${ORVANE_TEST_LAUNCHER}" $<TARGET_FILE:${T_NAME}> ${functions})
      list(APPEND entries ${T_NAME}_${n})
    endforeach()
  else()
    add_test(NAME ${T_NAME} COMMAND sh "${ORVANE_TEST_LAUNCHER}" $<TARGET_FILE:${T_NAME}>)
    set(entries ${T_NAME})
  endif()
  # COST: with no timings of an earlier run, ctest starts the entries that may run long first, so
  # that none of them is left running alone at the end.
  set_tests_properties(${entries} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    COST ${T_TIMEOUT}
    ENVIRONMENT "${ORVANE_TEST_ENV}")
endfunction()

# orvane_add_seed_entries(<test> <range…>)
#
# A generated test's seeds split over ctest entries that run side by side ("<test>_<first>-<last>",
# test function generatedSeeds): each runs its range in one process, QtTest's limit on a test
# function lifted (QTEST_FUNCTION_TIMEOUT, ms); the test's own entry runs none of them. A range
# computes most of the time it runs, the other tests mostly wait: a range takes one of the "cores"
# that scripts/test gives ctest (--resource-spec-file, one per core), so that at most one range a
# core runs, beside the waiting tests. Ranges start first (COST above every test's), so that they
# run while those tests wait, not alone at the end. (A claim of several test slots, PROCESSORS, kept
# them waiting for that many free slots at once: they ran last, one a core, the other slots idle.)
# ctest run by hand without the file ignores the claim.
function(orvane_add_seed_entries test)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${ORVANE_TEST_ENV};ORVANE_SEEDS=")
  foreach(range ${ARGN})
    add_test(NAME ${test}_${range}
      COMMAND sh "${ORVANE_TEST_LAUNCHER}" $<TARGET_FILE:${test}> generatedSeeds)
    set_tests_properties(${test}_${range} PROPERTIES
      LABELS "integration;generated" TIMEOUT 600 COST 1000 RESOURCE_GROUPS "cores:1"
      ENVIRONMENT "${ORVANE_TEST_ENV};ORVANE_SEEDS=${range};QTEST_FUNCTION_TIMEOUT=570000")
  endforeach()
endfunction()

# Environment shared by every test (and the QML test runner).
set(ORVANE_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_BACKEND=software"
  "QT_LOGGING_RULES=qt.qpa.*=false"
  "ASAN_OPTIONS=detect_leaks=$ENV{ORVANE_DETECT_LEAKS}:abort_on_error=0:strict_string_checks=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
if("$ENV{ORVANE_DETECT_LEAKS}" STREQUAL "")
  list(TRANSFORM ORVANE_TEST_ENV REPLACE "detect_leaks=:" "detect_leaks=0:")
endif()
