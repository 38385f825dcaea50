// The commands that act on the game as a whole: saves and their slots, node files, the reset of the world,
// pack variants and the process dump. new_game, load_game, load_node and quit are result codes the
// process runner acts on (opcodes_control.cpp); their sequences are the game shell's.

#include "engine/script/commands/save_number.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// An identifier argument as its name text ("" after a stack error).
EngineString PopIdentifier(ScriptMachine& m)
{
    const char* name = m.Stack().pop_ident(nullptr, nullptr, false);
    // The pop comes before the error test, and a failed pop gives the same "" as an empty name, so
    // callers must check m.Error() themselves.
    return name != nullptr && m.Error() == ERROR_NONE ? EngineString(name) : EngineString();
}

int SaveGame(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t n = m.OperandI32(p);
    EvaluationStack& stack = m.Stack();
    // The operand is the number of arguments: index, title, then extras that are discarded from
    // the top. With n = 4 two are dropped before the title is popped; with n = 1 only the index is
    // popped and the title stays empty; with n = 0 the index is -1.
    if (n > 2)
        stack.drop_n(n - 2);
    EngineString title;
    if (n >= 2)
    {
        PoppedText text(m);
        // The title is copied because the popped text goes out of scope with this block, before
        // the save is requested.
        title = text.Text() != nullptr ? text.Text() : "";
    }
    const int32_t index = n >= 1 ? stack.pop() : -1;
    // The instruction leaves nothing: compiled scripts never pop a result, and a game learns whether its
    // save is on the disk from the listing. A save that fails says why in the engine log.
    if (m.Error() == ERROR_NONE)
        m.Host().SaveGame(index, title.CStr());
    return CONTINUE_RUNNING;
}

int ListSaves(ScriptMachine& m, ScriptProcess&)
{
    const int32_t count = m.Stack().pop();
    int32_t first = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    int32_t total = 0;
    if (World* world = m.Host().GetWorld())
    {
        // A listing of everything first, for the number of saves that the window from the end needs.
        world->ListGameSaves(0, -1);
        total = static_cast<int32_t>(world->GetSaveFileCount());
        // A negative first asks for the newest end of the listing, count entries long: 12 saves
        // and a count of 5 start at 7, while 3 saves and a count of 5 are held at 0.
        if (first < 0)
            first = std::max(total - count, 0);
        world->ListGameSaves(first, count);
    }
    // The result is the number of all saves, not the size of the window, and 0 when there is no
    // world. After a stack error nothing is pushed.
    m.Stack().push_int(total);
    return CONTINUE_RUNNING;
}

int SaveScreen(ScriptMachine& m, ScriptProcess&)
{
    // Arguments come off in reverse order, so the height, pushed last, is popped first.
    const int32_t height = m.Stack().pop();
    const int32_t width = m.Stack().pop();
    World* world = m.Host().GetWorld();
    if (m.Error() == ERROR_NONE && world != nullptr)
        world->StoreGameSaveScreen(width, height);
    return CONTINUE_RUNNING;
}

int SaveThumbnail(ScriptMachine& m, ScriptProcess&)
{
    const EngineString path = PopIdentifier(m);
    const int32_t slot = m.Stack().pop();
    World* world = m.Host().GetWorld();
    if (m.Error() != ERROR_NONE || world == nullptr)
        return CONTINUE_RUNNING;
    Entity* entity = world->GetEntity(m.Host().FindEntity(path.CStr()));
    if (entity == nullptr)
    {
        m.Printer().ScriptPrint("Object %s not found", path.CStr());
        return CONTINUE_RUNNING;
    }
    // Either billboard component is enough; an entity with neither is refused before its image
    // variable is touched.
    if (entity->FindComponentByName("Billboard2D") == COMPONENT_NONE &&
        entity->FindComponentByName("Billboard3D") == COMPONENT_NONE)
    {
        m.Printer().ScriptPrint("Invalid type of %s", path.CStr());
        return CONTINUE_RUNNING;
    }
    // The image is given as an at sign and the thumbnail's number, so a thumbnail numbered 7
    // becomes "@7".
    const EngineString image = EngineString::Format("@%u", world->GetSaveSlotThumbnail(slot));
    world->SetVariable(entity->GetHandle(), "image", &image);
    return CONTINUE_RUNNING;
}

int SaveTitle(ScriptMachine& m, ScriptProcess&)
{
    const int32_t slot = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = m.Host().GetWorld();
    // Without a world an empty string is still pushed, so the script finds one result on the stack
    // whenever the pop succeeded.
    const EngineString title = world != nullptr ? world->GetSaveSlotTitle(slot) : EngineString();
    m.Stack().push_string(title.CStr());
    return CONTINUE_RUNNING;
}

int SaveNumber(ScriptMachine& m, ScriptProcess&)
{
    const int32_t slot = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    int32_t number = -1;
    World* world = m.Host().GetWorld();
    // Only a slot inside the list has its path looked up: with three slots, 0 to 2 pass. Other
    // slots, like a missing world, leave the result at -1.
    if (world != nullptr && slot >= 0 && static_cast<uint32_t>(slot) < world->GetSaveSlotCount())
        number = SaveNumberOfPath(world->GetSaveSlotPath(slot).CStr());
    m.Stack().push_int(number);
    return CONTINUE_RUNNING;
}

int SaveNode(ScriptMachine& m, ScriptProcess&)
{
    // Both arguments are popped before any test, the node name first because it lies on top, so
    // the early returns below leave neither behind.
    const EngineString path = PopIdentifier(m);
    PoppedText file(m);
    World* world = m.Host().GetWorld();
    if (m.Error() != ERROR_NONE || world == nullptr)
        return CONTINUE_RUNNING;
    const char* name = file.Text() != nullptr ? file.Text() : "";
    const EngineString node_path = world->MakeNodeFilePath(name);
    // The file name is checked before the node, so when both are wrong only the message about the
    // file is printed.
    if (node_path.IsEmpty())
    {
        m.Printer().ScriptPrint("Invalid node file name (%s) in save_node", name);
        return CONTINUE_RUNNING;
    }
    Entity* entity = world->GetEntity(m.Host().FindEntity(path.CStr()));
    if (entity == nullptr)
    {
        m.Printer().ScriptPrint("Unknown node (%s) in save_node", path.CStr());
        return CONTINUE_RUNNING;
    }
    world->SaveNode(node_path, entity);
    return CONTINUE_RUNNING;
}

int ResetWorld(ScriptMachine& m, ScriptProcess&)
{
    // The name is popped only to clear it from the stack; the reset itself takes no argument.
    PopIdentifier(m);
    if (m.Error() == ERROR_NONE)
        m.Host().ResetWorldValues();
    return CONTINUE_RUNNING;
}

int PackVariant(ScriptMachine& m, ScriptProcess&)
{
    EngineString replacement;
    {
        // The replacement lies above the prefix. It is copied in a block of its own, so this
        // PoppedText is gone before the next one is made.
        PoppedText text(m);
        replacement = text.Text() != nullptr ? text.Text() : "";
    }
    PoppedText prefix(m);
    World* world = m.Host().GetWorld();
    if (m.Error() != ERROR_NONE || world == nullptr)
        return CONTINUE_RUNNING;
    const EngineString match = prefix.Text() != nullptr ? prefix.Text() : "";
    // The variant must be set before the reload, otherwise the matching packs would be reloaded
    // with the previous replacement still in force.
    world->SetPackVariant(match, replacement);
    world->ReloadPacksMatching(match.CStr());
    return CONTINUE_RUNNING;
}

int DumpProcesses(ScriptMachine& m, ScriptProcess&)
{
    m.DumpProcessTable(0);
    m.Memory().ReportPeak(0);
    m.Memory().Dump(0, "Script Memory Dump");
    return CONTINUE_RUNNING;
}

} // namespace

// These handlers return CONTINUE_RUNNING on failure too, so a problem shows in the machine's error
// state, in printed text or in the pushed value, not in the return code.
void InstallGameOpcodes(ScriptMachine& machine)
{
    machine.RegisterOpcode(opcode::SAVE_GAME, SaveGame);
    machine.RegisterOpcode(opcode::DUMP_PROCESSES, DumpProcesses);
    machine.RegisterOpcode(opcode::LIST_SAVES, ListSaves);
    machine.RegisterOpcode(opcode::SAVE_SCREEN, SaveScreen);
    machine.RegisterOpcode(opcode::SAVE_THUMBNAIL, SaveThumbnail);
    machine.RegisterOpcode(opcode::SAVE_TITLE, SaveTitle);
    machine.RegisterOpcode(opcode::SAVE_NUMBER, SaveNumber);
    machine.RegisterOpcode(opcode::RESET_WORLD, ResetWorld);
    machine.RegisterOpcode(opcode::PACK_VARIANT, PackVariant);
    machine.RegisterOpcode(opcode::SAVE_NODE, SaveNode);
}
