velmoth_add_fuzzer(fuzz_text_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_file.cpp
  LIBS velmoth_host_base CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/text_file)
