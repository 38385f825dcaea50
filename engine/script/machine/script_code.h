#pragma once

// A compiled script object: one byte block with a header, a name table, a slot table of handler entries and
// the instructions, as the script compiler lays them out. Objects arrive in build files, so every field is
// checked against the object's length before it is used; a handler slot past the slot table does not exist.

#include <cstdint>

typedef uint32_t EntityHandle;

// The bytes of one object as the world keeps them (the script system writes only the handler slots).
struct ScriptCode
{
    uint8_t* data = nullptr;
    uint32_t size = 0;

    bool IsNull() const { return data == nullptr; }
};

// Header fields, offsets from the object's first byte.
const uint32_t CODE_HEADER_SIZE = 18;
const uint8_t CODE_KIND_FUNCTION = 1;
const uint32_t CODE_MASK_ALL_KINDS = 0x40000;
const uint16_t NAME_LITERAL = 0x8000;
const uint16_t NAME_MEMBER_BIT = 0x80;

// The header block (the object's byte 5).
const uint8_t* CodeHeader(const ScriptCode& code);
uint8_t CodeKind(const ScriptCode& code);
uint32_t CodeHandlerMask(const ScriptCode& code);
// Offset of the name table from the object's start, and its number of names.
uint16_t CodeNameTableOffset(const ScriptCode& code);
uint16_t CodeNameCount(const ScriptCode& code);

// Whether the header, every name entry with its NUL-terminated text and the slot table lie inside the
// object. An object that fails is refused wherever it would be used.
bool IsCodeObjectSound(const ScriptCode& code);

// The slot of a single-bit kind, or null (function scripts have none; a slot must lie inside the table).
uint8_t* FindHandlerSlot(const ScriptCode& code, uint32_t kind);
uint16_t SlotEntryIp(const uint8_t* slot);
EntityHandle SlotSource(const uint8_t* slot);
void SetHandlerSlot(const ScriptCode& code, uint32_t kind, uint16_t entry_ip, EntityHandle source);
// The kind whose slot starts at ip, 0 when none.
uint32_t HandlerKindAtIp(const ScriptCode& code, uint16_t ip);
