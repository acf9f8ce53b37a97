# libFuzzer targets (clang only): CXX=clang++ cmake -S . -B build-fuzz -DDORVISH_FUZZ=ON
# then build the fuzz_* targets and run them over their corpora in fuzz/corpus/<name>/.
if(DORVISH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DORVISH_FUZZ needs clang++ (CXX=clang++)")
  endif()
  # Instrument the core library too, so coverage guides the fuzzer through the program itself.
  target_compile_options(dorvish_core PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  file(GLOB DORVISH_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cc)
  foreach(source IN LISTS DORVISH_FUZZ_TARGETS)
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    # On the tests' scripted platform, which ends the program by throwing back to the target.
    add_executable(fuzz_${name} ${source} ${CMAKE_SOURCE_DIR}/tests/platform/fake_platform.cc
                                ${CMAKE_SOURCE_DIR}/tests/platform/fake_clock.cc)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_libraries(fuzz_${name} PRIVATE dorvish_core)
    target_compile_definitions(fuzz_${name} PRIVATE DORVISH_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  endforeach()
endif()
