#pragma once

// Reads and writes of one named variable of an entity, checked against the type the caller expects. The
// input dispatch, the tell and the cursor read settings that a build may give any type ("tell_speed" as a
// text, "cursor" as a number): a variable of another type reads as absent and is never written, so no value
// buffer of the wrong size is ever handed to the entity.

#include "engine/host/base/engine_string.h"

#include <cstdint>

class World;
typedef uint32_t EntityHandle;

// STRING, RESOURCE_ID or ENTITY_ID (its path); false when missing or of another type.
bool ReadTextVariable(World& world, EntityHandle entity, const char* name, EngineString* out);
bool ReadIntVariable(World& world, EntityHandle entity, const char* name, int32_t* out);
bool ReadVector2Variable(World& world, EntityHandle entity, const char* name, float out[2]);

bool WriteTextVariable(World& world, EntityHandle entity, const char* name, const char* text);
bool WriteIntVariable(World& world, EntityHandle entity, const char* name, int32_t value);
// BOOLEAN variables, the "present", "active" and "show" flags among them.
bool WriteBoolVariable(World& world, EntityHandle entity, const char* name, bool value);
bool WriteVector2Variable(World& world, EntityHandle entity, const char* name, const float value[2]);
