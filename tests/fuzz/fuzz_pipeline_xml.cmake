velmoth_add_fuzzer(fuzz_pipeline_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline_xml.cpp
  LIBS velmoth_render_formats CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/pipeline_xml)
