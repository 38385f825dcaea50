// The listed save games with their titles and thumbnails.

#include "engine/world/world.h"

bool World::ListGameSaves(int, int)
{
    return true;
}

EngineString World::GetSaveSlotTitle(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < save_slots_.size() ? save_slots_[i].title : EngineString();
}

EngineString World::GetSaveSlotPath(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < save_slots_.size() ? save_slots_[i].path : EngineString();
}

uint32_t World::GetSaveSlotThumbnail(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < save_slots_.size() ? save_slots_[i].thumbnail : 0;
}

bool World::LoadGameSlot(int i)
{
    if (i < 0 || static_cast<size_t>(i) >= save_slots_.size())
    {
        return false;
    }
    // A copy: the load frees the slots.
    const EngineString path = save_slots_[i].path;
    return LoadGame(path);
}

void World::FreeGameSaves()
{
    save_slots_.clear();
}

void World::StoreGameSaveScreen(int, int)
{
}
