#pragma once

// The script machine's host inside the game shell: the World's code objects, paths, variables and the input
// state (through WorldScriptHost), and the runner's actions that belong to the shell (scenes, new games,
// loads), handed on to the shell.

#include "engine/script/shell/world_script_host.h"

class GameShell;

class GameShellHost : public WorldScriptHost
{
  public:
    GameShellHost(World& world, GameShell& shell, std::function<bool()> f12_source);

    void EnterScene(const char* name) override;
    void CallScene(const char* name) override;
    bool ReturnScene() override;
    void NewGame() override;
    bool LoadGame(int slot) override;
    void LoadNode(const char* file) override;
    bool SaveGame(int index, const char* title) override;
    void ResetWorldValues() override;

  private:
    GameShell& shell_;
};
