// Region containment and the route of a character through its move region.

#include "engine/script/commands/opcodes_entity_args.h"
#include "engine/script/commands/opcodes_entity_vectors.h"
#include "engine/script/commands/opcodes_region_search.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/regions/move_region.h"
#include "engine/script/regions/path_finding.h"
#include "engine/world/entity.h"
#include "engine/world/region_contains.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{
// The region entity a containment command tests: it must exist and carry the kind, else the process ends.
Entity* TestedRegion(ScriptMachine& m, World* world, const std::string& name, uint32_t kind,
                     const char* kind_name)
{
    // A missing world is reported like a missing entity. The null result tells the caller that the
    // error has already been raised.
    Entity* entity = world ? world->FindEntityByPath(name.c_str()) : nullptr;
    if (entity == nullptr)
    {
        m.RaiseScriptError(ERROR_PARAMETER, "Entity %s not found", name.c_str());
        return nullptr;
    }
    if (!HasKind(entity, kind))
    {
        m.RaiseScriptError(ERROR_PARAMETER, "Component %s not found in %s", kind_name, name.c_str());
        return nullptr;
    }
    return entity;
}

// The scene's move region is tested on its shape, holes included; other regions by their own polygon.
bool InSceneShape(MoveRegions& regions, const Entity* entity, const float ground[3], bool* inside)
{
    // False means that this test does not apply, not that the point is outside; *inside is then
    // left untouched and the caller must use the polygon.
    if (regions.SceneMoveRegion() != entity->GetHandle())
        return false;
    std::unique_ptr<RegionShape> shape = regions.BuildRegionShape(entity->GetHandle());
    *inside = PointInRegion(shape.get(), ToRegionUnits(ground[0]), ToRegionUnits(ground[2]));
    // Ownership of the shape passes on here, so the containment test has to be finished first.
    regions.FreeRegionShape(std::move(shape));
    return true;
}

int InRegion2d(ScriptMachine& m, ScriptProcess&)
{
    // The stack holds name, x, y with y on top, hence the reversed pops.
    const float y = static_cast<float>(m.Stack().pop_number());
    const float x = static_cast<float>(m.Stack().pop_number());
    const std::string name = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = CommandWorld(m);
    Entity* entity = TestedRegion(m, world, name, KIND_INDEX_REGION2D_SHAPE, "Region2D");
    if (entity == nullptr)
    {
        // The error is already raised, yet a 0 is pushed so that the instruction leaves its
        // result. A failed pop above leaves none.
        m.Stack().push_int(0);
        return CONTINUE_RUNNING;
    }
    MoveRegions regions(*world, m.Host(), m.Printer(), m.Memory());
    bool inside = false;
    // The scene's move region is tested on the ground, so the screen point is projected first. The
    // return value of InSceneShape can be ignored because this condition already ensures that it
    // decides.
    if (regions.SceneMoveRegion() == entity->GetHandle())
    {
        float ground[3];
        regions.GetGroundPoint(ground, x, y);
        InSceneShape(regions, entity, ground, &inside);
    }
    else
    {
        inside = Region2DContains(x, y, entity);
    }
    m.Stack().push_int(inside ? 1 : 0);
    return CONTINUE_RUNNING;
}

int InRegion3d(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t k = m.OperandI32(p);
    // Only the form with five arguments has a flag on top of the coordinates, and only the value 1
    // turns it on. It has to be popped before the coordinates.
    const bool use_shape = k == 5 ? m.Stack().pop() == 1 : false;
    float values[3];
    for (int i = 2; i >= 0; --i)
        values[i] = static_cast<float>(m.Stack().pop_number());
    const std::string name = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = CommandWorld(m);
    Entity* entity = TestedRegion(m, world, name, KIND_INDEX_REGION3D_SHAPE, "Region3D");
    if (entity == nullptr)
    {
        m.Stack().push_int(0);
        return CONTINUE_RUNNING;
    }
    MoveRegions regions(*world, m.Host(), m.Printer(), m.Memory());
    bool inside = false;
    // The flag asks for the shape test on whichever region is named. Without it, the scene's move
    // region is still tested on its shape, and other regions by their polygon. The shape tests use
    // x and z only, while the polygon test also receives y.
    if (use_shape)
    {
        std::unique_ptr<RegionShape> shape = regions.BuildRegionShape(entity->GetHandle());
        inside = PointInRegion(shape.get(), ToRegionUnits(values[0]), ToRegionUnits(values[2]));
        regions.FreeRegionShape(std::move(shape));
    }
    else if (!InSceneShape(regions, entity, values, &inside))
    {
        inside = Region3DContains(values[0], values[1], values[2], entity);
    }
    m.Stack().push_int(inside ? 1 : 0);
    return CONTINUE_RUNNING;
}

// The shape find_path searches: the named Region3D, else the move region of the source waypoint.
std::unique_ptr<RegionShape> PathShape(ScriptMachine& m, World& world, MoveRegions& regions,
                                       const std::string& from, const std::string& region, bool named)
{
    // The source's own region is used only when no region was given. A named region that is
    // missing or of the wrong kind yields null, and thus no route, instead of falling back to it.
    if (!named)
        return regions.MoveRegionShape(from.c_str());
    Entity* entity = world.FindEntityByPath(region.c_str());
    if (entity == nullptr)
    {
        m.Printer().ScriptPrint("Region (%s) in find_path not found.", region.c_str());
        return nullptr;
    }
    if (!HasKind(entity, KIND_INDEX_REGION3D_SHAPE))
    {
        m.Printer().ScriptPrint("Invalid type of region (%s) in find_path.", region.c_str());
        return nullptr;
    }
    return regions.BuildRegionShape(entity->GetHandle());
}

// The route becomes a new local FLOAT array of dimensions 2 and count: x at [0, j], z at [1, j]. An
// existing variable of that name keeps what it holds; the route found is dropped with it.
void StoreRoute(ScriptMachine& m, const std::string& name, const std::vector<Vec2>& route)
{
    const uint16_t record = m.CreateLocal(name.c_str(), VALUE_FLOAT, 2, static_cast<uint16_t>(route.size()));
    // A name already in use raises a script error, while a full table of locals only prints a
    // message. The caller pushes the length of the route in both cases.
    if (record == LOCAL_EXISTS)
    {
        m.RaiseScriptError(ERROR_VARIABLE, "Variable for array %s already exists", name.c_str());
        return;
    }
    if (record == LOCAL_NONE)
    {
        m.Printer().ScriptPrint("Too many local variables\n");
        return;
    }
    LocalVariable& local = m.Locals()->records[record];
    if (local.type != VALUE_FLOAT || local.value.elements == nullptr)
        return;
    uint8_t* elements = static_cast<uint8_t*>(local.value.elements);
    for (size_t j = 0; j < route.size(); ++j)
    {
        // Each point takes 8 bytes, two floats side by side, so point 3 has its x at byte 24 and
        // its z at byte 28. The y member of Vec2 carries the world's z.
        std::memcpy(elements + 8 * j, &route[j].x, 4);
        std::memcpy(elements + 8 * j + 4, &route[j].y, 4);
    }
}

int FindPathCommand(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t k = m.OperandI32(p);
    // With four arguments the region lies on top and must come off first; otherwise it would be
    // taken for the destination.
    const std::string region = k == 4 ? PopName(m) : std::string();
    const std::string to = PopName(m);
    const std::string from = PopName(m);
    const std::string variable = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = CommandWorld(m);
    float source[3];
    float destination[3];
    // Evaluation stops at the first failure, so a bad source is reported without looking at the
    // destination. The script then gets 0, the same as for no route.
    if (world == nullptr || !ReadWaypoint(m, *world, from, source) ||
        !ReadWaypoint(m, *world, to, destination))
    {
        m.Stack().push_int(0);
        return CONTINUE_RUNNING;
    }
    MoveRegions regions(*world, m.Host(), m.Printer(), m.Memory());
    const std::unique_ptr<RegionShape> shape = PathShape(m, *world, regions, from, region, k == 4);
    std::vector<Vec2> route;
    if (shape != nullptr)
        PathFinderFor(m).FindPath(shape.get(), source[0], source[2], destination[0], destination[2], route);
    // An empty route creates no variable, so a script has to check for a count above 0 before it
    // uses the array.
    if (!route.empty())
        StoreRoute(m, variable, route);
    m.Stack().push_int(static_cast<int32_t>(route.size()));
    return CONTINUE_RUNNING;
}
} // namespace

PathFinder PathFinderFor(ScriptMachine& m)
{
    ScriptPrinter& printer = m.Printer();
    // The finder's callback holds a reference to the printer, not a copy, so the finder must not
    // outlive it.
    return PathFinder([&printer](int level, const std::string& text)
                      { printer.PrintText(level, text.c_str()); });
}

void InstallRegionOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::IN_REGION2D, InRegion2d);
    m.RegisterOpcode(opcode::IN_REGION3D, InRegion3d);
    m.RegisterOpcode(opcode::FIND_NEAREST, FindNearestCommand);
    m.RegisterOpcode(opcode::FIND_PATH, FindPathCommand);
}
