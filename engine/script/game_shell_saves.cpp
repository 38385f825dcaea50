// The shell's way to the World's save games and node files.

#include "engine/script/game_shell.h"

#include "engine/world/world.h"

bool GameShell::LoadSaveSlot(int slot)
{
    (void)slot;
    return false;
}

void GameShell::LoadNodeFile(const EngineString& path)
{
    (void)path;
}
