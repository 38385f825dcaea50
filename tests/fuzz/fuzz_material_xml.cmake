velmoth_add_fuzzer(fuzz_material_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/material_xml.cpp
  LIBS velmoth_render_formats CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/material_xml)
