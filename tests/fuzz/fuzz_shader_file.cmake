velmoth_add_fuzzer(fuzz_shader_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_file.cpp
  LIBS velmoth_render_formats CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/shader_file)
