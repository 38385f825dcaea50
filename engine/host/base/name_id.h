#pragma once

// Name ids: the 32-bit id of every resource, text, entity and script name. Ids stored in builds, saves and
// packs were made with this exact rule, so it must not change.

#include "engine/host/base/engine_string.h"

#include <cstdint>

// 0 for null or ""; for "@" and a number, that number (low 32 bits, atoi-like); otherwise the folding byte
// hash.
uint32_t HashName(const char* name);
uint32_t HashName(const EngineString& name);

// "@%d": the name whose HashName is id.
EngineString MakeIdName(int32_t id);

// An id with the name it was made from.
struct IdName
{
    uint32_t id;
    EngineString name;

    IdName() : id(0) {}
};
