velmoth_add_fuzzer(fuzz_sample_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/sample_file.cpp
  LIBS velmoth_render_formats CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/sample_file)
