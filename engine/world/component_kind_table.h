#pragma once

// The 35 component kinds every World registers at construction, as plain data: their names, codes, update
// orders and variables. The row order is the registration order, so a row's position is its kind index and
// equals the low byte of its code; builds, saves and the sound service rely on those indices.

#include <cstddef>
#include <cstdint>

// A variable's default. Integer and boolean variables use integer (booleans 0 or 1); float and vector
// variables use the first one to four floats; string and resource_id variables use text ("" when empty).
// entity_id defaults are handle 0 with an empty path, and arrays start with no elements.
struct KindVariableDefault
{
    int32_t integer;
    float floats[4];
    const char* text;
};

// One variable of a kind, in declaration order (the order fixes the variable index and the instance layout).
struct KindVariableRow
{
    const char* name;   // a leading "@" marks a hidden variable
    uint32_t type_word; // bits 0-4 the value type, bits 8-15 the value hint
    KindVariableDefault default_value;
};

struct ComponentKindRow
{
    uint32_t index;
    const char* name;
    uint16_t code;
    int32_t update_order;
    bool has_handler; // false: the base kind, whose handler does nothing; only other parts read its variables
    uint8_t event_flags;
    const KindVariableRow* variables;
    uint32_t variable_count;
};

const uint32_t BUILT_IN_KIND_COUNT = 35;

extern const ComponentKindRow ComponentKindTable[BUILT_IN_KIND_COUNT];

// The row of the kind index; null past the built-in kinds.
const ComponentKindRow* GetComponentKindRow(uint32_t index);
// The row of exactly that (case-sensitive) name; null for any other name.
const ComponentKindRow* FindComponentKindRow(const char* name);
// The row whose code is exactly code; null for codes without a built-in kind (a script kind's 0xC023 too).
const ComponentKindRow* FindComponentKindRowByCode(uint32_t code);
