/*
 * Moves, hides and swaps the mouse cursor by changing ordinary world entities. No entity pointer
 * is kept between calls: each operation reads the "cursor" variable of "_Sys" again and looks its
 * path up, so a change of that variable takes effect at the next call. Putting an object on the
 * mouse rewrites the variable and then replays the stored position through MoveCursor, which
 * places the new cursor where the old one stood.
 */
#include "engine/script/input/cursor_registers.h"

#include "engine/script/input/typed_entity_variables.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

namespace
{
const uint32_t BILLBOARD_2D_KIND = 9;

} // namespace

CursorRegisters::CursorRegisters(World& world, ScriptMachine& machine) : world_(world), machine_(machine) {}

void CursorRegisters::ResetCursorRegisters()
{
    object_on_mouse_ = 0;
    x_ = 0;
    y_ = 0;
    hide_count_ = 0;
    has_saved_name_ = false;
    saved_cursor_name_ = "";
}

EntityHandle CursorRegisters::SysEntity()
{
    const Entity* sys = world_.FindEntityByPath("_Sys");
    return sys ? sys->GetHandle() : 0;
}

EngineString CursorRegisters::GetCursorName()
{
    EngineString name;
    const EntityHandle sys = SysEntity();
    if (sys == 0 || !ReadTextVariable(world_, sys, "cursor", &name))
        return EngineString();
    return name;
}

EntityHandle CursorRegisters::GetCursorEntity()
{
    const EngineString name = GetCursorName();
    if (name.IsEmpty())
        return 0;
    const Entity* cursor = world_.FindEntityByPath(name.CStr());
    return cursor ? cursor->GetHandle() : 0;
}

void CursorRegisters::MoveCursor(int32_t x, int32_t y)
{
    const EngineString name = GetCursorName();
    // Stored before any lookup can fail, so the registers follow the mouse even while no cursor
    // entity exists.
    x_ = x;
    y_ = y;
    if (name.IsEmpty())
        return;
    Entity* cursor = world_.FindEntityByPath(name.CStr());
    if (cursor == nullptr)
    {
        // Reported once per run of failures; finding the cursor again rearms the message.
        if (!not_found_reported_)
            machine_.Printer().ScriptPrint("Cursor %s not found", name.CStr());
        not_found_reported_ = true;
        return;
    }
    not_found_reported_ = false;
    Entity* image = cursor->FindChildByPath("image");
    if (image == nullptr)
    {
        machine_.Printer().ScriptPrint("Cursor image %s not found", name.CStr());
        return;
    }
    if (image->FindComponent(BILLBOARD_2D_KIND, nullptr) == nullptr)
    {
        machine_.Printer().ScriptPrint("Invalid cursor image %s", name.CStr());
        return;
    }
    float hot_spot[2] = {0.0f, 0.0f};
    if (!ReadVector2Variable(world_, image->GetHandle(), "cursor_pos", hot_spot))
        hot_spot[0] = hot_spot[1] = 0.0f;
    // The hot spot lands on the mouse point: a mouse at (100, 80) with a hot spot of (4, 6) puts
    // the entity at (96, 74).
    const float position[2] = {static_cast<float>(x) - hot_spot[0], static_cast<float>(y) - hot_spot[1]};
    WriteVector2Variable(world_, cursor->GetHandle(), "position", position);
}

void CursorRegisters::SetCursorFlag(bool present)
{
    Entity* cursor = world_.GetEntity(GetCursorEntity());
    if (cursor != nullptr)
        cursor->SetFlag(FLAG_PRESENT, present);
}

void CursorRegisters::HideCursor()
{
    if (hide_count_++ == 0)
        SetCursorFlag(false);
}

void CursorRegisters::ShowCursor()
{
    // Only the call that takes the count from 1 to 0 shows the cursor, so after two hides the
    // first show changes nothing visible. A surplus show is clamped back to 0; at -1 the next
    // HideCursor would not hide anything.
    if (hide_count_-- == 1)
        SetCursorFlag(true);
    if (hide_count_ < 0)
        hide_count_ = 0;
}

void CursorRegisters::SetObjectOnMouse(const char* name)
{
    const EntityHandle sys = SysEntity();
    const EngineString before = GetCursorName();
    if (!before.IsEmpty())
        machine_.HideObject(before.CStr(), true);
    if (name != nullptr && *name != '\0')
    {
        // Only the first object saves the name. Going from "arrow" to "key" to "coin" keeps
        // "arrow", which is what comes back when the mouse is emptied.
        if (!has_saved_name_)
        {
            saved_cursor_name_ = before;
            has_saved_name_ = true;
        }
        const Entity* object = world_.FindEntityByPath(name);
        object_on_mouse_ = object ? object->GetHandle() : 0;
        WriteTextVariable(world_, sys, "cursor", name);
    }
    else if (has_saved_name_)
    {
        object_on_mouse_ = 0;
        WriteTextVariable(world_, sys, "cursor", saved_cursor_name_.CStr());
        saved_cursor_name_ = "";
        has_saved_name_ = false;
    }
    const EngineString after = GetCursorName();
    if (!after.IsEmpty())
        machine_.AddObject(after.CStr(), true);
    MoveCursor(x_, y_);
}
