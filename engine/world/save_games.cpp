// Save games: written whole or not at all, and loaded only from a whole save, so that neither a failed write
// nor a damaged file costs the player the game on disk or the game in play. Every save or load that does not
// happen says why in the engine log, at a level that the log shows from the start.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/path_helpers.h"
#include "engine/world/build_reader.h"
#include "engine/world/build_writer.h"
#include "engine/world/save_header.h"
#include "engine/world/task_player.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/read_whole_file.h"

namespace
{

const int EVENT_PRESENT_TREE = 2;
// Failures the player must hear of are written at the engine log's start-up level.
const int8_t SAVE_FAILURE_LEVEL = -1;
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
            EngineLog(SAVE_FAILURE_LEVEL, "SaveGame: no save slot %d is listed", index);
            return false;
        }
        return SaveGame(save_slots_[static_cast<size_t>(index)].path, title);
    }
    // A game without its "saves" folder gets one: a save that goes nowhere would lose the player's game.
    const EngineString folder = EngineString::Format("%s\\saves", base_folder_.CStr());
    if (!platform::PathExists(folder.CStr()) && !platform::CreateFolder(folder.CStr()))
    {
        EngineLog(SAVE_FAILURE_LEVEL, "SaveGame: cannot create the folder %s", folder.CStr());
        return false;
    }
    for (int n = 0; n < SAVE_NUMBER_LIMIT; ++n)
    {
        const EngineString path = EngineString::Format("%s\\saves\\Save%04d.egs", base_folder_.CStr(), n);
        if (!platform::PathExists(path.CStr()))
        {
            return SaveGame(path, title);
        }
    }
    EngineLog(SAVE_FAILURE_LEVEL, "SaveGame: no free save number below %d", SAVE_NUMBER_LIMIT);
    return false;
}

bool World::SaveGame(EngineString path, EngineString title)
{
    BuildWriter writer(this);
    if (!writer.WriteGame(path, title, true, 0))
    {
        EngineLog(SAVE_FAILURE_LEVEL, "SaveGame: cannot write %s: %s", path.CStr(),
                  writer.GetFailure().empty() ? "the writer stopped" : writer.GetFailure().c_str());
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
        EngineLog(SAVE_FAILURE_LEVEL, "LoadGame: %s is %s", ShownPath(path.CStr()).CStr(),
                  file == nullptr ? "missing or empty" : "no whole save game");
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
