#pragma once

// The fixed places of a compiled script object's header, and the layout the assembler gives an object: the
// name table right after the header, its texts right after its entries, then the slot table, then the code.

#include <cstdint>

namespace script_asm
{

constexpr uint32_t kHeaderSize = 18;
constexpr uint32_t kOffsetHeaderWord = 1;
constexpr uint32_t kOffsetSkip = 3;
constexpr uint32_t kOffsetKind = 5;
constexpr uint32_t kOffsetMask = 6;
constexpr uint32_t kOffsetNameTable = 10;
constexpr uint32_t kOffsetNameCount = 12;
constexpr uint32_t kOffsetSlotTable = 14;
constexpr uint32_t kOffsetSlotTableSize = 16;
// The skip distance counts from the end of the header-skip instruction.
constexpr uint32_t kSkipBase = 5;
constexpr uint32_t kNameEntrySize = 4;
constexpr uint32_t kSlotSize = 8;
// An ip is an unsigned 16-bit offset.
constexpr uint32_t kMaxObjectSize = 65536;

constexpr uint8_t kFunctionKind = 1;
constexpr uint8_t kHandlerKind = 0;
constexpr uint32_t kAllKindsMask = 0x40000;
constexpr int kHandlerKindCount = 17;

constexpr uint16_t kLiteralFlags = 0x8000;
constexpr uint16_t kMemberFlags = 0x0080;

// The slot-table size a handler object with this mask needs: one slot per kind bit, or all 17.
inline uint32_t SlotTableSizeForMask(uint32_t mask)
{
    if (mask & kAllKindsMask)
        return kHandlerKindCount * kSlotSize;
    uint32_t slots = 0;
    for (int bit = 0; bit < kHandlerKindCount; ++bit)
        slots += (mask >> bit) & 1u;
    return slots * kSlotSize;
}

} // namespace script_asm
