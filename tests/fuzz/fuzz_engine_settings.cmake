velmoth_add_fuzzer(fuzz_engine_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_settings.cpp
  LIBS velmoth_host velmoth_world velmoth_script
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/engine_settings)
