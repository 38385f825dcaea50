// Whole-game sequences the process runner asks for: a new game, the load of a saved game, the load of a
// node file. Each brackets its work with the system input switch and keeps the presentation handlers
// quiet while the world changes under them.

#include "engine/script/shell/game_shell.h"

#include "engine/script/shell/game_shell_persistent.h"
#include "engine/world/world.h"

namespace
{
// Eighteen dashes around the command lines.
const char* const COMMAND_RULE = "------------------";
} // namespace

void GameShell::NewGameSequence()
{
    input_.DisableSystemInput();
    if (RunSystemFunction("_Sys.new_game_before") == PS_QUIT)
        return;
    unpresented_ = true;
    const std::vector<PersistentValue> kept = SavePersistentValues(world_, machine_.Printer());
    ResetWorldValues();
    RestorePersistentValues(world_, kept);
    ScriptPrint("%s", COMMAND_RULE);
    ScriptPrint("Command: new_game.");
    ScriptPrint("%s", COMMAND_RULE);
    machine_.Memory().ReportPeak(0);
    unpresented_ = false;
    ClearSceneStack();
    cursor_.ResetCursorRegisters();
    if (RunSystemFunction("_Sys.new_game_after") == PS_QUIT)
        return;
    unpresented_ = false;
    input_.EnableSystemInput();
}

bool GameShell::LoadGameSequence(int slot)
{
    input_.DisableSystemInput();
    unpresented_ = true;
    // The load reports its own failures; the game goes on either way, and the script hears the result.
    const bool loaded = LoadGameSlot(slot);
    ScriptPrint("%s", COMMAND_RULE);
    ScriptPrint("Command: load_game.");
    ScriptPrint("%s", COMMAND_RULE);
    machine_.Memory().ReportPeak(0);
    ClearSceneStack();
    cursor_.ResetCursorRegisters();
    unpresented_ = false;
    input_.EnableSystemInput();
    return loaded;
}

void GameShell::NodeLoadSequence(const char* file)
{
    // Only a plain file name in the saves folder: a script's name must not reach elsewhere on the disk.
    const EngineString path = world_.MakeNodeFilePath(file);
    if (path.IsEmpty())
    {
        ScriptPrint("Invalid node file name (%s) in load_node", file != nullptr ? file : "");
        return;
    }
    input_.DisableSystemInput();
    const bool was_unpresented = unpresented_;
    unpresented_ = true;
    busy_ = true;
    LoadNodeFile(path);
    busy_ = false;
    if (!was_unpresented)
        unpresented_ = false;
    input_.EnableSystemInput();
}
