/*
 * Hands the script machine's requests for scenes, new games, loads, saves and resets on to the
 * game shell, which does the work. The other host services come from WorldScriptHost.
 */
#include "engine/script/shell/game_shell_host.h"

#include "engine/script/shell/game_shell.h"

#include <utility>

GameShellHost::GameShellHost(World& world, GameShell& shell, std::function<bool()> f12_source)
    : WorldScriptHost(world, std::move(f12_source)), shell_(shell)
{
}

void GameShellHost::EnterScene(const char* name)
{
    shell_.EnterScene(name);
}

void GameShellHost::CallScene(const char* name)
{
    shell_.CallScene(name);
}

bool GameShellHost::ReturnScene()
{
    // Goes back one call only; the shell's to_bottom form is not used from here.
    return shell_.ReturnScene(false);
}

void GameShellHost::NewGame()
{
    shell_.NewGameSequence();
}

bool GameShellHost::LoadGame(int slot)
{
    return shell_.LoadGameSequence(slot);
}

void GameShellHost::LoadNode(const char* file)
{
    shell_.NodeLoadSequence(file);
}

bool GameShellHost::SaveGame(int index, const char* title)
{
    return shell_.SaveGame(index, title);
}

void GameShellHost::ResetWorldValues()
{
    shell_.ResetWorldValues();
}
