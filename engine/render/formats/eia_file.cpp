/*
 * Turns the offset table of an animated image into frame ranges cut to the block, and computes the
 * running time from a frame count and rate; a refused block leaves the caller's file untouched.
 */
#include "engine/render/formats/eia_file.h"

#include "engine/host/base/byte_cursor.h"

#include <algorithm>

namespace formats
{

namespace
{

const uint64_t kEiaMinimumSize = 26;
const uint64_t kFpsOffset = 8;
const uint64_t kFrameCountOffset = 21;

} // namespace

bool readEiaFile(const uint8_t* data, uint64_t size, EiaFile& file)
{
    ByteCursor cursor(data, size);
    if (size < kEiaMinimumSize || !cursor.peekMagic("EIA "))
        return false;
    cursor.skip(kFpsOffset);
    const uint32_t fps = cursor.readU8();
    cursor.skip(kFrameCountOffset - kFpsOffset - 1);
    const uint32_t count = cursor.readU32();
    // The table is checked whole before anything is kept, so a huge count costs nothing.
    if (cursor.failed() || static_cast<uint64_t>(count) * 4 > cursor.remaining())
        return false;
    std::vector<uint64_t> starts(count);
    for (uint64_t& start : starts)
        start = cursor.readU32();
    file.fps = fps;
    file.frames.assign(count, EiaFrame());
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t begin = std::min<uint64_t>(starts[i], size);
        // Raising the end to at least begin keeps the subtraction below from wrapping. In a block
        // of 100 bytes, starts 40, 30, 200 give sizes 0, 70 and 0.
        const uint64_t end = i + 1 < count ? std::min<uint64_t>(std::max(starts[i + 1], begin), size) : size;
        file.frames[i].offset = begin;
        file.frames[i].size = end - begin;
    }
    return true;
}

uint32_t eiaLengthMs(uint32_t frameCount, uint32_t fps)
{
    // The product is 64-bit because 5,000,000 frames x 1000 already exceeds 32 bits.
    return fps == 0 ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(frameCount) * 1000 / fps);
}

} // namespace formats
