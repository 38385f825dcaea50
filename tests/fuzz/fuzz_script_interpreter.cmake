velmoth_add_fuzzer(fuzz_script_interpreter
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_interpreter.cpp ${CMAKE_CURRENT_LIST_DIR}/script_interpreter_input.cpp
  LIBS velmoth_script
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/script_interpreter)
if(TARGET fuzz_script_interpreter)
  # The fuzz target runs the machine over the tests' small world.
  target_include_directories(fuzz_script_interpreter PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
