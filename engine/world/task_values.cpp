// Task values by the type of the variable they address.

#include "engine/world/task_values.h"

#include "engine/world/build_value_buffer.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

namespace
{
// The target only while its handle still names it: a task may outlive its entity.
bool IsLive(const World& world, EntityHandle target)
{
    return target != 0 && world.ResolveEntity(target) == target;
}

// These types have a value buffer of one to four floats, so a float[4] can hold each of them.
bool IsFloatBlock(uint32_t type)
{
    return type == VARIABLE_FLOAT || IsVectorType(type);
}

// Reads the whole value, replaces the elements whose mask bit is set and writes it back: mask 5
// (binary 0101) takes floats[0] and floats[2] and keeps the others. A code for one vector element
// has type float, so only bit 0 matters there.
void WriteMaskedFloats(World& world, EntityHandle target, VariableCode code, const float* floats,
                       uint8_t mask)
{
    float current[4] = {0, 0, 0, 0};
    world.GetEntityValue(target, code, current);
    for (int i = 0; i < 4; ++i)
    {
        if ((mask >> i) & 1)
            current[i] = floats[i];
    }
    world.SetEntityValue(target, code, current);
}
} // namespace

void WriteTaskValue(World& world, EntityHandle target, VariableCode code, int32_t integer,
                    const float* floats, const EngineString& text, uint8_t mask)
{
    if (!IsLive(world, target))
        return;
    const uint32_t type = ValueTypeOfCode(code);
    if (type == VARIABLE_INTEGER)
    {
        world.SetEntityValue(target, code, &integer);
    }
    else if (type == VARIABLE_BOOLEAN)
    {
        // A boolean's value buffer is one byte, so the integer is reduced to 0 or 1 first; cutting
        // 256 down to a byte would turn true into false.
        const uint8_t value = integer != 0 ? 1 : 0;
        world.SetEntityValue(target, code, &value);
    }
    else if (IsFloatBlock(type))
    {
        WriteMaskedFloats(world, target, code, floats, mask);
    }
    else if (type == VARIABLE_STRING || type == VARIABLE_RESOURCE_ID)
    {
        world.SetEntityValue(target, code, &text);
    }
    else if (type == VARIABLE_ENTITY_ID)
    {
        EntityIdValue value;
        value.path = text;
        world.SetEntityValue(target, code, &value);
    }
}

// Booleans, strings and the like have no points in between, so they keep their value here.
void WriteInterpolatedValue(World& world, EntityHandle target, VariableCode code, int32_t integer,
                            const float* floats, uint8_t mask)
{
    if (!IsLive(world, target))
        return;
    const uint32_t type = ValueTypeOfCode(code);
    if (type == VARIABLE_INTEGER)
        world.SetEntityValue(target, code, &integer);
    else if (IsFloatBlock(type))
        WriteMaskedFloats(world, target, code, floats, mask);
}

// The outputs stay as they were when the target is gone or the type is not handled, so the caller
// must set them beforehand; floats needs room for four.
void CaptureTaskValue(World& world, EntityHandle target, VariableCode code, int32_t* integer, float* floats)
{
    if (!IsLive(world, target))
        return;
    const uint32_t type = ValueTypeOfCode(code);
    if (type == VARIABLE_INTEGER)
    {
        world.GetEntityValue(target, code, integer);
    }
    else if (type == VARIABLE_BOOLEAN)
    {
        uint8_t value = 0;
        world.GetEntityValue(target, code, &value);
        *integer = value;
    }
    else if (IsFloatBlock(type))
    {
        // Zeroed because a shorter type fills only its own elements: a vector2 of 3, 4 gives 3, 4,
        // 0, 0.
        float current[4] = {0, 0, 0, 0};
        world.GetEntityValue(target, code, current);
        for (int i = 0; i < 4; ++i)
            floats[i] = current[i];
    }
}
