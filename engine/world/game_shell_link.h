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
    // Playback code tasks: a code task that comes due runs its code at once as a process of the entity
    // (code: the script-code variable, entry_ip: where the task's block starts). parameter names the task's
    // argument record, 0 for none; the script system keeps the records and hands out these 32-bit names, so
    // that a task stores no pointer. The task player frees the record through FreeTaskParameter when it
    // destroys the task.
    virtual void StartTaskCode(EntityHandle entity, uint32_t code, uint16_t entry_ip, uint32_t parameter)
    {
        (void)entity;
        (void)code;
        (void)entry_ip;
        (void)parameter;
    }
    virtual void FreeTaskParameter(uint32_t parameter) { (void)parameter; }
};
