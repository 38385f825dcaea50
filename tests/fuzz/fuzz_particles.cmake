velmoth_add_fuzzer(fuzz_particles SOURCES ${CMAKE_CURRENT_LIST_DIR}/particles.cpp
  LIBS velmoth_render CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/particles)
