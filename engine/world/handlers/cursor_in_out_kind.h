#pragma once

// The CursorInOut kind: "CursorIn" in the frame whose scan first finds the entity under the cursor,
// "CursorOut" in the frame whose scan first misses it, nothing in between. The events go to the entity
// itself or to the one its "receiver_path" names (the entity stays the sender); a path that names nothing
// silences them while the states still follow the cursor.

#include "engine/world/handlers/frame_driven_kind.h"

class CursorInOutKind : public FrameDrivenKind
{
  public:
    CursorInOutKind(World& world, const char* name, uint32_t kind_code)
        : FrameDrivenKind(world, name, kind_code)
    {
    }

    // The frame event only, whatever the handle.
    void OnMessage(int message, ComponentHandle handle, WorldEvent* event) override;

  private:
    // The instance data of the entity's CursorInOut; null when the entity or the component is gone.
    uint8_t* StateOf(EntityHandle entity);
    // Where the entity's events go; false when they are silenced.
    bool ReceiverOf(EntityHandle entity, EntityHandle* receiver);
};
