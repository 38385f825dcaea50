velmoth_add_fuzzer(fuzz_launcher_artwork SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_artwork.cpp
  LIBS fennrow_launcher CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/launcher_artwork)
