/*
 * Checks the types of component variables and works out their packed sizes, mostly from one table
 * of value areas. The size functions mask off hint bits themselves, but the type check needs a
 * bare type.
 */
#include "engine/world/variable_type.h"

const uint8_t VariableSizeTable[32] = {0, 8, 2, 8, 16, 24, 32, 2, 8, 16, 8, 8, 12, 1, 0, 0,
                                       0, 2, 2, 2, 2,  2,  2,  2, 2, 2,  2, 2, 2,  2, 2, 2};

bool IsValidVariableType(uint32_t type)
{
    if (type >= 1 && type <= 12)
    {
        return type != VARIABLE_STRUCT; // a component variable never nests
    }
    if (!IsArrayType(type))
    {
        return false;
    }
    const uint32_t element = ElementTypeOf(type);
    return (element >= 1 && element <= 6) || (element >= 8 && element <= 10);
}

uint32_t PackedValueSize(uint32_t type)
{
    type &= VARIABLE_TYPE_MASK;
    if (IsArrayType(type))
    {
        return 2;
    }
    // The named cases have no initial copy to halve away: a pack id's 1 would become 0. A vector3
    // does, so its 24 gives 12.
    switch (type)
    {
    case VARIABLE_SCRIPT_CODE:
        return 12;
    case VARIABLE_PACK:
        return 1;
    case VARIABLE_STRUCT:
        return 2;
    default:
        return VariableSizeTable[type] / 2u;
    }
}

uint32_t InstanceAreaSize(uint32_t type)
{
    type &= VARIABLE_TYPE_MASK;
    if (type == VARIABLE_SCRIPT_CODE)
    {
        return 0;
    }
    if (IsArrayType(type) && type != VARIABLE_ARRAY_OF_STRUCT)
    {
        return 16;
    }
    return VariableSizeTable[type];
}
