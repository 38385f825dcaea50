#pragma once

// The fields of a VariableCode, the 32-bit address of one value of an entity.
//   Attribute (bit 31 clear): bits 0-15 the entry's offset, bits 26-30 its type, bits 24-25 a vector element
//   (one element has type float: ((element + 12) << 24) + offset).
//   Component (bit 31 set): bits 0-14 array index, 15-19 variable, 20-23 component slot, 24-25 vector element,
//   26-29 type (3 for one vector element), 30 array.
//   Flags: "present" 0x89000000, "active" 0x8A000000, "show" 0x8B000000.

#include <cstdint>

typedef uint32_t VariableCode;

namespace variable_code
{

const uint32_t COMPONENT_BIT = 0x80000000u;
const uint32_t MAX_INDEX = 0x7FFF;
const uint32_t MAX_SLOT = 15;

inline bool IsComponent(VariableCode code)
{
    return (code & COMPONENT_BIT) != 0;
}
inline uint32_t Offset(VariableCode code)
{
    return code & 0xFFFF;
}
inline uint32_t AttributeType(VariableCode code)
{
    return (code >> 26) & 0x1F;
}
inline uint32_t Element(VariableCode code)
{
    return (code >> 24) & 3;
}
inline uint32_t Index(VariableCode code)
{
    return code & MAX_INDEX;
}
inline uint32_t Variable(VariableCode code)
{
    return (code >> 15) & 0x1F;
}
inline uint32_t Slot(VariableCode code)
{
    return (code >> 20) & 0xF;
}
inline uint32_t ComponentTypeBits(VariableCode code)
{
    return (code >> 26) & 0xF;
}
inline bool IsArray(VariableCode code)
{
    return (code & 0x40000000u) != 0;
}
// 0, 2 or 4 for the flag codes, -1 for every other code.
inline int FlagOf(VariableCode code)
{
    if (!IsComponent(code) || IsArray(code) || ComponentTypeBits(code) != 2 || Element(code) == 0)
    {
        return -1;
    }
    return static_cast<int>(Element(code) - 1) * 2;
}
inline VariableCode MakeComponent(bool array, uint32_t type, uint32_t element, uint32_t slot, uint32_t variable,
                                  uint32_t index)
{
    return COMPONENT_BIT | (array ? 0x40000000u : 0) | ((type & 0xF) << 26) | ((element & 3) << 24) |
           ((slot & 0xF) << 20) | ((variable & 0x1F) << 15) | (index & MAX_INDEX);
}
inline VariableCode MakeAttributeElement(uint32_t offset, uint32_t element)
{
    return ((element + 12) << 24) + offset;
}

} // namespace variable_code
