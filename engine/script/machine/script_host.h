#pragma once

// What the script machine needs from the world and from the game shell above it: the code objects held in
// entity variables, entity paths, the variable access of the shell, the game clock, the F12 key, and the
// actions of the process runner that belong to the shell (scenes, presence, games). The game shell
// implements it over the World; tests implement it over a small table of their own.

#include "engine/host/base/engine_string.h"
#include "engine/script/machine/script_code.h"

#include <cstdint>

class CursorRegisters;
class InputDispatch;
class World;

class ScriptHost
{
  public:
    virtual ~ScriptHost() = default;

    // The root entity's "log_level" (0 when missing), read at every script message.
    virtual int LogLevel() = 0;
    // Whether F12 is held now; the interpreter polls it every 100 instructions.
    virtual bool IsF12Down() = 0;
    // The World's game time in milliseconds.
    virtual uint32_t GameTime() = 0;

    // The object held by the entity's script-code variable (code 0: its "_main"); null bytes when there is
    // none or the variable is of another type.
    virtual ScriptCode GetCodeObject(EntityHandle entity, uint32_t code) = 0;
    // The entity and code variable of a dotted path (a bare entity: its "_main", code 0); 0 when none.
    virtual EntityHandle ResolveCodeName(const char* name, uint32_t* code) = 0;
    // Counts the changes after which ResolveCodeName may answer a name otherwise (entities made, destroyed or
    // edited); the machine keeps a call's resolved name while the count stands. 0: the host does not count,
    // and every call resolves its name again.
    virtual uint32_t NameChanges() { return 0; }
    // The entity's path from below the root ("" for none).
    virtual EngineString EntityPath(EntityHandle entity) = 0;
    // The name of the code variable ("_main" for code 0).
    virtual EngineString CodeVariableName(EntityHandle entity, uint32_t code) = 0;

    // The shell's variable access on a dotted path, with its results: 1 done, -1 unresolved, -2 type refused,
    // -3 index out of range, -4 the target is a struct. A read leaves its value in a buffer of the host that
    // stays valid until the next read.
    virtual int ReadVariable(const char* path, void** value, int32_t* type, uint32_t index_count,
                             const uint16_t* indexes, EntityHandle* entity, uint32_t* code, bool accept_any) = 0;
    virtual int WriteVariable(const char* path, const void* value, int32_t type, uint32_t index_count,
                              const uint16_t* indexes, EntityHandle* entity, uint32_t* code) = 0;
    // A read without indexes of path, split in two so that the machine can keep the first half while
    // NameChanges stands: the entity and code of the variable that ReadVariable would read, true only for a
    // variable of a value a script holds (a number, a flag, a text); then ReadVariable's read of it, with
    // its results. A host that keeps nothing answers false.
    virtual bool ResolveVariableForReads(const char* path, EntityHandle* entity, uint32_t* code)
    {
        (void)path;
        (void)entity;
        (void)code;
        return false;
    }
    virtual int ReadResolvedVariable(EntityHandle entity, uint32_t code, void** value, int32_t* type,
                                     bool accept_any)
    {
        (void)entity;
        (void)code;
        (void)value;
        (void)type;
        (void)accept_any;
        return -1;
    }

    // The task player's root group, given to every new process.
    virtual uint32_t RootTaskId() { return 1; }
    // The game shell's frame counter.
    virtual uint32_t FrameCounter() { return 0; }
    virtual bool IsUserEnabled() { return true; }
    // The cursor registers, copied into a process whenever it yields.
    virtual void CursorPosition(int32_t* x, int32_t* y)
    {
        *x = 0;
        *y = 0;
    }
    // The entity at a dotted path below the root (the root for ""), 0 when none.
    virtual EntityHandle FindEntity(const char* path) = 0;
    virtual bool GetEntityFlag(EntityHandle entity, int flag) = 0;
    virtual void SetEntityFlag(EntityHandle entity, int flag, bool value) = 0;
    // Texts of the build's texts table.
    virtual EngineString GetText(uint32_t id, int column)
    {
        (void)id;
        (void)column;
        return EngineString();
    }
    virtual uint32_t GetTextValue(uint32_t id)
    {
        (void)id;
        return 0;
    }

    // Runner actions of the shell and the commands built over it.
    virtual void EnterScene(const char* name) { (void)name; }
    virtual void CallScene(const char* name) { (void)name; }
    virtual bool ReturnScene() { return false; }
    virtual void NewGame() {}
    // True when the slot's save was loaded.
    virtual bool LoadGame(int slot)
    {
        (void)slot;
        return false;
    }
    virtual void LoadNode(const char* file) { (void)file; }
    virtual void SetObjectOnMouse(const char* name) { (void)name; }
    // The quit command: World::Stop(0).
    virtual void StopWorld() {}
    // The game's save into a save file (index < 0: the first free one); false when none was written.
    virtual bool SaveGame(int index, const char* title)
    {
        (void)index;
        (void)title;
        return false;
    }
    // Every sound stops and the world takes its initial values back (the reset_world command).
    virtual void ResetWorldValues() {}
    // One disable_begin undone: a process that ends inside a cut scene gives the player the input back.
    virtual void EndUserDisable() {}

    // The World the commands act on, and the input state and cursor registers that the game shell keeps
    // beside the machine; null for a host without them, where the commands that need them do nothing.
    virtual World* GetWorld() { return nullptr; }
    virtual InputDispatch* GetInputDispatch() { return nullptr; }
    virtual CursorRegisters* GetCursorRegisters() { return nullptr; }
    // The path of the scene the primary viewport shows ("" when none).
    virtual EngineString CurrentSceneName() { return EngineString(); }
    // The point under the screen position (x, y) on the plane of the current scene's "EditorGrid" entity;
    // (x, y, 0) when the scene has none.
    virtual void ScreenToEditorGrid(float out[3], float x, float y)
    {
        out[0] = x;
        out[1] = y;
        out[2] = 0.0f;
    }
};
