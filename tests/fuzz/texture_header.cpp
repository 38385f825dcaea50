// Texture files through the EIM header and the DDS reader. Every level the reader lists must lie inside the
// block and be as large as its format says; that is what an upload would read. Images that are not DDS go to
// stb_image, a dependency, and are left out, so the fuzzer spends its time on our own reader.

#include "engine/render/formats/dds_reader.h"
#include "engine/render/formats/eim_header.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    const uint8_t* bytes = block.data();
    uint64_t left = block.size();
    formats::EimHeader header;
    if (formats::readEimHeader(bytes, left, header))
    {
        if (header.headerSize > left)
            __builtin_trap();
        bytes += header.headerSize;
        left -= header.headerSize;
    }
    if (!formats::isDdsFile(bytes, left))
        return 0;
    formats::DdsImage image;
    formats::FormatError error;
    if (!formats::readDdsImage(bytes, left, image, error))
        return 0;
    uint64_t sum = 0;
    for (const formats::TextureLevel& level : image.levels)
    {
        uint64_t expected = 0;
        if (!formats::textureLevelBytes(image.format, level.width, level.height, expected) ||
            expected != level.size || level.offset > left || level.size > left - level.offset)
            __builtin_trap();
        for (uint64_t i = 0; i < level.size; i += 4096)
            sum += bytes[level.offset + i];
        if (level.size)
            sum += bytes[level.offset + level.size - 1];
    }
    return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
