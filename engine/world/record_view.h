#pragma once

// Bounds-checked access to the bytes of one entity record. Records are filled from outside files (binary
// builds, saves), so no offset read from a record is trusted: a read outside the record gives 0, a write
// outside it does nothing, and Area() gives null unless all n bytes lie inside.

#include "engine/world/record_buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class RecordView
{
  public:
    explicit RecordView(RecordBuffer& bytes) : bytes_(bytes) {}

    size_t Size() const { return bytes_.Size(); }
    bool Contains(size_t at, size_t n) const { return at <= bytes_.Size() && n <= bytes_.Size() - at; }

    uint8_t U8(size_t at) const { return Contains(at, 1) ? bytes_.Data()[at] : 0; }
    uint16_t U16(size_t at) const
    {
        return Contains(at, 2) ? static_cast<uint16_t>(bytes_.Data()[at] | (bytes_.Data()[at + 1] << 8)) : 0;
    }
    uint32_t U32(size_t at) const
    {
        uint32_t value = 0;
        if (Contains(at, 4))
        {
            std::memcpy(&value, bytes_.Data() + at, 4);
        }
        return value;
    }
    void SetU8(size_t at, uint8_t value)
    {
        if (Contains(at, 1))
        {
            bytes_.Data()[at] = value;
        }
    }
    void SetU16(size_t at, uint16_t value)
    {
        if (Contains(at, 2))
        {
            bytes_.Data()[at] = static_cast<uint8_t>(value);
            bytes_.Data()[at + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    void SetU32(size_t at, uint32_t value)
    {
        if (Contains(at, 4))
        {
            std::memcpy(bytes_.Data() + at, &value, 4);
        }
    }
    uint8_t* Area(size_t at, size_t n) { return Contains(at, n) && n > 0 ? bytes_.Data() + at : nullptr; }
    const uint8_t* Area(size_t at, size_t n) const
    {
        return Contains(at, n) && n > 0 ? bytes_.Data() + at : nullptr;
    }
    // The length of the NUL-terminated text at at, or -1 when no NUL comes before the record's end.
    int TextLength(size_t at) const
    {
        if (at >= bytes_.Size())
        {
            return -1;
        }
        const void* nul = std::memchr(bytes_.Data() + at, 0, bytes_.Size() - at);
        return nul ? static_cast<int>(static_cast<const uint8_t*>(nul) - (bytes_.Data() + at)) : -1;
    }

  private:
    RecordBuffer& bytes_;
};
