# The image decoder's dependency is compiled into the target (texture_file.cpp) instead of linking the system's
# library, so the target builds the texture readers from their sources.
set(fuzz_formats_dir ${PROJECT_SOURCE_DIR}/engine/render/formats)
velmoth_add_fuzzer(fuzz_texture_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/texture_file.cpp ${fuzz_formats_dir}/texture_file.cpp
    ${fuzz_formats_dir}/dds_reader.cpp ${fuzz_formats_dir}/eim_header.cpp ${fuzz_formats_dir}/image_decoder.cpp
    ${fuzz_formats_dir}/image_refusal.cpp
    ${PROJECT_SOURCE_DIR}/engine/host/base/byte_cursor.cpp ${fuzz_formats_dir}/texture_format.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/texture_file)
