/*
 * Reads the fields of a compiled script object straight from its bytes and finds, rewrites or
 * searches its handler slots. The accessors answer null or 0 when the header does not fit, and the
 * slot table's place is worked out from the name table's offset. Lookup by kind and search by ip
 * both rest on one numbering: a slot's position is its kind's rank among the kinds the mask holds.
 * Nothing is cached, so each call reads the bytes as they stand.
 */
#include "engine/script/machine/script_code.h"

#include <cstring>

namespace
{
uint16_t U16At(const uint8_t* p)
{
    // Copied rather than read through a cast pointer, since fields can lie at unaligned offsets;
    // the value takes the host's byte order.
    uint16_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

uint32_t U32At(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

bool HasHeader(const ScriptCode& code)
{
    return code.data != nullptr && code.size >= CODE_HEADER_SIZE;
}

// Start and byte size of the slot table; false when it does not lie inside the object.
bool SlotTable(const ScriptCode& code, uint32_t* start, uint32_t* bytes)
{
    if (!HasHeader(code))
        return false;
    const uint32_t offset = static_cast<uint32_t>(CodeNameTableOffset(code)) + U16At(code.data + 14);
    const uint32_t size = U16At(code.data + 16);
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (offset > code.size || size > code.size - offset)
        return false;
    *start = offset;
    *bytes = size;
    return true;
}

bool KindHasSlot(uint32_t mask, uint32_t bit)
{
    return (mask & CODE_MASK_ALL_KINDS) != 0 || (mask & bit) != 0;
}
} // namespace

const uint8_t* CodeHeader(const ScriptCode& code)
{
    return HasHeader(code) ? code.data + 5 : nullptr;
}

uint8_t CodeKind(const ScriptCode& code)
{
    return HasHeader(code) ? code.data[5] : 0;
}

uint32_t CodeHandlerMask(const ScriptCode& code)
{
    return HasHeader(code) ? U32At(code.data + 6) : 0;
}

uint16_t CodeNameTableOffset(const ScriptCode& code)
{
    return HasHeader(code) ? U16At(code.data + 10) : 0;
}

uint16_t CodeNameCount(const ScriptCode& code)
{
    return HasHeader(code) ? U16At(code.data + 12) : 0;
}

bool IsCodeObjectSound(const ScriptCode& code)
{
    if (!HasHeader(code))
        return false;
    const uint32_t table = CodeNameTableOffset(code);
    const uint32_t count = CodeNameCount(code);
    if (table > code.size || count * 4u > code.size - table)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Text offsets count from the name table, not from the object's start.
        const uint32_t text = table + U16At(code.data + table + 4 * i);
        if (text >= code.size || std::memchr(code.data + text, 0, code.size - text) == nullptr)
            return false;
    }
    // Function objects have no handler slots, so their slot table fields are not checked.
    if (CodeKind(code) != CODE_KIND_FUNCTION)
    {
        uint32_t start = 0;
        uint32_t bytes = 0;
        if (!SlotTable(code, &start, &bytes))
            return false;
    }
    return true;
}

uint8_t* FindHandlerSlot(const ScriptCode& code, uint32_t kind)
{
    if (!HasHeader(code) || kind == 0 || CodeKind(code) == CODE_KIND_FUNCTION)
        return nullptr;
    // Only a single bit has a rank: 6 & 5 leaves 4, so a kind of 6 is refused.
    if ((kind & (kind - 1)) != 0)
        return nullptr;
    const uint32_t mask = CodeHandlerMask(code);
    // The slots are those of the kinds the mask holds, in the order of their bits: the kind's slot is the
    // count of held kinds up to its own (every kind up to it when the mask holds all kinds).
    if (kind > mask || !KindHasSlot(mask, kind))
        return nullptr;
    const uint32_t up_to_kind = kind | (kind - 1);
    // With mask 22 (bits 2, 4 and 16), kind 4 gives 22 & 7 = 6, two bits, hence the second slot, 8
    // bytes into the table. The kind's own bit is always counted, so count is at least 1.
    const uint32_t count = static_cast<uint32_t>(
        __builtin_popcount((mask & CODE_MASK_ALL_KINDS) != 0 ? up_to_kind : (mask & up_to_kind)));
    uint32_t start = 0;
    uint32_t bytes = 0;
    // The division drops a partial slot at the table's end.
    if (!SlotTable(code, &start, &bytes) || count > bytes / 8)
        return nullptr;
    return code.data + start + 8 * (count - 1);
}

uint16_t SlotEntryIp(const uint8_t* slot)
{
    return U16At(slot);
}

EntityHandle SlotSource(const uint8_t* slot)
{
    return U32At(slot + 4);
}

void SetHandlerSlot(const ScriptCode& code, uint32_t kind, uint16_t entry_ip, EntityHandle source)
{
    uint8_t* slot = FindHandlerSlot(code, kind);
    if (slot == nullptr)
        return;
    // Bytes 2 and 3 of the slot keep their values.
    std::memcpy(slot, &entry_ip, sizeof(entry_ip));
    std::memcpy(slot + 4, &source, sizeof(source));
}

uint32_t HandlerKindAtIp(const ScriptCode& code, uint16_t ip)
{
    if (!HasHeader(code) || CodeKind(code) == CODE_KIND_FUNCTION)
        return 0;
    uint32_t start = 0;
    uint32_t bytes = 0;
    if (!SlotTable(code, &start, &bytes))
        return 0;
    const uint32_t mask = CodeHandlerMask(code);
    const uint32_t slots = bytes / 8;
    uint32_t slot = 0;
    for (uint32_t bit = 1; bit <= 65536 && slot < slots; bit <<= 1)
    {
        if (!KindHasSlot(mask, bit))
            continue;
        // When several kinds share an entry ip, the lowest bit wins.
        if (U16At(code.data + start + 8 * slot) == ip)
            return bit;
        ++slot;
    }
    return 0;
}
