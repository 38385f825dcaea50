velmoth_add_fuzzer(fuzz_folder_loaders SOURCES ${CMAKE_CURRENT_LIST_DIR}/folder_loaders.cpp
  LIBS velmoth_host CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/folder_loaders)
