#pragma once

// What the entity, transform and region commands share in taking their arguments.

#include <cstdint>
#include <string>

class ScriptMachine;
class World;

// The identifier on top of the stack as a text of its own: identifier texts live in one buffer of the stack,
// which the next pop overwrites. "" when the stack holds no identifier (its error is set).
std::string PopName(ScriptMachine& machine);
// The popped string (STRING, TABLE STRING or VAR STRING) as a text of its own.
std::string PopText(ScriptMachine& machine);
// The World the commands act on; null for a host without one.
World* CommandWorld(ScriptMachine& machine);
// The script's resource kinds in the World's numbering; 0 for a kind scripts cannot ask about.
int WorldResourceKind(int32_t kind);
