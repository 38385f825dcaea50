velmoth_add_fuzzer(fuzz_texture_header SOURCES ${CMAKE_CURRENT_LIST_DIR}/texture_header.cpp
  LIBS velmoth_render_formats CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/texture_header)
