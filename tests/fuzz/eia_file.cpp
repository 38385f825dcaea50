// Animated-image files through their header and frame table. Every frame the reader lists must lie inside the
// block: that is what the frame Textures are handed.

#include "engine/render/formats/eia_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    formats::EiaFile file;
    if (!formats::readEiaFile(block.data(), block.size(), file))
        return 0;
    uint64_t sum = formats::eiaLengthMs(static_cast<uint32_t>(file.frames.size()), file.fps);
    for (const formats::EiaFrame& frame : file.frames)
    {
        if (frame.offset > block.size() || frame.size > block.size() - frame.offset)
            __builtin_trap();
        if (frame.size != 0)
            sum += block[frame.offset] + block[frame.offset + frame.size - 1];
    }
    return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
