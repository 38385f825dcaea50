#pragma once

// One pack the build declares: a named group of resources, loaded when the first entity that needs it becomes
// present and unloaded when the last one goes.

#include "engine/host/base/engine_string.h"

#include <cstdint>

struct Pack
{
    EngineString name; // "Noname" when declared without one
    uint32_t index;    // its position in the pack list, which is also its pack id
    int32_t requests;  // outstanding load requests; may go below 0
    uint8_t loaded;    // 1 while its resources are loaded
    uint8_t from_file; // 1 when stored as an ".erp" file (the build's "use_pack")

    Pack() : index(0), requests(0), loaded(0), from_file(0) {}
};
