#pragma once

// The animated-image file: a small header and a table of frame offsets, each frame an image file as the
// Texture resource reads it. Little-endian:
//   0 magic "EIA ", 4 unused (4 bytes), 8 fps (u8), 9 unused (12 bytes), 21 frame count N (u32, unaligned),
//   25 N frame offsets from the start of the file (u32).
// Frame i runs from its offset to the offset of frame i + 1, the last one to the end of the block.

#include <cstdint>
#include <vector>

namespace formats
{

struct EiaFrame
{
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct EiaFile
{
    uint32_t fps = 0;
    std::vector<EiaFrame> frames;
};

// False when the block is shorter than 26 bytes, lacks the magic or its offset table does not fit the block
// (the resource then stays empty). A frame whose range leaves the block or runs backwards is cut at the end
// of the block, so that every frame's bytes lie inside it (possibly none).
bool readEiaFile(const uint8_t* data, uint64_t size, EiaFile& file);

// Frames x 1000 / fps in whole milliseconds; 0 without frames per second.
uint32_t eiaLengthMs(uint32_t frameCount, uint32_t fps);

} // namespace formats
