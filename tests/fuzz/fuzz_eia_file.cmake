velmoth_add_fuzzer(fuzz_eia_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/eia_file.cpp
  LIBS velmoth_render_formats CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/eia_file)
