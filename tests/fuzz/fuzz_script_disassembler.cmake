velmoth_add_fuzzer(fuzz_script_disassembler
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_disassembler.cpp
  LIBS velmoth_script_asm
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/script_disassembler)
