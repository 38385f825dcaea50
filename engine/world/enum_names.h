#pragma once

// The names of the enumeration values that builds and scripts may write in place of numbers (a light's type,
// a sound's group, a billboard's origin, a playback status ...), with the values the component handlers test.

#include "engine/host/base/engine_string.h"

#include <cstdint>

struct EnumName
{
    const char* name;
    int32_t value;
};

const uint32_t ENUM_NAME_COUNT = 60;

// In the order LookupEnumValue compares them.
extern const EnumName EnumNames[ENUM_NAME_COUNT];

// Upper-cases name in place (the caller sees the upper-cased text), then gives the value of the entry of
// exactly that name: true and value set, or false with value untouched.
bool LookupEnumValue(EngineString& name, int32_t& value);
// The same for a text the caller keeps as it is (upper-cased in a copy of its own).
bool LookupEnumText(const char* text, int32_t& value);
