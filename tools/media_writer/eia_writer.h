#pragma once

// Animated-image files: the 25-byte header, the frame offsets, then the frames' image files in order.

#include <cstdint>
#include <vector>

namespace media_writer
{

typedef std::vector<uint8_t> Bytes;

Bytes writeEia(uint8_t fps, const std::vector<Bytes>& frames);

} // namespace media_writer
