// Positions and rotations of 2D and 3D entities, screen and ground conversions, bones of animations and the
// distances between waypoints.

#include "engine/host/base/name_id.h"
#include "engine/script/commands/opcodes_entity_args.h"
#include "engine/script/commands/opcodes_entity_vectors.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/regions/move_region.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

#include <cmath>

namespace
{
// The World's kind number of animation resources.
const int RESOURCE_KIND_ANIMATION = 4;
// A time of -1 samples the end of any animation: one hour.
const int32_t LAST_TIME = 3600000;

// The message formats of one command, each with a single %s for the name at fault. The size of the
// vector decides between the two destination texts.
struct Messages
{
    const char* destination3d;
    const char* destination2d;
    const char* source;
};

// pos_to_3d and pos_to_2d write their results with these messages too, which is why the texts name
// them.
const Messages SET_POS = {"Invalid destination '%s' set_pos/pos_to_3d",
                          "Invalid destination '%s' set_pos/pos_to_2d", "Invalid source '%s' in set_pos"};
const Messages SET_ROT = {"Invalid destination '%s' set_rot", "Invalid destination '%s' set_rot",
                          "Invalid source '%s' set_rot"};

// Writes the vector of the given size to the target, or writes the message of the size.
void WriteTo(ScriptMachine& m, World& world, const std::string& target, VectorField field, int size,
             const float values[3], const Messages& messages)
{
    // The target is looked up for the size to be written, so one that does not fit is reported
    // before anything is changed.
    const VectorPlace place = FindVectorTarget(m, world, target, field, size);
    if (!place.Found())
    {
        m.Printer().ScriptPrint(size == 3 ? messages.destination3d : messages.destination2d, target.c_str());
        return;
    }
    WriteVector(m, world, place, field, values);
}

// Shared body of set_pos and set_rot. The operand k counts the arguments with the target: 2 is a
// target and a named source, 3 and 4 are a target and two or three numbers. With another operand
// it returns before anything is popped.
int SetVector(ScriptMachine& m, ScriptProcess& p, VectorField field, const Messages& messages)
{
    const int32_t k = m.OperandI32(p);
    if (k < 2 || k > 4)
        return CONTINUE_RUNNING;
    float values[3] = {0.0f, 0.0f, 0.0f};
    std::string source;
    // The last number pushed comes off first, so the array is filled from the top index down: k =
    // 4 fills 2, 1, 0, while k = 3 fills 1, 0 and leaves values[2] at zero. The target lies
    // beneath the source in both forms.
    if (k == 2)
        source = PopName(m);
    else
        for (int i = k - 2; i >= 0; --i)
            values[i] = static_cast<float>(m.Stack().pop_number());
    const std::string target = PopName(m);
    World* world = CommandWorld(m);
    if (m.Error() != ERROR_NONE || world == nullptr)
        return CONTINUE_RUNNING;
    // The count of numbers given: 2 for k = 3, 3 for k = 4. For a named source the size of the
    // vector found there replaces it below, so the target must take as many values as the source
    // has.
    int size = k - 1;
    if (k == 2)
    {
        const VectorPlace from = FindVectorSource(m, *world, source, field);
        if (!from.Found())
        {
            m.Printer().ScriptPrint(messages.source, source.c_str());
            return CONTINUE_RUNNING;
        }
        ReadVector(m, *world, from, field, values);
        size = from.size;
    }
    WriteTo(m, *world, target, field, size, values, messages);
    return CONTINUE_RUNNING;
}

int SetPos(ScriptMachine& m, ScriptProcess& p)
{
    return SetVector(m, p, VectorField::Position, SET_POS);
}

int SetRot(ScriptMachine& m, ScriptProcess& p)
{
    return SetVector(m, p, VectorField::Rotation, SET_ROT);
}

// get_pos and get_rot: the entity's position or rotation, from the World with the world flag.
bool EntityVector(ScriptMachine& m, World& world, const std::string& name, VectorField field, bool in_world,
                  float out[3])
{
    // Position and rotation take the same path; this only chooses the wording of the messages and
    // the row of the sampled values.
    const bool position = field == VectorField::Position;
    Entity* entity = world.FindEntityByPath(name.c_str());
    if (entity == nullptr)
    {
        m.Printer().ScriptPrint(
            position ? "Entity '%s' not found in get_pos" : "Object '%s' not found in get_rot", name.c_str());
        return false;
    }
    const EntityHandle handle = entity->GetHandle();
    // A bone asked for in the world is not read from its own fields but sampled from the model
    // that is its parent, under the name held in the bone entity's "bone" variable.
    if (HasKind(entity, KIND_INDEX_BONE) && in_world)
    {
        Entity* parent = entity->GetParent();
        if (!HasKind(parent, KIND_INDEX_MODEL_OF_BONE))
        {
            m.Printer().ScriptPrint(position ? "Model of bone '%s' not found in get_pos"
                                             : "Model of bone '%s' not found in get_rot",
                                    name.c_str());
            return false;
        }
        EngineString bone;
        const VariableCode code = entity->FindVariableCode("bone", 0);
        if (code != 0)
            entity->GetValue(code, &bone);
        // The model is updated before its bone is sampled, so that the sample rests on the model's
        // current transform.
        world.UpdateEntityTransform(parent->GetHandle());
        // Row 0 takes the position and row 1 the rotation; both are fetched and the one asked for
        // is copied out.
        float values[2][3] = {};
        if (!world.GetBoneTransform(parent->GetHandle(), bone.CStr(), values[0], values[1], nullptr))
            return false;
        for (int i = 0; i < 3; ++i)
            out[i] = values[position ? 0 : 1][i];
        return true;
    }
    // Other kinds of entity are refused with a message, with or without the world flag.
    if (!HasKind(entity, KIND_INDEX_BONE) && !HasKind(entity, KIND_INDEX_NODE2D) &&
        !HasKind(entity, KIND_INDEX_NODE3D))
    {
        m.Printer().ScriptPrint(position ? "Invalid entity type '%s' in get_pos"
                                         : "Invalid entity type '%s' in get_rot",
                                name.c_str());
        return false;
    }
    if (in_world && !HasKind(entity, KIND_INDEX_BONE))
    {
        // As for a bone's model, the update has to come before the transform is read.
        world.UpdateEntityTransform(handle);
        float values[2][3] = {};
        if (!world.GetEntityTransform(handle, values[0], values[1], nullptr, nullptr))
            return false;
        for (int i = 0; i < 3; ++i)
            out[i] = values[position ? 0 : 1][i];
        return true;
    }
    // Reached only without the world flag, for bones as well as nodes: the entity's own field is
    // read, with no update before it.
    ReadEntityField(world, handle, field, out);
    return true;
}

// Shared body of the six get_pos and get_rot commands. With operand 2 the world flag lies above
// the name, and only the value 1 switches it on. When the pops succeed but the entity or the World
// is missing, 0.0 is pushed, so the script's expression still finds its number.
int GetVectorComponent(ScriptMachine& m, ScriptProcess& p, VectorField field, int component)
{
    const int32_t k = m.OperandI32(p);
    const bool in_world = k == 2 ? m.Stack().pop() == 1 : false;
    const std::string name = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    float values[3] = {0.0f, 0.0f, 0.0f};
    World* world = CommandWorld(m);
    if (world == nullptr || !EntityVector(m, *world, name, field, in_world, values))
        values[0] = values[1] = values[2] = 0.0f;
    m.Stack().push_float(values[component]);
    return CONTINUE_RUNNING;
}

// This and the next five commands differ only in the field and the component: 0 is x, 1 is y and 2
// is z.
int GetPosX(ScriptMachine& m, ScriptProcess& p)
{
    return GetVectorComponent(m, p, VectorField::Position, 0);
}
int GetPosY(ScriptMachine& m, ScriptProcess& p)
{
    return GetVectorComponent(m, p, VectorField::Position, 1);
}
int GetPosZ(ScriptMachine& m, ScriptProcess& p)
{
    return GetVectorComponent(m, p, VectorField::Position, 2);
}
int GetRotX(ScriptMachine& m, ScriptProcess& p)
{
    return GetVectorComponent(m, p, VectorField::Rotation, 0);
}
int GetRotY(ScriptMachine& m, ScriptProcess& p)
{
    return GetVectorComponent(m, p, VectorField::Rotation, 1);
}
int GetRotZ(ScriptMachine& m, ScriptProcess& p)
{
    return GetVectorComponent(m, p, VectorField::Rotation, 2);
}

// pos_to_3d (to_ground) and pos_to_2d: a screen position to the ground, or a world point to the screen.
int ConvertPosition(ScriptMachine& m, ScriptProcess& p, bool to_ground)
{
    // Operand 2 stands for a named source. With another operand the numbers are popped, and how
    // many there are follows from the direction, not from the operand: two for pos_to_3d, three
    // for pos_to_2d.
    const int32_t k = m.OperandI32(p);
    const int numbers = to_ground ? 2 : 3;
    float values[3] = {0.0f, 0.0f, 0.0f};
    std::string source;
    if (k == 2)
        source = PopName(m);
    else
        for (int i = numbers - 1; i >= 0; --i)
            values[i] = static_cast<float>(m.Stack().pop_number());
    const std::string target = PopName(m);
    World* world = CommandWorld(m);
    if (m.Error() != ERROR_NONE || world == nullptr)
        return CONTINUE_RUNNING;
    if (k == 2)
    {
        const VectorPlace from = FindVectorSource(m, *world, source, VectorField::Position);
        // The source must have exactly as many values as the conversion takes in, so pos_to_3d
        // refuses a 3D source and pos_to_2d a 2D one.
        if (from.size != numbers)
        {
            m.Printer().ScriptPrint(to_ground ? "Invalid source (%s) in pos_to_3d"
                                              : "Invalid source (%s) in pos_to_2d",
                                    source.c_str());
            return CONTINUE_RUNNING;
        }
        ReadVector(m, *world, from, VectorField::Position, values);
    }
    // Filled by one of the two conversions: the ground point below a screen position, or the
    // screen position of a world point.
    float converted[3];
    if (to_ground)
        MoveRegions(*world, m.Host(), m.Printer(), m.Memory())
            .GetGroundPoint(converted, values[0], values[1]);
    else
        world->ProjectToScreen(converted, values[0], values[1], values[2]);
    // The result has the other size than the input, 3 for a ground point and 2 for a screen
    // position; the size also picks the message that names the right command.
    WriteTo(m, *world, target, VectorField::Position, to_ground ? 3 : 2, converted, SET_POS);
    return CONTINUE_RUNNING;
}

int PosTo3d(ScriptMachine& m, ScriptProcess& p)
{
    return ConvertPosition(m, p, true);
}

int PosTo2d(ScriptMachine& m, ScriptProcess& p)
{
    return ConvertPosition(m, p, false);
}

// Writes one sampled pair; false (with the message) when a target is no 3D place.
bool WriteBonePair(ScriptMachine& m, World& world, const std::string& position_target,
                   const std::string& rotation_target, const float position[3], const float rotation[3],
                   const char* prefix)
{
    // The position is written before the rotation target is looked up, so a bad rotation target
    // leaves the new position in place.
    const VectorPlace to_position = FindVectorTarget(m, world, position_target, VectorField::Position, 3);
    if (!to_position.Found())
    {
        m.Printer().ScriptPrint("Invalid %s position %s in get_bone_pos", prefix, position_target.c_str());
        return false;
    }
    WriteVector(m, world, to_position, VectorField::Position, position);
    const VectorPlace to_rotation = FindVectorTarget(m, world, rotation_target, VectorField::Rotation, 3);
    if (!to_rotation.Found())
    {
        m.Printer().ScriptPrint("Invalid %s rotation %s in get_bone_pos", prefix, rotation_target.c_str());
        return false;
    }
    WriteVector(m, world, to_rotation, VectorField::Rotation, rotation);
    return true;
}

// Samples a bone of an animation at one time or two and writes each position and rotation to its
// targets. Operand 8 means that a second time and its two targets were pushed after the usual five
// arguments, so those three are popped first.
int GetBonePos(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t k = m.OperandI32(p);
    int32_t time2 = 0;
    std::string position2;
    std::string rotation2;
    if (k == 8)
    {
        time2 = m.Stack().pop();
        rotation2 = PopName(m);
        position2 = PopName(m);
    }
    // From here on the order is the same with either operand: time, bone, animation, rotation
    // target, position target. The bone is popped as a string, the other names as identifiers.
    int32_t time = m.Stack().pop();
    const std::string bone = PopText(m);
    const std::string animation = PopName(m);
    const std::string rotation_target = PopName(m);
    const std::string position_target = PopName(m);
    World* world = CommandWorld(m);
    if (m.Error() != ERROR_NONE || world == nullptr)
        return CONTINUE_RUNNING;
    // Animations are known to the World by the hash of their name; an unknown one ends the command
    // before any target is written.
    const uint32_t id = HashName(animation.c_str());
    if (!world->ResourceExists(RESOURCE_KIND_ANIMATION, id))
    {
        m.Printer().ScriptPrint("Animation %s not found in get_bone_pos", animation.c_str());
        return CONTINUE_RUNNING;
    }
    // The times as the script gave them, kept for the message below, because -1 is replaced in the
    // next step.
    const int32_t given_time = time;
    const int32_t given_time2 = time2;
    time = time == -1 ? LAST_TIME : time;
    time2 = time2 == -1 ? LAST_TIME : time2;
    // Without operand 8 both names are still empty, so no second pair is written, although the
    // call below samples time2 = 0 all the same.
    const bool second = !position2.empty() && !rotation2.empty();
    float position[3] = {};
    float rotation[3] = {};
    float position_b[3] = {};
    float rotation_b[3] = {};
    if (!world->GetAnimationBoneTransform(id, bone.c_str(), time, position, rotation, time2, position_b,
                                          rotation_b))
    {
        m.Printer().ScriptPrint("Bad parameters get_bone_pos(%s, %s, %s, %s, %d, %s, %s, %d)",
                                position_target.c_str(), rotation_target.c_str(), animation.c_str(),
                                bone.c_str(), given_time, position_target.c_str(), rotation_target.c_str(),
                                given_time2);
        return CONTINUE_RUNNING;
    }
    // The second pair is tried only after the first has been written in full.
    if (!WriteBonePair(m, *world, position_target, rotation_target, position, rotation, "destination"))
        return CONTINUE_RUNNING;
    if (second)
        WriteBonePair(m, *world, position2, rotation2, position_b, rotation_b, "destination2");
    return CONTINUE_RUNNING;
}

// Whether the height difference counts in a distance: Space takes all three axes, Ground leaves y
// out.
enum class Measure
{
    Space,
    Ground,
};

// Shared body of the two waypoint distances. The names are popped last first, but as the
// differences are squared their order does not affect the result.
int Distance(ScriptMachine& m, Measure measure)
{
    const std::string b = PopName(m);
    const std::string a = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = CommandWorld(m);
    float pa[3];
    float pb[3];
    // The second waypoint is not read when the first one fails. The answer is then 0.0, the same
    // as for two waypoints in one place.
    if (world == nullptr || !ReadWaypoint(m, *world, a, pa) || !ReadWaypoint(m, *world, b, pb))
    {
        m.Stack().push_float(0.0f);
        return CONTINUE_RUNNING;
    }
    const double dx = pa[0] - pb[0];
    // With differences of 3, 12 and 4 in x, y and z, Space gives 13, the root of 169, and Ground
    // gives 5, the root of 25.
    const double dy = measure == Measure::Space ? pa[1] - pb[1] : 0.0;
    const double dz = pa[2] - pb[2];
    m.Stack().push_float(static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    return CONTINUE_RUNNING;
}

int DistanceSpace(ScriptMachine& m, ScriptProcess&)
{
    return Distance(m, Measure::Space);
}

int DistanceGround(ScriptMachine& m, ScriptProcess&)
{
    return Distance(m, Measure::Ground);
}

// Ground distance between a waypoint and a point given as two numbers. z was pushed last and comes
// off first, then x, then the name; the waypoint's height is read but not used.
int DistanceToPoint(ScriptMachine& m, ScriptProcess&)
{
    const double z = m.Stack().pop_number();
    const double x = m.Stack().pop_number();
    const std::string a = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = CommandWorld(m);
    float pa[3];
    if (world == nullptr || !ReadWaypoint(m, *world, a, pa))
    {
        m.Stack().push_float(0.0f);
        return CONTINUE_RUNNING;
    }
    const double dx = pa[0] - x;
    const double dz = pa[2] - z;
    m.Stack().push_float(static_cast<float>(std::sqrt(dx * dx + dz * dz)));
    return CONTINUE_RUNNING;
}
} // namespace

// Called by InstallEntityOpcodes. The plain DISTANCE command measures in space, and DISTANCE_2D is
// the one that ignores height, as DISTANCE_TO_POINT does.
void InstallTransformOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::SET_POS, SetPos);
    m.RegisterOpcode(opcode::DISTANCE, DistanceSpace);
    m.RegisterOpcode(opcode::DISTANCE_2D, DistanceGround);
    m.RegisterOpcode(opcode::DISTANCE_TO_POINT, DistanceToPoint);
    m.RegisterOpcode(opcode::POS_TO_3D, PosTo3d);
    m.RegisterOpcode(opcode::GET_POS_X, GetPosX);
    m.RegisterOpcode(opcode::GET_POS_Y, GetPosY);
    m.RegisterOpcode(opcode::GET_POS_Z, GetPosZ);
    m.RegisterOpcode(opcode::GET_ROT_X, GetRotX);
    m.RegisterOpcode(opcode::GET_ROT_Y, GetRotY);
    m.RegisterOpcode(opcode::GET_ROT_Z, GetRotZ);
    m.RegisterOpcode(opcode::SET_ROT, SetRot);
    m.RegisterOpcode(opcode::POS_TO_2D, PosTo2d);
    m.RegisterOpcode(opcode::GET_BONE_POS, GetBonePos);
}
