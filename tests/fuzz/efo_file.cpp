// Bitmap-font files through their header, code ranges, glyph table and image. The image the reader finds must
// lie inside the block, and every code's glyph index must be computable whatever the ranges say.

#include "engine/render/formats/efo_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    formats::EfoFile file;
    if (!formats::readEfoFile(block.data(), block.size(), file))
        return 0;
    if (file.imageOffset > block.size() || file.imageSize > block.size() - file.imageOffset)
        __builtin_trap();
    if (file.glyphs.size() * 10 > block.size() || file.codes.extraCodes.size() * 4 > block.size())
        __builtin_trap();
    uint64_t sum = file.height;
    if (file.imageSize != 0)
        sum += block[file.imageOffset] + block[file.imageOffset + file.imageSize - 1];
    const uint32_t probes[] = {0,          32, 64, 65, 191, 192, 1024, file.codes.first1, file.codes.last2,
                               0xFFFFFFFFu};
    for (uint32_t code : probes)
        sum += formats::fontGlyphIndex(file.codes, code);
    return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
