velmoth_add_fuzzer(fuzz_xml_base64
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_base64.cpp
  LIBS velmoth_xml
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/xml_base64)
