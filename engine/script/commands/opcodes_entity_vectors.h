#pragma once

// Where the position and rotation commands read and write a vector: a local FLOAT array of 2 or 3 elements,
// a vector2 or vector3 entity variable, or the "position" / "rotation" of a 2D entity (Node2D) or a 3D
// entity (Node3D). A trailing ".position" or ".rotation" of the name is the entity's own.

#include "engine/world/variable_code.h"
#include "engine/world/world_event.h"

#include <string>

class ScriptMachine;
class World;

enum class VectorKind
{
    None,
    Local,
    Variable,
    Entity2D,
    Entity3D,
};

enum class VectorField
{
    Position,
    Rotation,
};

struct VectorPlace
{
    VectorKind kind = VectorKind::None;
    // 2 or 3: the vector's size (a 2D entity is a vector2, a 3D entity a vector3).
    int size = 0;
    EntityHandle entity = 0;
    VariableCode code = 0;
    std::string name;

    bool Found() const { return kind != VectorKind::None; }
};

// The place a command of vector size 2 or 3 writes; None when the name is no such place.
VectorPlace FindVectorTarget(ScriptMachine& machine, World& world, const std::string& name, VectorField field,
                             int size);
// The place a value is read from, of whichever size it holds.
VectorPlace FindVectorSource(ScriptMachine& machine, World& world, const std::string& name,
                             VectorField field);

// An entity's vector comes from its render node while it is effectively present, else from its variable;
// the unused components are 0.
void ReadVector(ScriptMachine& machine, World& world, const VectorPlace& place, VectorField field,
                float out[3]);
// Writes the place's size of components.
void WriteVector(ScriptMachine& machine, World& world, const VectorPlace& place, VectorField field,
                 const float values[3]);

// An entity's own "position" or "rotation" variable, read or written as up to three floats by its type.
void ReadEntityField(World& world, EntityHandle entity, VectorField field, float out[3]);
const char* FieldName(VectorField field);

// A waypoint as a world position: a vector source read as a position, a vector2 standing for a screen
// position taken to the ground. False, with "%s is not a WayPoint.", for a name that is no vector source.
bool ReadWaypoint(ScriptMachine& machine, World& world, const std::string& name, float out[3]);
