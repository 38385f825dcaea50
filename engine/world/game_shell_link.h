#pragma once

// What the World asks of the script system's game shell. The script layer sits above the world and
// implements this; until it installs its shell (World::SetGameShell) the World holds an idle one, so the
// calls stand where they belong and do nothing.

#include "engine/world/world_event.h"

#include <cstdint>

class GameShellLink
{
  public:
    virtual ~GameShellLink() {}

    virtual void Start(bool was_paused) { (void)was_paused; }
    virtual void Reset() {}
    virtual void HandleEvent(WorldEvent& event) { (void)event; }
    virtual void UpdateCursor() {}
    virtual void Tick() {}
    virtual void Shutdown() {}
    // Playback code tasks.
    virtual void StartTaskCode(uint32_t task, uint32_t parameter)
    {
        (void)task;
        (void)parameter;
    }
    virtual void FreeTaskParameter(uint32_t parameter) { (void)parameter; }
};
