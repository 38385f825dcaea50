#pragma once

// The script system's one object above the World: it owns the script machine, starts new games, runs one
// scheduler pass per frame, moves the cursor, routes the World's events to the input dispatch and the
// process table, keeps the scene call stack and switches scenes, and offers the commands a small set of
// services over the World (entities by path, variables as script values, saves, logging).
//
// The World holds it through GameShellLink; the program makes one and installs it with
// World::SetGameShell. The machine reaches it through its ScriptHost (GameShellHost); the commands are
// installed into the machine here.

#include "engine/host/base/engine_string.h"
#include "engine/host/base/printf_check.h"
#include "engine/script/input/cursor_registers.h"
#include "engine/script/input/input_dispatch.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/shell/game_shell_host.h"
#include "engine/world/game_shell_link.h"

#include <cstdint>
#include <functional>
#include <memory>

class World;

class GameShell : public GameShellLink
{
  public:
    static const int SCENE_STACK_SIZE = 10;
    static const int VALUE_BUFFER_SIZE = 2048;
    static const int MESSAGE_BUFFER_SIZE = 1024;
    // Consecutive scene switches after which F12 is polled, so that a scene that keeps switching can be
    // stopped by the developer.
    static const int32_t SWITCH_POLL_COUNT = 100;

    // f12_source tells whether F12 is held now; null polls the core's keyboard.
    explicit GameShell(World& world, std::function<bool()> f12_source = nullptr);
    ~GameShell() override;
    GameShell(const GameShell&) = delete;
    GameShell& operator=(const GameShell&) = delete;

    // ---- What the World calls ----
    void Start(bool was_paused) override;
    void Reset() override;
    void Shutdown() override;
    void HandleEvent(WorldEvent& event) override;
    void Tick() override;
    void UpdateCursor() override;
    void StartTaskCode(EntityHandle entity, uint32_t code, uint16_t entry_ip, uint32_t parameter) override;
    void FreeTaskParameter(uint32_t parameter) override;

    World& GetWorld() const { return world_; }
    ScriptMachine& Machine() { return machine_; }
    InputDispatch& Input() { return input_; }
    CursorRegisters& Cursor() { return cursor_; }

    // ---- Services for the commands ----
    EntityHandle FindEntity(const char* path);
    // 1 resolved, -3 index out of range, -1 otherwise (entity 0: the whole path from the root).
    int ResolveVariable(EntityHandle* entity, uint32_t* code, const char* path, uint32_t index_count,
                        const uint16_t* indexes);
    // 1 written, -2 refused value type, -4 a struct target, or the negative result of ResolveVariable.
    int WriteVariable(const char* path, const void* value, int32_t type, uint32_t index_count,
                      const uint16_t* indexes, EntityHandle* entity, uint32_t* code);
    // The value is left in the shell's value buffer (texts cut to fit), valid until the next read.
    int ReadVariable(const char* path, void** value, int32_t* type, uint32_t index_count, const uint16_t* indexes,
                     EntityHandle* entity, uint32_t* code, bool accept_any);
    bool TestEntityFlag(EntityHandle entity, int flag);
    EntityHandle GetChildHandle(EntityHandle entity, uint32_t index);
    uint32_t FindVariableCode(EntityHandle entity, const char* name, uint32_t parent);
    bool Region2DContains(float x, float y, EntityHandle entity);
    bool Region3DContains(float x, float z, EntityHandle entity);
    // Every sound stops, every kind and the entity tree take their initial values back, and the root gets
    // the flag restore.
    void ResetWorldValues();
    void NotifyEntity(EntityHandle entity);
    // The World's save of the game into a save file (index < 0: the first free one) and load of a listed
    // slot; the World reports their failures.
    bool SaveGame(int index, const char* title);
    bool LoadGameSlot(int slot);
    void SetUnpresented(bool unpresented) { unpresented_ = unpresented; }
    bool IsUnpresented() const { return unpresented_; }
    void SetBusy(bool busy) { busy_ = busy; }
    bool EditorQuery() const { return false; }
    uint32_t FrameCounter() const { return frame_counter_; }
    bool IsInterpreterStopped() const { return machine_.IsInterpreterStopped(); }

    // ---- Scenes ----
    // The path of the scene the primary viewport shows (the primary camera's parent), "" when none.
    const EngineString& CurrentSceneName();
    void EnterScene(const char* name);
    void CallScene(const char* name);
    bool ReturnScene(bool to_bottom);
    void ClearSceneStack();
    bool PushScene(const char* name);
    // The scene stack as it stands: its top index (-1 when empty) and its names.
    int SceneStackTop() const { return scene_top_; }
    const char* SceneAt(int index) const;
    const EngineString& PendingScene() const { return pending_scene_; }
    int32_t SceneSwitchCount() const { return switch_count_; }
    bool SwitchPendingScene();
    void PresentAll();
    void UnpresentAll();

    // ---- Running script functions ----
    // Spawns the code as a function call of the entity and runs it at once; PS_NOP when nothing ran.
    int RunFunction(EntityHandle entity, uint32_t code, const char* sender);
    // The entity's script-code variable of that name as a function; PS_NOP when it has none.
    int RunEntityFunction(EntityHandle entity, const char* name, const char* sender);
    // "_Sys.new_game_after", then "_Sys.main"; PS_NOP without a main.
    int RunMainScripts();
    // The new_game command's sequence, the load_game sequence and the node load (file below "saves").
    void NewGameSequence();
    // True when the save was loaded; the sequence runs either way.
    bool LoadGameSequence(int slot);
    void NodeLoadSequence(const char* file);
    void RegisterEntityMains();

    // ---- Logging ----
    // The root entity's "log_level", 0 without one.
    int LogLevel();
    void ScriptPrint(const char* format, ...) VELMOTH_PRINTF_FORMAT(2, 3);
    void ScriptPrintLevel(int level, const char* format, ...) VELMOTH_PRINTF_FORMAT(3, 4);

  private:
    // The entity whose subtree the presentation walks: the current scene below the root.
    EntityHandle SceneEntity();
    void LoadNodeFile(const EngineString& path);
    // A function named by its dotted path, run at once; PS_NOP when the path names no function.
    int RunSystemFunction(const char* path);
    // The path of the top-most entity under the cursor (the last hit of the CursorScanner's list), "" when
    // nothing is hit.
    EngineString HotspotPath();

    World& world_;
    GameShellHost host_;
    ScriptMachine machine_;
    CursorRegisters cursor_;
    InputDispatch input_;
    bool unpresented_ = false;
    bool busy_ = false;
    uint32_t frame_counter_ = 0;
    char* scene_stack_[SCENE_STACK_SIZE] = {};
    int scene_top_ = -1;
    EngineString pending_scene_;
    EngineString current_scene_;
    int32_t switch_count_ = 0;
    bool shut_down_ = false;
};
