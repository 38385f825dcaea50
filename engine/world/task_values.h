#pragma once

// How a task reads and writes the variable it animates: by the value type that its VariableCode names, with
// a component mask over float and vector values. A target that is gone, or a type a task cannot write, is
// left alone.

#include "engine/host/base/engine_string.h"
#include "engine/world/variable_code.h"

#include <cstdint>

class World;
typedef uint32_t EntityHandle;

// A set task's value: integer and boolean from integer, float and vectors from floats (masked over the
// current value), string and resource_id from text, entity_id as a path without a handle.
void WriteTaskValue(World& world, EntityHandle target, VariableCode code, int32_t integer,
                    const float* floats, const EngineString& text, uint8_t mask);
// An over-time task's point between its values: integer, or masked float and vector values; nothing else.
void WriteInterpolatedValue(World& world, EntityHandle target, VariableCode code, int32_t integer,
                            const float* floats, uint8_t mask);
// The current value as an over-time task's start: integer and boolean into integer, float and vectors into
// floats (four, zero-filled).
void CaptureTaskValue(World& world, EntityHandle target, VariableCode code, int32_t* integer, float* floats);
