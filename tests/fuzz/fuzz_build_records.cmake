velmoth_add_fuzzer(fuzz_build_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/build_records.cpp
  LIBS velmoth_world velmoth_host CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/build_records)
