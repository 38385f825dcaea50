// The game shell's life: construction, new games, the per-frame tick, stop and shutdown, code tasks, and
// the script messages it writes.

#include "engine/script/shell/game_shell.h"

#include "engine/host/services/core_render.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/shell/game_shell_fpu.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

#include <OIS/OISKeyboard.h>

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace
{

const uint32_t SCAN_CODE_F12 = 88;
// Seventeen dashes around the new-game line.
const char* const START_RULE = "-----------------";

// F12 as the keyboard holds it now: the device is read again, since a script that loops never gives the
// frame's own keyboard update a turn.
std::function<bool()> KeyboardF12(World& world)
{
    // Holds the world by reference, so the world must outlive the returned function. Without a
    // core or keyboard the key counts as up; without a device the last known state answers.
    return [&world]() {
        CoreRender* core = world.GetCore();
        KeyboardInput* keyboard = core != nullptr ? core->GetKeyboard() : nullptr;
        if (keyboard == nullptr)
            return false;
        if (OIS::Keyboard* device = core->GetKeyboardDevice())
            device->capture();
        return keyboard->IsKeyDown(SCAN_CODE_F12);
    };
}

} // namespace

GameShell::GameShell(World& world, std::function<bool()> f12_source)
    : world_(world), host_(world, *this, f12_source ? std::move(f12_source) : KeyboardF12(world)),
      machine_(host_), cursor_(world, machine_), input_(world, machine_, cursor_)
{
    InstallScriptCommands(machine_);
    // The services are handed over here because host_ is constructed with neither; the lambda
    // reads frame_counter_ at each call, so the host sees the current frame and not a copy.
    host_.SetInputServices(&input_, &cursor_, [this]() { return frame_counter_; });
}

GameShell::~GameShell()
{
    if (!shut_down_)
        Shutdown();
}

void GameShell::Start(bool was_paused)
{
    // Resuming a paused game only clears the stop flag: processes, frame counter and input state
    // stay as they were.
    if (was_paused)
    {
        machine_.SetInterpreterStopped(false);
        return;
    }
    char report[FPU_REPORT_SIZE];
    ReportFpuControlWord(report, sizeof(report));
    RegisterEntityMains();
    ScriptPrint("%s", START_RULE);
    ScriptPrint("New game started.");
    ScriptPrint("%s", START_RULE);
    machine_.Memory().ReportPeak(0);
    frame_counter_ = 0;
    // The table, cursor and input are cleared before the main scripts run, so nothing those
    // scripts set up is wiped afterwards.
    machine_.ResetProcessTable();
    cursor_.ResetCursorRegisters();
    input_.ResetInputState();
    RunMainScripts();
    input_.DisableSystemInput();
    PresentAll();
}

void GameShell::Reset()
{
    machine_.ResetProcessTable();
    ClearSceneStack();
    machine_.FreeAllTaskParameters();
    // The pool is emptied last, after the processes, scenes and task parameters have been dealt
    // with; a block freed after the reset would no longer be a busy one.
    machine_.Memory().Reset();
}

void GameShell::Shutdown()
{
    if (shut_down_)
        return;
    // Set before the teardown, so a second call, such as the destructor's, returns at once.
    shut_down_ = true;
    ClearSceneStack();
    machine_.FreeAllTaskParameters();
    machine_.FreeAllProcesses();
    machine_.Memory().Release();
    pending_scene_ = "";
    current_scene_ = "";
}

void GameShell::Tick()
{
    // Tested before the counter moves, so a tick that arrives while the shell is busy does not
    // count as a frame.
    if (busy_)
        return;
    ++frame_counter_;
    if (machine_.RunDeferredLoad())
        return;
    bool presented = false;
    if (switch_count_ > 0)
    {
        PresentAll();
        presented = true;
    }
    // Runs even in a frame that has just presented; a switch here hides everything again and ends
    // the frame before any script runs.
    if (SwitchPendingScene())
    {
        UnpresentAll();
        return;
    }
    // A frame that presents runs no scheduler pass.
    if (presented)
        return;
    if (input_.IsTellWaiting())
        input_.AdvanceTell(nullptr);
    if (machine_.InterpreterPass() == 1)
        return;
    if (machine_.IsInterpreterStopped())
    {
        // A stop raised during the pass pauses the world once: the flag is cleared at once, so the
        // next tick does not pause again. The return leaves a pending scene for a later tick.
        world_.Pause();
        machine_.SetInterpreterStopped(false);
        return;
    }
    // Catches a scene the scripts asked for during this pass, so it is switched in the same frame.
    if (SwitchPendingScene())
        UnpresentAll();
}

void GameShell::StartTaskCode(EntityHandle entity, uint32_t code, uint16_t entry_ip, uint32_t parameter)
{
    // Named so that it lasts until the function returns; an unnamed temporary would end before the
    // task code starts.
    const ScriptMachine::NestedRun nested(machine_);
    machine_.StartTaskCode(entity, code, entry_ip, machine_.HeldTaskParameter(parameter));
}

void GameShell::FreeTaskParameter(uint32_t parameter)
{
    machine_.FreeTaskParameter(parameter);
}

int GameShell::LogLevel()
{
    return host_.LogLevel();
}

void GameShell::ScriptPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Variable arguments cannot be passed on to another "..." function, so the va_list goes to the
    // printer's V form, here at level 0.
    machine_.Printer().ScriptPrintLevelV(0, format, args);
    va_end(args);
}

void GameShell::ScriptPrintLevel(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    machine_.Printer().ScriptPrintLevelV(level, format, args);
    va_end(args);
}
