// The shell's way to the World's save games and node files.

#include "engine/script/shell/game_shell.h"

#include "engine/world/world.h"

bool GameShell::SaveGame(int index, const char* title)
{
    return world_.SaveGameSave(index, title != nullptr ? title : "");
}

bool GameShell::LoadGameSlot(int slot)
{
    return world_.LoadGameSlot(slot);
}

void GameShell::LoadNodeFile(const EngineString& path)
{
    world_.LoadNode(path);
}
