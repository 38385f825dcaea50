#pragma once

// Input dispatch: the World's cursor, key and motion events become entity handlers. A click is a USE, INFO
// or EVENT (their WITH forms while an object is on the mouse) of the clicked entity or the first parent that
// has one, falling back to the object on the mouse or the cursor entity. Two counters switch user input off
// (the scripts' own and the system's, around scene changes and loads), and a waiting tell takes all input
// until a click, a key, its sound or its time ends it.
//
// The game shell owns one beside its ScriptMachine and CursorRegisters, hands it to its script host
// (WorldScriptHost::SetInputServices) so the process runner and the commands see the same state, and routes
// the World's events here from HandleEvent and the tell check from Tick.

#include "engine/script/input/tell_state.h"

#include <cstdint>

class CursorRegisters;
struct WorldEvent;
class ScriptMachine;
class World;
typedef uint32_t EntityHandle;

class InputDispatch
{
  public:
    InputDispatch(World& world, ScriptMachine& machine, CursorRegisters& cursor);

    // At every new game: both counters 1 and no tell waiting.
    void ResetInputState();
    void DisableSystemInput() { --sysuser_enabled_; }
    void EnableSystemInput();
    bool IsUserEnabled() const { return user_enabled_ == 1 && sysuser_enabled_ == 1; }
    int32_t UserEnabled() const { return user_enabled_; }
    int32_t SystemEnabled() const { return sysuser_enabled_; }
    // The disable_begin and disable_end commands (without the optional "_Sys" functions): true when the
    // counter stood at 1 (begin) or 0 (end) before, as the call of those functions needs.
    bool BeginUserDisable();
    bool EndUserDisable();

    // USE, INFO or EVENT by the words in front of "MOUSEX_"; 0 for a text without them.
    static uint32_t ClassifyMouseEvent(const char* text);
    // The numbers after "MOUSEX_" and "MOUSEY_"; an output stays as it was when its word is missing.
    static void ParseMousePosition(int32_t* x, int32_t* y, const char* text);

    // 1 when the click was taken (or input is off), 0 when nothing handled it.
    int DispatchCursorPresent(EntityHandle target, int32_t x, int32_t y, const char* text);
    // MOUSEIN or MOUSEOUT of the first entity up from this one that has the handler.
    void DispatchCursorInOut(EntityHandle entity, int32_t x, int32_t y, uint32_t kind);
    // ONKEY or MOUSEMOVE of the receiver itself.
    void DispatchInputEvent(EntityHandle receiver, int32_t x, int32_t y, const char* text, uint32_t kind);

    // The input share of the game shell's event handling: EVENT_KEY, EVENT_MOUSE and the cursor messages
    // go to the waiting tell, or else to their dispatchers; other events are not input and are left alone.
    void HandleInputEvent(const WorldEvent& event);

    TellState& Tell() { return tell_; }
    // A tell waits, from the frame after the one that started it.
    bool IsTellWaiting();
    // An input text, or null for the time and sound check once per frame; true when the tell ended.
    bool AdvanceTell(const char* text);

  private:
    // In the input group and effectively active.
    bool TakesInput(EntityHandle entity);
    // Spawns the entity's handler of the kind and runs it with the event's values; false when it has none.
    bool RunInputHandler(EntityHandle entity, uint32_t kind, int32_t x, int32_t y, const char* text,
                         const char* sender);
    bool TellSoundFinished(EntityHandle sys, bool* has_sound);
    bool EndTell(EntityHandle sys, int skip_level);

    World& world_;
    ScriptMachine& machine_;
    CursorRegisters& cursor_;
    int32_t user_enabled_ = 1;
    int32_t sysuser_enabled_ = 1;
    TellState tell_;
    // The input that ended a tell, by the game shell's frame: the rest of that frame's input is the tell's.
    bool tell_taken_input_ = false;
    uint32_t tell_taken_frame_ = 0;
};
