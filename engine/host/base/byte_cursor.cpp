#include "engine/host/base/byte_cursor.h"

#include <cstring>

namespace formats
{

bool ByteCursor::take(uint64_t count)
{
    if (failed_ || count > size_ - position_)
    {
        failed_ = true;
        return false;
    }
    return true;
}

uint8_t ByteCursor::readU8()
{
    if (!take(1))
        return 0;
    return data_[position_++];
}

uint16_t ByteCursor::readU16()
{
    if (!take(2))
        return 0;
    const uint8_t* p = data_ + position_;
    position_ += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteCursor::readU32()
{
    if (!take(4))
        return 0;
    const uint8_t* p = data_ + position_;
    position_ += 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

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

bool ByteCursor::peekMagic(const char magic[4]) const
{
    return !failed_ && size_ - position_ >= 4 && std::memcmp(data_ + position_, magic, 4) == 0;
}

} // namespace formats
