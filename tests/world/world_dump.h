#pragma once

// A text dump of everything a build puts into a World: the entity tree (paths, own flags, change marks, pack
// memberships), each component with every variable's value, the attributes with their nesting, the packs
// with their outstanding loads, the game resources, the given texts and the script-defined kinds with their
// variables and defaults. Two worlds built from one build must dump the same.

#include "engine/world/world.h"

#include <string>
#include <vector>

std::string DumpWorld(World& world, const std::vector<std::string>& text_keys);
