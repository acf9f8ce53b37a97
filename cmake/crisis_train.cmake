# crisis-train, which trains the crisis scorer on tests/responder/crisis_sample/ and writes
# src/responder/crisis_weights.inc. A developer's tool, never installed. Its logic is a small
# library over the core, so the sample's test computes the same figures.
add_library(dorvish_crisis_trainer STATIC ${CMAKE_SOURCE_DIR}/src/tools/crisis_trainer.cc)
target_link_libraries(dorvish_crisis_trainer PUBLIC dorvish_core)

add_executable(crisis-train ${CMAKE_SOURCE_DIR}/src/tools/crisis_train_main.cc)
target_link_libraries(crisis-train PRIVATE dorvish_crisis_trainer)

if(TARGET dorvish_tests)
  target_link_libraries(dorvish_tests PRIVATE dorvish_crisis_trainer)
endif()
