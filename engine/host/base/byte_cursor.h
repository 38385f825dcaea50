#pragma once

// Reads little-endian fields of a binary block in order. Every read is checked against the block's end; the
// first short read makes the cursor failed for good and every later read gives 0, so a reader checks failed()
// once after the fields it needs instead of after each one.

#include <cstdint>

namespace formats
{

// A little-endian 32-bit field at p, for blocks whose length the caller has already checked.
inline uint32_t LoadLittleEndianU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

class ByteCursor
{
  public:
    ByteCursor(const uint8_t* data, uint64_t size) : data_(data), size_(data ? size : 0) {}

    // Inline: readers of directories and records call them for every field of thousands of entries.
    uint8_t readU8()
    {
        if (!take(1))
            return 0;
        return data_[position_++];
    }
    uint16_t readU16()
    {
        if (!take(2))
            return 0;
        const uint8_t* p = data_ + position_;
        position_ += 2;
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t readU32()
    {
        if (!take(4))
            return 0;
        const uint8_t* p = data_ + position_;
        position_ += 4;
        return LoadLittleEndianU32(p);
    }
    // The one big-endian field there is: the chunk lengths of PNG images, checked before they are decoded.
    uint32_t readU32BigEndian();
    // Moves on by count bytes; past the end fails the cursor.
    void skip(uint64_t count);
    // True when the next bytes equal the four given ones; does not move.
    bool peekMagic(const char magic[4]) const;

    bool failed() const { return failed_; }
    uint64_t position() const { return position_; }
    uint64_t remaining() const { return size_ - position_; }
    const uint8_t* current() const { return data_ + position_; }

  private:
    bool take(uint64_t count)
    {
        if (failed_ || count > size_ - position_)
        {
            failed_ = true;
            return false;
        }
        return true;
    }

    const uint8_t* data_;
    uint64_t size_;
    uint64_t position_ = 0;
    bool failed_ = false;
};

} // namespace formats
