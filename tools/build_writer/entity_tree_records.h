#pragma once

// The records of bare entity trees of a given shape and size, for the tests and benchmarks that need trees an
// XML build cannot hold (nested past the XML reader's depth limit) or of a size set by a number.

#include "engine/world/build_record.h"

#include <vector>

enum class EntityTreeShape
{
    kChain, // each entity inside the one before it
    kFlat,  // every entity a child of one entity "Holder"
};

// The root, then count entities "e" below it, each present, shown and active, without components or values;
// the end tag is not included (EncodeBuild adds it).
std::vector<BuildRecord> EntityTreeRecords(int count, EntityTreeShape shape);
