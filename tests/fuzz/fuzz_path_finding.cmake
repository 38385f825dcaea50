velmoth_add_fuzzer(fuzz_path_finding
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/path_finding.cpp
  LIBS velmoth_script_geometry
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/path_finding)
