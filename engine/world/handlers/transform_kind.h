#pragma once

// The transform kinds: Node2D and Node3D write the entity's node transform; TrackToCamera makes an entity
// follow, face or keep a constant screen size toward the camera by writing its Node3D, which the Node3D kind
// (later in the same pass) then applies.

#include "engine/world/handlers/handler_kind.h"

class Node2DKind : public KindHandler
{
  public:
    Node2DKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
};

class Node3DKind : public KindHandler
{
  public:
    Node3DKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;

  private:
    // Position, rotation and scale, found at the first instance applied.
    uint16_t offsets_[3] = {};
    bool offsets_found_ = false;
};

class TrackToCameraKind : public KindHandler
{
  public:
    TrackToCameraKind(World& world, const char* name, uint32_t kind_code)
        : KindHandler(world, name, kind_code)
    {
    }

  protected:
    // The camera moves without telling: every notice applies, changed or not.
    bool AppliesEveryNotice() const override { return true; }
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
};
