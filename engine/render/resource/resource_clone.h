#pragma once

// What every clone takes over from its original besides its class's own fields: the load state, the user
// references and the pack type. The pack-id list stays empty; the resource manager fills it.

#include "engine/render/resource/resource.h"

inline void copyResourceBase(const Resource& from, Resource& to)
{
    to.loaded = from.loaded;
    to.noQuery = from.noQuery;
    to.userRefs = from.userRefs;
    to.packType = from.packType;
}
