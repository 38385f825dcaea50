# Both run a real World on a hidden window: under Xvfb.
velmoth_add_fuzzer(fuzz_build_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/build_reader.cpp
  LIBS velmoth_world velmoth_host velmoth_script velmoth_test_gl CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/build_reader)
velmoth_add_fuzzer(fuzz_xml_build SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_build.cpp
  LIBS velmoth_world velmoth_host velmoth_script velmoth_test_gl CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/xml_build)
