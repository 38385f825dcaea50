/*
 * Resets a decoded record for reuse and answers the questions about tags and value types that
 * reading and writing must agree on. A record carries no length, so a size given here decides
 * where the next field starts, and changing one shifts everything behind it in the stream.
 */
#include "engine/world/build_record.h"

#include "engine/world/variable_type.h"

void BuildValue::Clear()
{
    integer = 0;
    for (float& f : floats)
    {
        f = 0;
    }
    text.clear();
    bytes.clear();
}

void BuildRecord::Clear()
{
    tag = TAG_END;
    name.clear();
    editor_text.clear();
    editor_byte = 0;
    byte = 0;
    type = 0;
    number = 0;
    width = height = 0;
    ids.clear();
    data.clear();
    value.Clear();
    elements.clear();
}

bool IsKnownTag(uint8_t tag)
{
    // Tag 12 passes, 22 falls in the gap and 27 lies past the last tag.
    return tag != TAG_END && tag <= TAG_IGNORE_PACK_FILES && tag != 10 && tag != 13 && (tag < 21 || tag > 23);
}

bool IsTextType(uint8_t type)
{
    const uint32_t t = type & VARIABLE_TYPE_MASK;
    return t == VARIABLE_STRING || t == VARIABLE_ENTITY_ID || t == VARIABLE_RESOURCE_ID;
}

uint32_t FixedValueSize(uint8_t type)
{
    switch (type & VARIABLE_TYPE_MASK)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_FLOAT:
    case VARIABLE_WORD:
        return 4;
    case VARIABLE_BOOLEAN:
        return 1;
    case VARIABLE_VECTOR2:
        return 8;
    case VARIABLE_VECTOR3:
        return 12;
    case VARIABLE_VECTOR4:
        return 16;
    default:
        return 0;
    }
}

uint32_t FixedElementSize(uint8_t element_type)
{
    // Half the packed value area of the element type; struct and script code elements keep the odd sizes
    // that files were written with.
    switch (element_type & 0x0F)
    {
    case VARIABLE_STRUCT:
        return 1;
    // As a lone value script code has no fixed size (0 above); as an element it takes 6 bytes.
    case VARIABLE_SCRIPT_CODE:
        return 6;
    default:
        return FixedValueSize(element_type & 0x0F);
    }
}
