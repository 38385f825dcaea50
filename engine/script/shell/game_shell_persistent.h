#pragma once

// The values that outlive a new game: the variables named by the "persistent_vars" array of "_Sys" are read
// before the world takes its initial values back and written again afterwards.

#include "engine/host/base/engine_string.h"

#include <cstdint>
#include <vector>

class ScriptPrinter;
class World;

struct PersistentValue
{
    EngineString name;
    // ValueType of the value kept: INT, FLOAT, STRING, BOOLEAN, or ERROR when nothing was kept.
    int32_t type = 0;
    int32_t integer = 0;
    uint8_t boolean = 0;
    float number = 0.0f;
    // A vector's elements (2 or 3); empty otherwise.
    std::vector<float> vector;
    EngineString text;
};

// One entry per array element (an empty element keeps nothing); reports what it cannot keep.
std::vector<PersistentValue> SavePersistentValues(World& world, ScriptPrinter& printer);
void RestorePersistentValues(World& world, const std::vector<PersistentValue>& values);
