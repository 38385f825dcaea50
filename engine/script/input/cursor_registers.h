#pragma once

// The script system's cursor registers. The game's mouse cursor is an ordinary entity, the one whose path
// stands in the "cursor" variable of "_Sys", with a child "image" that carries a Billboard2D; these registers
// hold the cursor position of the frame, the path of the hotspot under it, the object the player carries on
// the mouse (which then is the cursor) and the count of outstanding requests to hide it.

#include "engine/host/base/engine_string.h"

#include <cstdint>

class ScriptMachine;
class World;
typedef uint32_t EntityHandle;

class CursorRegisters
{
  public:
    CursorRegisters(World& world, ScriptMachine& machine);

    // At every new game and load: nothing on the mouse, position (0, 0), cursor shown, no saved name.
    void ResetCursorRegisters();

    int32_t GetCursorX() const { return x_; }
    int32_t GetCursorY() const { return y_; }
    EntityHandle GetObjectOnMouse() const { return object_on_mouse_; }
    int32_t GetHideCount() const { return hide_count_; }
    // The entity the "cursor" variable of "_Sys" names, 0 when that is missing, not a text or names nothing.
    EntityHandle GetCursorEntity();
    // The text of that variable ("" when missing).
    EngineString GetCursorName();

    // The path of the top-most entity under the cursor in this frame.
    void SetHotspotName(const char* text) { hotspot_name_ = text ? text : ""; }
    const EngineString& GetHotspotName() const { return hotspot_name_; }

    // Stores the position and puts the cursor entity there, its image's hot spot ("cursor_pos") on it.
    void MoveCursor(int32_t x, int32_t y);
    void HideCursor();
    void ShowCursor();
    // A name puts that object on the mouse as the cursor; null or "" takes it off and restores the cursor.
    void SetObjectOnMouse(const char* name);

  private:
    EntityHandle SysEntity();
    void SetCursorFlag(bool present);

    World& world_;
    ScriptMachine& machine_;
    EntityHandle object_on_mouse_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t hide_count_ = 0;
    // The "cursor" text of before the first object was put on the mouse. It is kept by its own mark, not by
    // the object register, which stays 0 for an object that was not found: such an object is still taken off
    // again and the cursor comes back.
    bool has_saved_name_ = false;
    EngineString saved_cursor_name_;
    EngineString hotspot_name_;
    bool not_found_reported_ = false;
};
