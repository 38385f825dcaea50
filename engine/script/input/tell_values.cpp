/*
 * Looks up by name what a tell needs: the "_Sys" entity, the sound entity named in its
 * "tell_sound" variable, and enum values; failed entity lookups give handle 0.
 */
#include "engine/script/input/tell_values.h"

#include "engine/host/base/engine_string.h"
#include "engine/script/input/typed_entity_variables.h"
#include "engine/world/entity.h"
#include "engine/world/enum_names.h"
#include "engine/world/world.h"

namespace
{
const uint32_t SOUND_KIND = 6;
} // namespace

EntityHandle FindSysEntity(World& world)
{
    const Entity* sys = world.FindEntityByPath("_Sys");
    return sys ? sys->GetHandle() : 0;
}

EntityHandle FindTellSound(World& world, EntityHandle sys)
{
    EngineString name;
    if (!ReadTextVariable(world, sys, "tell_sound", &name) || name.IsEmpty())
        return 0;
    const Entity* sound = world.FindEntityByPath(name.CStr());
    // An entity that exists but has no sound component counts as no sound.
    return sound && sound->FindComponent(SOUND_KIND, nullptr) ? sound->GetHandle() : 0;
}

int32_t EnumValue(const char* name)
{
    EngineString text(name);
    int32_t value = 0;
    LookupEnumValue(text, value);
    return value;
}
