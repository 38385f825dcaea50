#pragma once

// The value types of entity attributes and component variables, the value hints of component variables,
// and the sizes of their packed value areas.
//
// Packed layouts hold no pointers: an owned string, entity path, array block or code buffer is a 32-bit id
// into the World's ValuePool (0: none, which reads as the empty string or an empty block). The value buffers
// that GetValue and SetValue take are the C++ types below (variable_value.h): int32_t, uint8_t, float[n],
// EngineString, EntityIdValue, ScriptCodeValue.

#include <cstdint>

// Bits 0-4 of a type word; bit 4 makes an array of the type in bits 0-3.
enum VariableType : uint32_t
{
    VARIABLE_NONE = 0,
    VARIABLE_INTEGER = 1,
    VARIABLE_BOOLEAN = 2,
    VARIABLE_FLOAT = 3,
    VARIABLE_VECTOR2 = 4,
    VARIABLE_VECTOR3 = 5,
    VARIABLE_VECTOR4 = 6,
    VARIABLE_STRUCT = 7,
    VARIABLE_STRING = 8,
    VARIABLE_ENTITY_ID = 9,
    VARIABLE_RESOURCE_ID = 10,
    VARIABLE_WORD = 11, // a 4-byte value that no kind or build uses
    VARIABLE_SCRIPT_CODE = 12,
    VARIABLE_PACK = 13, // a pack membership, only in entity records
    VARIABLE_ARRAY = 16,
    VARIABLE_ARRAY_OF_INTEGER = 17,
    VARIABLE_ARRAY_OF_BOOLEAN = 18,
    VARIABLE_ARRAY_OF_FLOAT = 19,
    VARIABLE_ARRAY_OF_VECTOR2 = 20,
    VARIABLE_ARRAY_OF_VECTOR3 = 21,
    VARIABLE_ARRAY_OF_VECTOR4 = 22,
    VARIABLE_ARRAY_OF_STRUCT = 23,
    VARIABLE_ARRAY_OF_STRING = 24,
    VARIABLE_ARRAY_OF_ENTITY_ID = 25,
    VARIABLE_ARRAY_OF_RESOURCE_ID = 26,
};

// Bits 8-15 of a component variable's type word: which enumeration family an integer holds (the XML build
// reader accepts an enumeration name for hints 2 to 14).
enum ValueHint : uint32_t
{
    HINT_PLAIN = 0,
    HINT_COLOR = 1,
    HINT_BLEND = 2,
    HINT_ORIGIN = 3,
    HINT_DIRECTION = 4,
    HINT_LIGHT = 5,
    HINT_SOUND = 6,
    HINT_SOUND_GROUP = 7,
    HINT_ALIGN = 8,
    HINT_SHAPE = 9,
    HINT_FOG = 10,
    HINT_STATUS = 11,
    HINT_VIEWPORT = 14,
};

const uint32_t VARIABLE_TYPE_MASK = 0x1F;
const uint32_t VARIABLE_HINT_MASK = 0xFF00;

// A type word: the type plus the hint times 256 ("status" is 0x0B01, "color" 0x0105).
constexpr uint32_t MakeTypeWord(uint32_t type, uint32_t hint)
{
    return type | (hint << 8);
}

// The size of an entry's value area by type: value and initial copy for 1-6 and 8-11, the 16-bit container
// offset for 7 and the arrays, the code value for 12, the pack id for 13.
extern const uint8_t VariableSizeTable[32];

inline uint32_t TypeOf(uint32_t type_word)
{
    return type_word & VARIABLE_TYPE_MASK;
}
inline bool IsArrayType(uint32_t type)
{
    return (type & VARIABLE_ARRAY) != 0 && (type & VARIABLE_TYPE_MASK) != VARIABLE_ARRAY;
}
inline bool IsContainerType(uint32_t type)
{
    return type == VARIABLE_STRUCT || IsArrayType(type);
}
inline uint32_t ElementTypeOf(uint32_t type)
{
    return type & 0x0F;
}
inline bool IsVectorType(uint32_t type)
{
    return type >= VARIABLE_VECTOR2 && type <= VARIABLE_VECTOR4;
}
// The number of floats of a vector type (2, 3 or 4), 0 for others.
inline uint32_t VectorLength(uint32_t type)
{
    return IsVectorType(type) ? type - VARIABLE_VECTOR2 + 2 : 0;
}
// Types a component variable may hold: 1 to 12 but the struct, and the arrays of 1 to 6 and 8 to 10.
bool IsValidVariableType(uint32_t type);

// Bytes of one value in the packed layout (half the value area for types with an initial copy; 12 for script
// code; 1 for a pack id); one element of a component array has this size too.
uint32_t PackedValueSize(uint32_t type);

// Bytes a component variable takes in an instance: the value area, 16 for an array header, 0 for script code
// (its value is shared by all instances in the descriptor's default).
uint32_t InstanceAreaSize(uint32_t type);
