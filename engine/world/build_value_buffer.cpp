/*
 * Puts a decoded value into the in-memory form its type needs, and works out which type a value
 * code or a variable expects. One pointer is set to the member that was filled, so the result
 * lives only as long as the buffer and stays null when the type holds no value.
 */
#include "engine/world/build_value_buffer.h"

#include "engine/world/variable_type.h"
#include "engine/world/world.h"

#include <cstring>

BuildValueBuffer::BuildValueBuffer(World& world, uint32_t type, const BuildValue& value)
{
    switch (type & VARIABLE_TYPE_MASK)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
        integer_ = value.integer;
        pointer_ = &integer_;
        break;
    case VARIABLE_BOOLEAN:
        boolean_ = value.integer != 0 ? 1 : 0;
        pointer_ = &boolean_;
        break;
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        // All four floats are copied whatever the type; the source has four too, so no read runs
        // past it.
        std::memcpy(floats_, value.floats, sizeof floats_);
        pointer_ = floats_;
        break;
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
    case VARIABLE_ENTITY_ID:
        SetText(type, value.text.c_str());
        break;
    case VARIABLE_SCRIPT_CODE:
    {
        ValuePool& pool = world.GetValuePool();
        code_.size = static_cast<uint32_t>(value.bytes.size());
        code_.code = pool.NewBlock(value.bytes.size());
        // An empty vector may hand out a null pointer, which memcpy must not get even for zero
        // bytes. The block itself is made either way.
        if (code_.size > 0)
        {
            std::memcpy(pool.BlockData(code_.code), value.bytes.data(), value.bytes.size());
        }
        code_.extra = 1;
        pointer_ = &code_;
        break;
    }
    default:
        break;
    }
}

BuildValueBuffer::BuildValueBuffer(uint32_t type, const char* text)
{
    SetText(type, text);
}

void BuildValueBuffer::SetText(uint32_t type, const char* text)
{
    switch (type & VARIABLE_TYPE_MASK)
    {
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
        pointer_ = &text_.emplace(text);
        break;
    case VARIABLE_ENTITY_ID:
    {
        EntityIdValue& entity = entity_.emplace();
        entity.handle = 0;
        entity.path.Assign(text);
        pointer_ = &entity;
        break;
    }
    default:
        break;
    }
}

// With the top bit clear, the type is the five bits from bit 26 up: 0x48000000 gives 18. With it
// set, bit 30 is left out: 0xC8000000 gives 2.
uint32_t ValueTypeOfCode(uint32_t code)
{
    if ((code & 0x80000000u) == 0)
    {
        return (code >> 26) & VARIABLE_TYPE_MASK;
    }
    return (code >> 26) & 0x0F;
}

uint32_t ValueTypeOfVariable(uint32_t variable_type)
{
    // As the code of the variable stores it: four bits of the element type.
    return ElementTypeOf(variable_type & VARIABLE_TYPE_MASK) & 0x0F;
}
