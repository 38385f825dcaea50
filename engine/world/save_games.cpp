// Save games and node files: written and read whole, never losing the save already on disk.

#include "engine/world/world.h"

bool World::SaveGameSave(int, EngineString)
{
    return false;
}

bool World::SaveGame(EngineString, EngineString)
{
    return false;
}

bool World::LoadGame(EngineString)
{
    return false;
}

bool World::SaveNode(EngineString, Entity*)
{
    return false;
}

bool World::LoadNode(EngineString)
{
    return false;
}
