velmoth_add_fuzzer(fuzz_xml_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_reader.cpp
  LIBS velmoth_xml
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/xml_reader)
