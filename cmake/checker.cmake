# dorvish-check, the checker for the two data files. Its logic is a small library over the
# core, so the unit tests link it too; the executable is the thin main() around it.
add_library(dorvish_checker STATIC ${CMAKE_SOURCE_DIR}/src/tools/checker.cc)
target_link_libraries(dorvish_checker PUBLIC dorvish_core)
target_compile_definitions(dorvish_checker PRIVATE DORVISH_VERSION="${PROJECT_VERSION}")

add_executable(dorvish-check ${CMAKE_SOURCE_DIR}/src/tools/dorvish_check_main.cc)
target_link_libraries(dorvish-check PRIVATE dorvish_checker dorvish_core dorvish_posix)
# Built beside dorvish, whose build copies the word file there: the checker's default.
add_dependencies(dorvish-check dorvish)
# Linked like dorvish, with the C++ runtime in, so the package depends on libc alone.
if(NOT DORVISH_SANITIZE)
  target_link_options(dorvish-check PRIVATE -static-libstdc++ -static-libgcc)
endif()

if(TARGET dorvish_tests)
  target_link_libraries(dorvish_tests PRIVATE dorvish_checker)
  target_compile_definitions(dorvish_e2e_tests PRIVATE DORVISH_CHECK_BINARY="$<TARGET_FILE:dorvish-check>")
  add_dependencies(dorvish_e2e_tests dorvish-check)
endif()
