#pragma once

// A decoded build value (build_record.h) handed to the world's value operations in the buffer form they take
// (variable_value.h) for its type: int32_t, uint8_t, float[4], EngineString, EntityIdValue (handle 0 and the
// path) or ScriptCodeValue (a new code block in the World's pool, owned by whoever stores it).

#include "engine/world/build_record.h"
#include "engine/world/variable_value.h"

#include <cstdint>
#include <optional>

class World;

class BuildValueBuffer
{
  public:
    // type is the value's VariableType (low five bits are used); an element of an array passes its element
    // type.
    BuildValueBuffer(World& world, uint32_t type, const BuildValue& value);
    // A text value (string, resource_id, entity_id) straight from its text; other types hold no value.
    BuildValueBuffer(uint32_t type, const char* text);

    // Get() points into the buffer itself.
    BuildValueBuffer(const BuildValueBuffer&) = delete;
    BuildValueBuffer& operator=(const BuildValueBuffer&) = delete;

    // Null for types without a value (none, struct, arrays, 13 and above).
    const void* Get() const { return pointer_; }

  private:
    void SetText(uint32_t type, const char* text);

    int32_t integer_ = 0;
    uint8_t boolean_ = 0;
    float floats_[4] = {0, 0, 0, 0};
    // Made only for the types that hold them: every string allocates, even an empty one, and most values of
    // a build are numbers.
    std::optional<EngineString> text_;
    std::optional<EntityIdValue> entity_;
    ScriptCodeValue code_;
    const void* pointer_ = nullptr;
};

// The type of one value that the code addresses: an attribute entry's type, a component variable's value
// type (the element type for arrays, float for one element of a vector), boolean for the flags. A value is
// written only when its record's type is this one, so that a buffer is never read as a larger type.
uint32_t ValueTypeOfCode(uint32_t code);
// The same for a whole component variable of the given type (the element type for arrays).
uint32_t ValueTypeOfVariable(uint32_t variable_type);
