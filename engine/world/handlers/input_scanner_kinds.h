#pragma once

// KeyScanner and MotionScanner: each instance whose entity has a render node passes the frame's key event
// (KeyScanner) or mouse event (MotionScanner) on to the game shell, addressed to the entity, which runs its
// ONKEY or MOUSEMOVE handler. Their kinds get only those events, never the frame event.

#include "engine/world/handlers/handler_kind.h"

class InputScannerKind : public KindHandler
{
  public:
    // event_kind: EVENT_KEY or EVENT_MOUSE, the one event this kind passes on.
    InputScannerKind(World& world, const char* name, uint32_t kind_code, int event_kind)
        : KindHandler(world, name, kind_code), event_kind_(event_kind)
    {
    }

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
    void OnInputEvent(int message, ComponentHandle handle, WorldEvent& event) override;

  private:
    int event_kind_;
};
