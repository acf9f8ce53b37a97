# Benchmarks, built only with -DDORVISH_BENCH=ON (bench/run does that in its own build
# directory), so the normal build needs no benchmark library.
if(DORVISH_BENCH)
  find_package(benchmark REQUIRED)

  # Compute per turn: the core library on the tests' scripted platform, with the real clock.
  add_executable(dorvish_turn_bench ${CMAKE_SOURCE_DIR}/bench/turn_bench.cc
                                    ${CMAKE_SOURCE_DIR}/bench/crisis_bench.cc
                                    ${CMAKE_SOURCE_DIR}/tests/platform/fake_platform.cc
                                    ${CMAKE_SOURCE_DIR}/src/platform/posix_clock.cc)
  target_include_directories(dorvish_turn_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(dorvish_turn_bench PRIVATE dorvish_core benchmark::benchmark)
  target_compile_definitions(dorvish_turn_bench PRIVATE DORVISH_DATA_DIR="${CMAKE_SOURCE_DIR}/data")

  # End to end: the real binary against the floor program.
  add_executable(dorvish_floor ${CMAKE_SOURCE_DIR}/bench/floor.cc)
  # A whole short run: the real binary against the floor of its unavoidable work, in plain C.
  # Built beside the program, it finds the word file beside itself as the program does.
  enable_language(C)
  add_executable(dorvish_run_floor ${CMAKE_SOURCE_DIR}/bench/run_floor.c)
  add_executable(dorvish_pipe_bench ${CMAKE_SOURCE_DIR}/bench/pipe_bench.cc)
  target_compile_definitions(dorvish_pipe_bench PRIVATE
    DORVISH_BINARY="$<TARGET_FILE:dorvish>" DORVISH_FLOOR_BINARY="$<TARGET_FILE:dorvish_floor>"
    DORVISH_RUN_FLOOR_BINARY="$<TARGET_FILE:dorvish_run_floor>" DORVISH_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  add_dependencies(dorvish_pipe_bench dorvish dorvish_floor dorvish_run_floor)
endif()
