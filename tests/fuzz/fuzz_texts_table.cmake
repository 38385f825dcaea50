velmoth_add_fuzzer(fuzz_texts_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/texts_table.cpp
  LIBS velmoth_world velmoth_host CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/texts_table)
