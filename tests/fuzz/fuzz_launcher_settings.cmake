velmoth_add_fuzzer(fuzz_launcher_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_settings.cpp
  LIBS fennrow_launcher
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/launcher_settings)
