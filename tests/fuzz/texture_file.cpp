// Texture files as the Texture resource reads them: the EIM header, then a DDS file or an image for the
// image decoder. stb_image is compiled into this target so that its decoding runs under the sanitizers and
// the coverage of the rest (the system's library has neither); the engine itself links the system's library.
// Every level the reader lists must lie inside the bytes it describes and be as large as its format says:
// that is what an upload reads.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/render/formats/texture_file.h"
#include "tests/fuzz/exact_input.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput block = ExactInput::Bytes(data, size);
    formats::TextureFile file;
    formats::FormatError error;
    if (!formats::readTextureFile(block.bytes(), block.size(), file, error))
    {
        if (!file.levels.empty() || file.decoded)
            __builtin_trap();
        return 0;
    }
    // A DDS file's levels point into the block after the header, decoded levels into the decoded pixels.
    const uint64_t room = file.fromDds ? block.size() - static_cast<uint64_t>(file.pixelBase - block.bytes())
                                       : file.levels.front().size;
    uint64_t sum = 0;
    for (const formats::TextureLevel& level : file.levels)
    {
        // Decoded HDR images hold 32-bit floats where the format's own texels are half floats.
        uint64_t expected = uint64_t(level.width) * level.height * 16;
        if ((file.texelData != formats::TEXEL_DATA_FLOATS &&
             !formats::textureLevelBytes(file.format, level.width, level.height, expected)) ||
            expected != level.size || level.offset > room || level.size > room - level.offset)
            __builtin_trap();
        const uint8_t* bytes = file.levelBytes(level);
        for (uint64_t i = 0; i < level.size; i += 4096)
            sum += bytes[i];
        if (level.size)
            sum += bytes[level.size - 1];
    }
    return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
