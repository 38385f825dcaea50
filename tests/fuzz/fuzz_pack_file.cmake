velmoth_add_fuzzer(fuzz_pack_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/pack_file.cpp
  LIBS velmoth_host CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/pack_file)
