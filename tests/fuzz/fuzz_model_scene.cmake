velmoth_add_fuzzer(fuzz_model_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_scene.cpp
  LIBS velmoth_render CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/model_scene)
