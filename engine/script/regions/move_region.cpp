/*
 * Resolves which region entity bounds an entity's movement and converts its points into a ground
 * shape. A path goes through MoveRegionOf, which tries the entity and then the current scene, and
 * the handle found goes to BuildRegionShape, which reads the outline and its holes through
 * FillPolygon. Handles of 0 and null shapes stand for "none" along this path, so callers have to
 * check for them. The class caches nothing: each call looks up the entities and the scene name
 * again.
 */
#include "engine/script/regions/move_region.h"

#include "engine/script/machine/script_host.h"
#include "engine/script/machine/script_memory.h"
#include "engine/script/machine/script_printer.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{
const char* const MOVE_REGION = "MoveRegion";

bool IsRegionEntity(const Entity* entity)
{
    return HasKind(entity, KIND_INDEX_REGION2D_SHAPE) || HasKind(entity, KIND_INDEX_REGION3D_SHAPE);
}

// A Node3D passes here although it carries no region points; MoveRegionShape sorts it out later
// and gives null for it.
bool CanServeAsMoveRegion(const Entity* entity)
{
    return IsRegionEntity(entity) || HasKind(entity, KIND_INDEX_NODE3D);
}

// A region's "positive": true when the variable is missing.
bool IsPositive(Entity* region)
{
    // A variable of another type counts as missing, so a region becomes a hole only through a
    // boolean that is explicitly false.
    const VariableCode code = region->FindVariableCode("positive", 0);
    if (code == 0 || ValueTypeOfCode(code) != VARIABLE_BOOLEAN)
        return true;
    uint8_t value = 1;
    region->GetValue(code, &value);
    return value != 0;
}
} // namespace

bool HasKind(const Entity* entity, uint32_t kind_index)
{
    return entity != nullptr && entity->FindComponent(kind_index, nullptr) != nullptr;
}

MoveRegions::MoveRegions(World& world, ScriptHost& host, ScriptPrinter& printer, ScriptMemory& memory)
    : world_(world), host_(host), printer_(printer), memory_(memory)
{
}

EngineString MoveRegions::CurrentSceneText()
{
    return host_.CurrentSceneName();
}

float MoveRegions::GetFloorLevel(EntityHandle region)
{
    // A handle that no longer resolves is treated like region 0 and falls through to the scene.
    Entity* entity = region ? world_.GetEntity(region) : nullptr;
    if (entity != nullptr)
    {
        const VariableCode code = entity->FindVariableCode("floor_level", 0);
        if (code != 0)
        {
            if (ValueTypeOfCode(code) == VARIABLE_FLOAT)
            {
                float level = 0.0f;
                entity->GetValue(code, &level);
                return level;
            }
            printer_.ScriptPrint("floor_level (%s.floor_level) is not a proper type.",
                                 world_.GetEntityPath(region).CStr());
            // A region with a floor_level of the wrong type does not fall back to the scene's
            // level.
            return 0.0f;
        }
    }
    // The local copy keeps the text behind CStr() alive for both the lookup and the message below.
    const EngineString scene_name = CurrentSceneText();
    Entity* scene = world_.FindEntityByPath(scene_name.CStr());
    if (scene == nullptr)
        return 0.0f;
    const VariableCode code = scene->FindVariableCode("floor_level", 0);
    if (code == 0 || ValueTypeOfCode(code) != VARIABLE_FLOAT)
    {
        printer_.ScriptPrint("floor_level (%s.floor_level) is not a proper type.", scene_name.CStr());
        return 0.0f;
    }
    float level = 0.0f;
    scene->GetValue(code, &level);
    return level;
}

void MoveRegions::GetGroundPoint(float out[3], float x, float y)
{
    // The grid call fills the whole point, so the floor level has to be written after it.
    host_.ScreenToEditorGrid(out, x, y);
    out[1] = GetFloorLevel(0);
}

// Reads the points of from; region serves only for the floor level lookup. An empty polygon means
// that from has no shape component or its kind has no "points". When both shape kinds are present,
// Region2D wins.
RegionPolygon MoveRegions::FillPolygon(Entity* region, Entity* from)
{
    RegionPolygon polygon;
    ComponentHandle handle = COMPONENT_NONE;
    const bool flat = from->FindComponent(KIND_INDEX_REGION2D_SHAPE, &handle) != nullptr;
    if (!flat && from->FindComponent(KIND_INDEX_REGION3D_SHAPE, &handle) == nullptr)
        return polygon;
    // The upper 16 bits of the component handle select the component type, the lower 16 the
    // instance within it.
    ComponentType* kind = world_.GetComponentType(handle >> 16);
    const uint32_t variable = kind ? kind->FindVariable("points") : VARIABLE_INDEX_NONE;
    if (variable == VARIABLE_INDEX_NONE)
        return polygon;
    float p[3] = {0.0f, 0.0f, 0.0f};
    // The transform is brought up to date before it is read, or the points could be offset by an
    // old position.
    world_.UpdateEntityTransform(from->GetHandle());
    if (!world_.GetEntityTransform(from->GetHandle(), p, nullptr, nullptr, nullptr))
        p[0] = p[1] = p[2] = 0.0f;
    // Looked up for its message only: ground points keep x and z.
    GetFloorLevel(region->GetHandle());
    const uint32_t count = kind->GetArrayCount(handle & 0xFFFF, variable);
    polygon.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        float q[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        kind->GetInstanceValue(handle & 0xFFFF, variable, q, i);
        if (flat)
        {
            float ground[3];
            // Flat points are screen positions, so the entity's offset is added before the
            // projection onto the grid, not after it.
            host_.ScreenToEditorGrid(ground, p[0] + q[0], p[1] + q[1]);
            polygon.push_back({ToRegionUnits(ground[0]), ToRegionUnits(ground[2])});
        }
        else
        {
            // Only the position is applied to the points: an entity at x 1.5 with a point at x
            // 0.25 gives 1750 region units.
            polygon.push_back({ToRegionUnits(p[0] + q[0]), ToRegionUnits(p[2] + q[2])});
        }
    }
    return polygon;
}

// Works in two passes: all direct children are checked first, and points are read only once no
// positive child has turned up. Regions nested deeper are not looked at.
std::unique_ptr<RegionShape> MoveRegions::BuildRegionShape(EntityHandle region)
{
    Entity* outline = world_.GetEntity(region);
    if (outline == nullptr)
        return nullptr;
    std::vector<Entity*> holes;
    for (uint32_t i = 0; i < outline->GetChildCount(); ++i)
    {
        Entity* child = outline->GetChild(i);
        // This comes before the positive test, so a positive child that is not present does not
        // spoil the region.
        if (!IsRegionEntity(child) || !child->GetFlag(FLAG_PRESENT_INHERITED))
            continue;
        if (IsPositive(child))
        {
            printer_.ScriptPrint("Move region %s cannot contain positive regions",
                                 world_.GetEntityPath(child->GetHandle()).CStr());
            return nullptr;
        }
        holes.push_back(child);
    }
    std::vector<RegionPolygon> polygons;
    // The outline goes in first even when it has no points, because index 0 is what the point
    // tests take as the outline.
    polygons.push_back(FillPolygon(outline, outline));
    size_t total = polygons.back().size();
    for (Entity* hole : holes)
    {
        polygons.push_back(FillPolygon(outline, hole));
        total += polygons.back().size();
    }
    // Without this, a region lacking points would still hand over one empty polygon for itself and
    // one for each hole.
    if (total == 0)
        polygons.clear();
    std::unique_ptr<RegionShape> shape = RegionShape::InPool(polygons, memory_);
    if (shape == nullptr)
        printer_.ScriptPrint("Out of memory creating region.\n");
    return shape;
}

// Taking the pointer by value ends the caller's ownership; the shape is destroyed with the
// parameter.
void MoveRegions::FreeRegionShape(std::unique_ptr<RegionShape> shape)
{
    if (shape == nullptr)
        printer_.ScriptPrintLevel(2, "Attempt to free NULL region.\n");
}

EntityHandle MoveRegions::FindMoveRegion(const char* path)
{
    Entity* entity = path ? world_.FindEntityByPath(path) : nullptr;
    if (entity == nullptr)
        return 0;
    // A child named MoveRegion takes precedence over the variable, and one of an unsuitable kind
    // ends the search instead of letting the variable decide.
    if (Entity* child = entity->FindChild(MOVE_REGION))
    {
        if (!CanServeAsMoveRegion(child))
        {
            printer_.ScriptPrint("Invalid type of %s", world_.GetEntityPath(child->GetHandle()).CStr());
            return 0;
        }
        return child->GetHandle();
    }
    const VariableCode code = entity->FindVariableCode(MOVE_REGION, 0);
    const uint32_t type = code ? ValueTypeOfCode(code) : VARIABLE_NONE;
    if (type == VARIABLE_NONE)
        return 0;
    if (type != VARIABLE_STRING)
    {
        printer_.ScriptPrint("Invalid type of %s.%s", world_.GetEntityPath(entity->GetHandle()).CStr(),
                             MOVE_REGION);
        return 0;
    }
    EngineString named;
    entity->GetValue(code, &named);
    // An empty path counts as no region set, so it gives 0 without a message.
    if (named.Length() == 0)
        return 0;
    Entity* region = world_.FindEntityByPath(named.CStr());
    if (region == nullptr)
    {
        printer_.ScriptPrint("MoveRegion %s (from %s.MoveRegion) not found.", named.CStr(), path);
        return 0;
    }
    if (!CanServeAsMoveRegion(region))
    {
        printer_.ScriptPrint("Invalid type of %s", named.CStr());
        return 0;
    }
    return region->GetHandle();
}

EntityHandle MoveRegions::SceneMoveRegion()
{
    // The temporary string lives until the full expression ends, so the pointer stays valid
    // throughout the call.
    return FindMoveRegion(CurrentSceneText().CStr());
}

EntityHandle MoveRegions::MoveRegionOf(const char* path)
{
    // A failed lookup also gives 0, so an entity with a broken MoveRegion entry logs its message
    // and then uses the scene's region.
    const EntityHandle own = path ? FindMoveRegion(path) : 0;
    return own ? own : SceneMoveRegion();
}

std::unique_ptr<RegionShape> MoveRegions::MoveRegionShape(const char* path)
{
    const EntityHandle region = MoveRegionOf(path);
    if (region == 0 || !IsRegionEntity(world_.GetEntity(region)))
        return nullptr;
    return BuildRegionShape(region);
}

RegionPoint MoveRegions::EntityGroundPosition(const char* path)
{
    Entity* entity = path ? world_.FindEntityByPath(path) : nullptr;
    const VariableCode code = entity ? entity->FindVariableCode("position", 0) : 0;
    const uint32_t type = code ? ValueTypeOfCode(code) : VARIABLE_NONE;
    // A position of any other type also gives (0, 0), which callers cannot tell from an entity
    // standing at the origin.
    if (type != VARIABLE_VECTOR3 && type != VARIABLE_VECTOR2)
        return {0, 0};
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // This reads the entity's own variable, without the transform update that FillPolygon makes
    // for region points.
    entity->GetValue(code, position);
    return {ToRegionUnits(position[0]), ToRegionUnits(position[2])};
}
