#pragma once

// The object of a component kind: the handler class of a built-in kind with a handler, the script-defined
// kind for code 0xC023, the plain kind otherwise.

#include "engine/world/component_type.h"

#include <memory>

std::unique_ptr<ComponentType> CreateKindObject(World& world, const char* name, uint32_t code);
