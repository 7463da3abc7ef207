# Helper functions every area uses to declare its library, tests, benchmarks and fuzz targets.
#
#   orchelin_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [NO_PCH])
#       A static library for one area (one folder of the layout). Include paths are the repository
#       root and src/, so headers are included with their folder: "os/FileUtils.h",
#       "archive/Database.h", "playback/PlaybackEngine.h". The area's layer comes from
#       cmake/layers.txt and is checked by the build.layering test.
#
#   orchelin_tests(<area> SOURCES ... [LIBS ...] [GUI] [ENVIRONMENT var=value ...] [TIMEOUT s])
#       One GoogleTest executable for the tests of an area. CTest names are "<area>.<Suite>.<Test>",
#       so that `scripts/test -R '^<area>\.'` runs one area. GUI gives the tests a QApplication
#       (offscreen) instead of a QCoreApplication. TIMEOUT (seconds, 300 unless given) is each
#       test's limit.
#
#   orchelin_benchmark(<name> SOURCES ... [LIBS ...])     (only with ORCHELIN_BENCH)
#   orchelin_fuzzer(<name> SOURCES ... [LIBS ...])        (only with ORCHELIN_FUZZ, clang)

set(ORCHELIN_PCH_CORE "${CMAKE_SOURCE_DIR}/cmake/pch/core.h")
set_property(GLOBAL PROPERTY ORCHELIN_DELIVERABLES "")

function(orchelin_target_defaults target)
  target_compile_options(${target} PRIVATE ${ORCHELIN_WARNINGS})
  target_compile_definitions(${target} PRIVATE QT_NO_FOREACH)
  # Without precompiled headers (parallel checkouts share ccache results only then, since a
  # precompiled header embeds its build folder) the same header is included into every source,
  # so the sources see exactly what they see with it.
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${ORCHELIN_PCH_CORE}>")
  endif()
endfunction()

# With Ninja, automatic moc reruns only when a header it already knows changes, so a header
# that arrives through a source glob would never be moc'ed in an existing build folder. When a
# target's source list changes, its autogen stamp is dropped and moc runs again.
function(orchelin_refresh_autogen target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.txt")
  string(JOIN "\n" content ${ARGN})
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${list_file}" "${content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

function(orchelin_library name)
  cmake_parse_arguments(A "NO_PCH" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  orchelin_refresh_autogen(${name} ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  orchelin_target_defaults(${name})
  if(NOT A_NO_PCH)
    target_precompile_headers(${name} PRIVATE ${ORCHELIN_PCH_CORE})
  endif()
endfunction()

function(orchelin_deliverable name kind)
  set_property(GLOBAL APPEND PROPERTY ORCHELIN_DELIVERABLES "${name} (${kind})")
endfunction()

function(orchelin_tests area)
  if(NOT ORCHELIN_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  string(REPLACE "." "_" exe "test_${area}")
  add_executable(${exe} ${A_SOURCES})
  orchelin_refresh_autogen(${exe} ${A_SOURCES})
  if(A_GUI)
    set(main testsupport_gui_main)
  else()
    set(main testsupport_main)
  endif()
  target_link_libraries(${exe} PRIVATE ${A_LIBS} testsupport ${main} GTest::gmock)
  orchelin_target_defaults(${exe})
  target_precompile_headers(${exe} PRIVATE ${ORCHELIN_PCH_CORE})
  include(GoogleTest)
  gtest_discover_tests(${exe}
    TEST_PREFIX "${area}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${ORCHELIN_TEST_ENVIRONMENT};${A_ENVIRONMENT}" TIMEOUT ${A_TIMEOUT})
endfunction()

function(orchelin_benchmark name)
  if(NOT ORCHELIN_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  orchelin_target_defaults(bench_${name})
  set_property(GLOBAL APPEND PROPERTY ORCHELIN_BENCHMARKS bench_${name})
endfunction()

function(orchelin_fuzzer name)
  if(NOT ORCHELIN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${A_SOURCES})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
endfunction()

# The environment every test runs in, unless a test sets its own values.
set(ORCHELIN_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "TZ=UTC"
  "LANG=C.UTF-8"
  "LC_ALL=C.UTF-8"
  "QT_LOGGING_RULES=qt.qpa.*=false"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

function(orchelin_report_deliverables)
  get_property(d GLOBAL PROPERTY ORCHELIN_DELIVERABLES)
  if(d)
    list(JOIN d ", " text)
    message(STATUS "Deliverables built so far: ${text}")
  else()
    message(STATUS "Deliverables built so far: none yet (libraries and tests only)")
  endif()
  file(WRITE "${CMAKE_BINARY_DIR}/deliverables.txt" "${d}\n")
endfunction()
