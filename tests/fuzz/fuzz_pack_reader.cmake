velmoth_add_fuzzer(fuzz_pack_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/pack_reader.cpp
  LIBS velmoth_host CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/pack_reader)
