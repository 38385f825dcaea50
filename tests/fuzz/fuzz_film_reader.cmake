velmoth_add_fuzzer(fuzz_film_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/film_reader.cpp
  LIBS velmoth_host CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/film_reader)
