#pragma once

// Region entities as the scripts see them: a region entity (Region2D points on the screen, Region3D points in
// the world) with its present child regions as holes becomes a RegionShape on the ground plane; an entity
// finds its move region (a child "MoveRegion" or a "MoveRegion" path variable), else the current scene's;
// floor levels and ground points of screen positions come from the scene. Every lookup that fails writes its
// message to the script log and gives none.

#include "engine/host/base/engine_string.h"
#include "engine/script/regions/region_shape.h"
#include "engine/world/world_event.h"

#include <memory>

class Entity;
class ScriptHost;
class ScriptMemory;
class ScriptPrinter;
class World;

// Kinds the region commands look for, by the World's kind index.
const uint32_t KIND_INDEX_BONE = 8;
const uint32_t KIND_INDEX_REGION2D_SHAPE = 12;
const uint32_t KIND_INDEX_REGION3D_SHAPE = 13;
const uint32_t KIND_INDEX_MODEL_OF_BONE = 17;

bool HasKind(const Entity* entity, uint32_t kind_index);

class MoveRegions
{
  public:
    MoveRegions(World& world, ScriptHost& host, ScriptPrinter& printer, ScriptMemory& memory);

    // The outline from the region's own points, then one hole per effectively present child region, in one
    // block of the script memory; null (with its message) when such a child is positive or the memory gives
    // no block, an empty shape when there are no points at all.
    std::unique_ptr<RegionShape> BuildRegionShape(EntityHandle region);
    // Gives the shape's block back now; a null shape is named in the script log (level 2).
    void FreeRegionShape(std::unique_ptr<RegionShape> shape);

    // The region's "floor_level" when it has one, else the current scene's (0.0 with the type message when
    // that is missing or no float). region 0 asks the scene directly.
    float GetFloorLevel(EntityHandle region);
    // The point under the screen position on the scene's editor grid, at the scene's floor level.
    void GetGroundPoint(float out[3], float x, float y);

    EntityHandle FindMoveRegion(const char* path);
    EntityHandle SceneMoveRegion();
    // The entity's own move region, else the scene's (also for a null path).
    EntityHandle MoveRegionOf(const char* path);
    // The shape of MoveRegionOf when that carries Region2D or Region3D; null otherwise.
    std::unique_ptr<RegionShape> MoveRegionShape(const char* path);

    EngineString CurrentSceneText();
    // The entity's "position" as (x, z) in region units; (0, 0) for a null or unknown path.
    RegionPoint EntityGroundPosition(const char* path);

  private:
    RegionPolygon FillPolygon(Entity* region, Entity* from);

    World& world_;
    ScriptHost& host_;
    ScriptPrinter& printer_;
    ScriptMemory& memory_;
};
