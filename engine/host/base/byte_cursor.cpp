/*
 * Moves through a block front to back: readU32BigEndian and skip advance only after take has
 * granted the bytes.
 */
#include "engine/host/base/byte_cursor.h"

#include <cstring>

namespace formats
{

uint32_t ByteCursor::readU32BigEndian()
{
    if (!take(4))
        return 0;
    const uint8_t* p = data_ + position_;
    position_ += 4;
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void ByteCursor::skip(uint64_t count)
{
    if (take(count))
        position_ += count;
}

// Checks the range without take, so too few bytes give false and do not fail the cursor.
bool ByteCursor::peekMagic(const char magic[4]) const
{
    return !failed_ && size_ - position_ >= 4 && std::memcmp(data_ + position_, magic, 4) == 0;
}

} // namespace formats
