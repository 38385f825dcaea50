velmoth_add_fuzzer(fuzz_engine_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_settings.cpp
  LIBS velmoth_main
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/engine_settings)
