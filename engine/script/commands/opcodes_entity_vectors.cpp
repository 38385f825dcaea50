/*
 * Turns a name given to a script command into a place that holds a vector, then reads or writes
 * that place. The look-up tries the script's locals first and the world second, and its
 * VectorPlace result carries what the later access needs, so the same field should be passed to
 * both steps. Targets must match the command's size, while sources may hold two or three
 * components. For an entity, a read prefers the render node's transform and falls back to the
 * variable, whereas a write goes to the variable. Waypoint reading is built on the source look-up
 * and moves two-component results to the ground.
 */
#include "engine/script/commands/opcodes_entity_vectors.h"

#include "engine/script/machine/script_machine.h"
#include "engine/script/regions/move_region.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{
// The number of floats a variable of this code holds as a whole: 1 float, 2 or 3 for vectors; 0 otherwise
// (arrays included).
int FloatCount(VariableCode code)
{
    // The array test applies to component codes only; both cases leave before the value type is
    // looked at.
    if (code == 0 || (variable_code::IsComponent(code) && variable_code::IsArray(code)))
        return 0;
    switch (ValueTypeOfCode(code))
    {
    case VARIABLE_FLOAT:
        return 1;
    case VARIABLE_VECTOR2:
        return 2;
    case VARIABLE_VECTOR3:
        return 3;
    default:
        return 0;
    }
}

// The local's vector size when it is a one-dimensional FLOAT (or still untyped) array of 2 or 3 elements.
int LocalVectorSize(ScriptMachine& m, const std::string& name)
{
    const int record = m.FindLocal(name.c_str());
    if (record < 0)
        return 0;
    const LocalVariable& local = m.Locals()->records[record];
    // Both dimensions count: an array of 3 by 1 gives 3, while one of 2 by 5 gives 0 and is looked
    // up in the world instead.
    if (!local.is_array || local.second != 1 || (local.first != 2 && local.first != 3))
        return 0;
    if (local.type != VALUE_FLOAT && local.type != VALUE_ARRAY)
        return 0;
    return local.first;
}

std::string WithoutField(const std::string& name, VectorField field)
{
    const std::string suffix = std::string(".") + FieldName(field);
    // The strict size test keeps a name that is nothing but the suffix, so stripping cannot leave
    // an empty path. With Position, "door.position" becomes "door", while "door.rotation" stays
    // whole and is resolved as it stands.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

// The World side of the look-up: a vector variable or a 2D or 3D entity.
VectorPlace FindWorldVector(World& world, const std::string& name, VectorField field)
{
    VectorPlace place;
    EntityHandle entity = 0;
    VariableCode code = 0;
    const std::string path = WithoutField(name, field);
    if (world.ResolvePath(path.c_str(), &entity, &code, 0, nullptr) != RESOLVE_OK || entity == 0)
        return place;
    place.entity = entity;
    // A nonzero code means the path named a variable, so the entity's own transform is not
    // considered. A variable of another type returns with kind None although the entity is already
    // set: test Found(), not the handle.
    if (code != 0)
    {
        const int count = FloatCount(code);
        if (count == 2 || count == 3)
        {
            place.kind = VectorKind::Variable;
            place.size = count;
            place.code = code;
        }
        return place;
    }
    Entity* owner = world.GetEntity(entity);
    // The 2D node is tested first, so an entity with both kinds counts as a vector of two.
    if (owner->FindComponent(KIND_INDEX_NODE2D, nullptr) != nullptr)
    {
        place.kind = VectorKind::Entity2D;
        place.size = 2;
    }
    else if (owner->FindComponent(KIND_INDEX_NODE3D, nullptr) != nullptr)
    {
        place.kind = VectorKind::Entity3D;
        place.size = 3;
    }
    return place;
}

VariableCode FieldCode(World& world, EntityHandle entity, VectorField field)
{
    Entity* owner = world.GetEntity(entity);
    // A handle without an entity gives code 0, which FloatCount turns into 0 floats, so callers
    // need no null test of their own.
    return owner ? owner->FindVariableCode(FieldName(field), 0) : 0;
}
} // namespace

const char* FieldName(VectorField field)
{
    return field == VectorField::Position ? "position" : "rotation";
}

VectorPlace FindVectorTarget(ScriptMachine& m, World& world, const std::string& name, VectorField field,
                             int size)
{
    // The size must be 2 or 3. LocalVectorSize answers 0 for a name that is no local vector, and a
    // size of 0 would match that.
    if (LocalVectorSize(m, name) == size)
    {
        VectorPlace place;
        place.kind = VectorKind::Local;
        place.size = size;
        place.name = name;
        return place;
    }
    VectorPlace place = FindWorldVector(world, name, field);
    // A place of the wrong size becomes None, so a three-component command cannot write to a 2D
    // entity. Only the kind is cleared; the other members stay filled.
    if (place.size != size)
        place.kind = VectorKind::None;
    return place;
}

VectorPlace FindVectorSource(ScriptMachine& m, World& world, const std::string& name, VectorField field)
{
    const int size = LocalVectorSize(m, name);
    if (size != 0)
    {
        VectorPlace place;
        place.kind = VectorKind::Local;
        place.size = size;
        place.name = name;
        return place;
    }
    return FindWorldVector(world, name, field);
}

void ReadEntityField(World& world, EntityHandle entity, VectorField field, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    const VariableCode code = FieldCode(world, entity, field);
    const int count = FloatCount(code);
    if (count == 0)
        return;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    world.GetEntityValue(entity, code, value);
    // Copies only what the type holds: a rotation stored as the single float 30 gives 30, 0, 0.
    std::memcpy(out, value, sizeof(float) * static_cast<size_t>(count));
}

void ReadVector(ScriptMachine& m, World& world, const VectorPlace& place, VectorField field, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    switch (place.kind)
    {
    case VectorKind::Local:
        m.GetLocalVector(out, place.name.c_str());
        return;
    case VectorKind::Variable:
    {
        float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        world.GetEntityValue(place.entity, place.code, value);
        std::memcpy(out, value, sizeof(float) * static_cast<size_t>(place.size));
        return;
    }
    case VectorKind::Entity2D:
    case VectorKind::Entity3D:
    {
        Entity* entity = world.GetEntity(place.entity);
        // If the entity is not present, or its transform cannot be had, control drops out of both
        // conditions to the variable read below.
        if (entity != nullptr && entity->GetFlag(FLAG_PRESENT_INHERITED))
        {
            world.UpdateEntityTransform(place.entity);
            float position[3];
            float rotation[3];
            if (world.GetEntityTransform(place.entity, position, rotation, nullptr, nullptr))
            {
                // Here sizeof gives the full three floats because position is a local array; on
                // the parameter out it would give the size of a pointer.
                std::memcpy(out, field == VectorField::Position ? position : rotation, sizeof(position));
                if (place.size == 2)
                    out[2] = 0.0f;
                return;
            }
        }
        ReadEntityField(world, place.entity, field, out);
        return;
    }
    case VectorKind::None:
        return;
    }
}

void WriteVector(ScriptMachine& m, World& world, const VectorPlace& place, VectorField field,
                 const float values[3])
{
    switch (place.kind)
    {
    case VectorKind::Local:
        m.SetLocalVector(values, place.name.c_str(), place.size == 2 ? VARIABLE_VECTOR2 : VARIABLE_VECTOR3);
        return;
    case VectorKind::Variable:
    {
        float value[4] = {values[0], values[1], place.size == 3 ? values[2] : 0.0f, 0.0f};
        world.SetEntityValue(place.entity, place.code, value);
        return;
    }
    case VectorKind::Entity2D:
    case VectorKind::Entity3D:
    {
        // A 2D entity's rotation is one float: the first component.
        const VariableCode code = FieldCode(world, place.entity, field);
        if (FloatCount(code) == 0)
            return;
        // The third value is read even for a 2D entity, so callers must supply three floats
        // whatever the size of the place.
        float value[4] = {values[0], values[1], values[2], 0.0f};
        world.SetEntityValue(place.entity, code, value);
        return;
    }
    case VectorKind::None:
        return;
    }
}

bool ReadWaypoint(ScriptMachine& m, World& world, const std::string& name, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    const VectorPlace place = FindVectorSource(m, world, name, VectorField::Position);
    if (!place.Found())
    {
        m.Printer().ScriptPrint("%s is not a WayPoint.", name.c_str());
        return false;
    }
    ReadVector(m, world, place, VectorField::Position, out);
    // A place of size 2 holds screen x and y. After this step out[0] and out[2] are the ground
    // axes for both sizes, which is what the path search reads.
    if (place.size == 2)
        MoveRegions(world, m.Host(), m.Printer(), m.Memory()).GetGroundPoint(out, out[0], out[1]);
    return true;
}
