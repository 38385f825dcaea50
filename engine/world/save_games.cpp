// Save games: written whole or not at all, and loaded only from a whole save, so that neither a failed write
// nor a damaged file costs the player the game on disk or the game in play.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/build_reader.h"
#include "engine/world/build_writer.h"
#include "engine/world/save_header.h"
#include "engine/world/task_player.h"
#include "platform/path.h"
#include "platform/read_whole_file.h"

namespace
{

const int EVENT_PRESENT_TREE = 2;
const int SWEEP_PRESENT_LIST = 7;
// Save numbers are searched up to here: "Save%04d" still names them past 9999.
const int SAVE_NUMBER_LIMIT = 100000;

} // namespace

bool World::SaveGameSave(int index, EngineString title)
{
    EngineLogOverlay(2, "SaveGameSave index: %d title: %s", index, title.CStr());
    if (index >= 0)
    {
        if (static_cast<size_t>(index) >= save_slots_.size())
        {
            return false;
        }
        return SaveGame(save_slots_[static_cast<size_t>(index)].path, title);
    }
    for (int n = 0; n < SAVE_NUMBER_LIMIT; ++n)
    {
        const EngineString path = EngineString::Format("%s\\saves\\Save%04d.egs", base_folder_.CStr(), n);
        if (!platform::PathExists(path.CStr()))
        {
            return SaveGame(path, title);
        }
    }
    EngineLog(0, "SaveGame: no free save number below %d", SAVE_NUMBER_LIMIT);
    return false;
}

bool World::SaveGame(EngineString path, EngineString title)
{
    BuildWriter writer(this);
    if (!writer.WriteGame(path, title, true, 0))
    {
        EngineLog(0, "SaveGame: cannot write %s", path.CStr());
        return false;
    }
    return true;
}

void World::SettleAfterLoading()
{
    ResolveEntityIds();
    const EntityHandle root = Entity::HandleOf(root_.get());
    Frame(true);
    SendEntityEvent(root, EVENT_PRESENT_TREE, 0);
    Frame(true);
    SweepEntities(SWEEP_PRESENT_LIST);
}

bool World::LoadGame(EngineString path)
{
    size_t size = 0;
    std::unique_ptr<char[]> file = platform::ReadWholeFile(path.CStr(), &size);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.get());
    if (file == nullptr || size > 0xFFFFFFFFu || !IsWholeSaveStream(bytes, static_cast<uint32_t>(size)))
    {
        EngineLog(0, "LoadGame: %s is no whole save game", path.CStr());
        return false;
    }
    if (task_player_)
    {
        task_player_->DropAllTasks();
    }
    const bool was_paused = paused_;
    loading_ = true;
    Stop(true);
    BuildReader reader(this);
    reader.SetMemory(bytes, static_cast<uint32_t>(size));
    reader.Parse();
    reader.Close();
    SettleAfterLoading();
    Play(true);
    if (was_paused)
    {
        Pause();
    }
    return true;
}
