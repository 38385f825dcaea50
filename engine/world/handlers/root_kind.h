#pragma once

// The Root kind: the game settings of the root entity. Applying it sets the sound gains and the mouse speed,
// tries the shadow level (every light is rebuilt when it changes; a refused level is tried again at the next
// apply, never inside the lights' rebuild it started) and reports the shader level the engine really runs at.

#include "engine/world/handlers/handler_kind.h"

class RootKind : public KindHandler
{
  public:
    RootKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;

  private:
    // While the lights are rebuilt for a new shadow level: the Roots applied meanwhile leave the level.
    bool sweeping_lights_ = false;
};
