#pragma once

// The value buffers of Entity::GetValue / SetValue and of the component kinds' value operations, by type:
// int32_t (integer, type 11), uint8_t (boolean), float (float, one vector element), float[2..4] (vectors),
// EngineString (string, resource_id), EntityIdValue (entity_id), ScriptCodeValue (script code).

#include "engine/host/base/engine_string.h"

#include <cstdint>

typedef uint32_t EntityHandle;

// An entity reference: the handle, and the path from which the handle is found again when it no longer names
// an entity.
struct EntityIdValue
{
    EntityHandle handle = 0;
    EngineString path;
};

// A compiled script object: the id of its code buffer in the World's ValuePool, the buffer's byte count and
// one further word. Exactly the 12 bytes a value of this type takes.
struct ScriptCodeValue
{
    uint32_t code = 0;
    uint32_t size = 0;
    uint32_t extra = 0;
};
static_assert(sizeof(ScriptCodeValue) == 12, "a script code value is 12 bytes");
