#pragma once

// Name ids: the 32-bit id of every resource, text, entity and script name. Ids stored in builds, saves and
// packs were made with this exact rule, so it must not change.

#include "engine/host/base/engine_string.h"

#include <cstddef>
#include <cstdint>

// 0 for null or ""; for "@" and a number, that number (low 32 bits, atoi-like); otherwise the folding byte
// hash.
uint32_t HashName(const char* name);
uint32_t HashName(const EngineString& name);
// HashName of count names at once, into ids: a reader with many names at hand (a pack's directory) hashes
// them side by side, which takes a fraction of the time of one after the other, since each name's hash is
// one long chain of dependent steps.
void HashNames(const char* const* names, uint32_t* ids, size_t count);
// The bytes of a name field of a pack's directory.
const size_t NAME_FIELD_BYTES = 64;
// HashName of count names that each lie at the start of a field of NAME_FIELD_BYTES readable bytes: name k is
// the first lengths[k] bytes at fields[k] (below NAME_FIELD_BYTES; what follows in the field is not part of
// it). Reading whole fields lets the names be taken sixteen bytes at a time.
void HashNameFields(const char* const* fields, const size_t* lengths, uint32_t* ids, size_t count);

// "@%d": the name whose HashName is id.
EngineString MakeIdName(int32_t id);

// An id with the name it was made from.
struct IdName
{
    uint32_t id;
    EngineString name;

    IdName() : id(0) {}
};
