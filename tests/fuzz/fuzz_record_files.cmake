# Runs a real World on a hidden window: under Xvfb.
velmoth_add_fuzzer(fuzz_record_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/record_files.cpp
  LIBS velmoth_world velmoth_host velmoth_script velmoth_test_gl CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/record_files)
