velmoth_add_fuzzer(fuzz_model_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_files.cpp
  LIBS velmoth_model_formats CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/model_files)
