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
    // 1 when the build declares the pack itself; a pack that a resource or an entity only names is added
    // without.
    uint8_t declared;
    // What the pack manager has told of this pack in the engine log, so that each fault is named once and
    // not at every load: the last fault line of its file, and whether resources missing from its folders
    // were named.
    EngineString told_fault;
    uint8_t told_missing;

    Pack() : index(0), requests(0), loaded(0), from_file(0), declared(0), told_missing(0) {}
};
