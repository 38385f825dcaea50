#pragma once

// What the tell command and the tell advance share: the "_Sys" entity, its tell sound entity and the
// playback status values by their enumeration names.

#include <cstdint>

class World;
typedef uint32_t EntityHandle;

EntityHandle FindSysEntity(World& world);
// The entity "tell_sound" of "_Sys" names when it carries a Sound component, else 0.
EntityHandle FindTellSound(World& world, EntityHandle sys);
// The value of an enumeration name (STATUS_FINISHED ...), 0 for an unknown name.
int32_t EnumValue(const char* name);
