find_package(GTest REQUIRED)

# vorda_test(<name> SOURCES ... LIBS ... [SERVER]): one GoogleTest binary, one CTest entry.
# Tests run headless and find the fixtures in the source tree. SERVER adds a second entry,
# <name>_pg, that runs the same binary on the PostgreSQL server VORDA_TEST_PG names (its tests
# skip themselves when it is unset).
function(vorda_test name)
  cmake_parse_arguments(T "SERVER" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # tests/support/fuzz_seeds.h for the readers' inputs.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen;VORDA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VORDA_BIN_DIR=${VORDA_OUTPUT}")
  if(VORDA_SANITIZE)
    # The leak checker runs on every sanitized test, with the one suppression file, also when
    # ctest is called by hand; undefined behaviour stops the test with its stack.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
         "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp"
         "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  if(VORDA_FUZZ)
    list(APPEND env "VORDA_FUZZ_SEEDS=${VORDA_FUZZ_DIR}/seeds")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_SERVER)
    target_link_libraries(${name} PRIVATE pg_scratch)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES ENVIRONMENT "${env};VORDA_TEST_BACKEND=postgresql" TIMEOUT 900)
  endif()
endfunction()
