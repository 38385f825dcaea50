#pragma once

// One value in the packed layout of records and instances, moved to and from its value buffer
// (variable_value.h). Strings and entity paths in the packed bytes are ValuePool ids. Every field is read and
// written with memcpy: packed values are not aligned. at points at the value half of an area (the initial
// copy follows it at PackedValueSize(type)); callers check that the bytes lie inside their record or
// instance.

#include "engine/world/value_pool.h"
#include "engine/world/variable_type.h"

#include <cstdint>
#include <cstring>

inline uint32_t LoadU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
inline void StoreU32(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, 4);
}
inline uint16_t LoadU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
inline void StoreU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The whole value of the type (element < 0) or one float of a vector (element 0 to 3).
void ReadPackedValue(const ValuePool& pool, const uint8_t* at, uint32_t type, int element, void* value);
void WritePackedValue(ValuePool& pool, uint8_t* at, uint32_t type, int element, const void* value);

// Copies the value at from over the one at to (strings by content, each keeps its own id).
void CopyPackedValue(ValuePool& pool, const uint8_t* from, uint8_t* to, uint32_t type);

// Frees what one value owns and zeroes its id fields.
void FreePackedValue(ValuePool& pool, uint8_t* at, uint32_t type);

// Whether a value of the type is packed as its buffer's own bytes (integers, words, floats and vectors):
// nothing normalises it and no pool id stands for it.
inline bool IsPlainPackedType(uint32_t type)
{
    return type == VARIABLE_INTEGER || type == VARIABLE_WORD ||
           (type >= VARIABLE_FLOAT && type <= VARIABLE_VECTOR4);
}

// What WritePackedValue does for a plain type, inline: a build writes thousands of numbers.
inline void WritePlainPackedValue(uint8_t* at, uint32_t type, const void* value)
{
    switch (type)
    {
    case VARIABLE_VECTOR2:
        std::memcpy(at, value, 8);
        break;
    case VARIABLE_VECTOR3:
        std::memcpy(at, value, 12);
        break;
    case VARIABLE_VECTOR4:
        std::memcpy(at, value, 16);
        break;
    default:
        std::memcpy(at, value, 4);
        break;
    }
}

// Whether the type owns pool ids (string, entity_id, resource_id).
inline bool OwnsStrings(uint32_t type)
{
    return type == VARIABLE_STRING || type == VARIABLE_RESOURCE_ID || type == VARIABLE_ENTITY_ID;
}
