velmoth_add_fuzzer(fuzz_efo_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/efo_file.cpp
  LIBS velmoth_render_formats CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/efo_file)
