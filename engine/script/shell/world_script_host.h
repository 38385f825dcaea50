#pragma once

// The script machine's view of a World: code objects held in script-code variables, entity paths, the
// variable access with the shell's type rules, the game clock and texts. The F12 key comes from whoever
// owns the keyboard (the main loop), through the key source it is given.

#include "engine/script/machine/script_host.h"

#include <functional>

class World;

class WorldScriptHost : public ScriptHost
{
  public:
    WorldScriptHost(World& world, std::function<bool()> f12_source);

    int LogLevel() override;
    bool IsF12Down() override { return f12_source_ ? f12_source_() : false; }
    uint32_t GameTime() override;

    ScriptCode GetCodeObject(EntityHandle entity, uint32_t code) override;
    EntityHandle ResolveCodeName(const char* name, uint32_t* code) override;
    uint32_t NameChanges() override;
    EngineString EntityPath(EntityHandle entity) override;
    EngineString CodeVariableName(EntityHandle entity, uint32_t code) override;
    int ReadVariable(const char* path, void** value, int32_t* type, uint32_t index_count, const uint16_t* indexes,
                     EntityHandle* entity, uint32_t* code, bool accept_any) override;
    int WriteVariable(const char* path, const void* value, int32_t type, uint32_t index_count,
                      const uint16_t* indexes, EntityHandle* entity, uint32_t* code) override;
    bool ResolveVariableForReads(const char* path, EntityHandle* entity, uint32_t* code) override;
    int ReadResolvedVariable(EntityHandle entity, uint32_t code, void** value, int32_t* type,
                             bool accept_any) override;
    EntityHandle FindEntity(const char* path) override;
    bool GetEntityFlag(EntityHandle entity, int flag) override;
    void SetEntityFlag(EntityHandle entity, int flag, bool value) override;
    EngineString GetText(uint32_t id, int column) override;
    uint32_t GetTextValue(uint32_t id) override;
    void StopWorld() override;
    EngineString CurrentSceneName() override;
    void ScreenToEditorGrid(float out[3], float x, float y) override;

    // The game shell's input state, cursor registers and frame counter. Until they are given, input counts
    // as enabled, the cursor stands at (0, 0) and the frame counter at 0.
    void SetInputServices(InputDispatch* input, CursorRegisters* cursor, std::function<uint32_t()> frame_counter);
    World* GetWorld() override { return &world_; }
    InputDispatch* GetInputDispatch() override { return input_; }
    CursorRegisters* GetCursorRegisters() override { return cursor_; }
    bool IsUserEnabled() override;
    void CursorPosition(int32_t* x, int32_t* y) override;
    void SetObjectOnMouse(const char* name) override;
    void EndUserDisable() override;
    uint32_t FrameCounter() override { return frame_counter_ ? frame_counter_() : 0; }

    // The shell's ResolveVariable: 1 resolved to a variable, -3 an index out of range, -1 otherwise.
    int ResolveVariable(EntityHandle* entity, uint32_t* code, const char* path, uint32_t index_count,
                        const uint16_t* indexes);

  private:
    // ReadVariable after the path resolved, of an element when indexed.
    int ReadAt(EntityHandle entity, uint32_t code, bool indexed, void** value, int32_t* type,
               bool accept_any);

    World& world_;
    std::function<bool()> f12_source_;
    InputDispatch* input_ = nullptr;
    CursorRegisters* cursor_ = nullptr;
    std::function<uint32_t()> frame_counter_;
    // Values handed out by reads, valid until the next read.
    char value_buffer_[2048] = {};
};
