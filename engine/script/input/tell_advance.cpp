// Ending a tell: by its reading time, by the end of its dubbing (then the rest of the reading time), or by a
// click or key.

#include "engine/script/input/input_dispatch.h"
#include "engine/script/input/tell_values.h"
#include "engine/script/input/typed_entity_variables.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

#include <cstring>

bool InputDispatch::IsTellWaiting()
{
    return tell_.waiting != 0 && machine_.Host().FrameCounter() != tell_.start_frame;
}

bool InputDispatch::AdvanceTell(const char* text)
{
    const EntityHandle sys = FindSysEntity(world_);
    if (sys == 0)
        return false;
    if (text != nullptr)
    {
        if (std::strstr(text, "_UP") != nullptr)
            return EndTell(sys, std::strstr(text, "SPACE_UP") != nullptr ? 2 : 1);
        if (std::strstr(text, "_DOUBLE") != nullptr)
            return EndTell(sys, 1);
        return false;
    }
    if (tell_.speed == 0)
        return false;
    const uint32_t now = machine_.Host().GameTime();
    if (tell_.mode == TELL_TEXT)
        return now < tell_.time_limit ? false : EndTell(sys, 0);
    const EntityHandle sound = FindTellSound(world_, sys);
    if (sound == 0)
        return EndTell(sys, 0);
    int32_t status = 0;
    ReadIntVariable(world_, sound, "status", &status);
    if (status != EnumValue("STATUS_FINISHED"))
        return false;
    if (tell_.mode == TELL_BOTH && tell_.speed < 100)
    {
        // The text stays up for the part of its reading time that the dubbing did not take.
        const int64_t spoken = static_cast<int64_t>(now - tell_.start_time);
        tell_.time_limit = static_cast<uint32_t>(now + spoken * (100 - tell_.speed) / 100);
        tell_.mode = TELL_TEXT;
        return false;
    }
    return EndTell(sys, 0);
}

bool InputDispatch::EndTell(EntityHandle sys, int skip_level)
{
    // A label that is gone cannot be hidden, but the tell still ends: otherwise it would take every click
    // and key for the rest of the game.
    EngineString label_name;
    EntityHandle label = 0;
    if (!ReadTextVariable(world_, sys, "tell_label", &label_name) || label_name.IsEmpty())
    {
        machine_.Printer().ScriptPrint("tell_label not found.");
    }
    else
    {
        const Entity* found = world_.FindEntityByPath(label_name.CStr());
        label = found ? found->GetHandle() : 0;
        if (label == 0)
            machine_.Printer().ScriptPrint("Label %s for tell command not found.", label_name.CStr());
    }
    if (label != 0)
        WriteBoolVariable(world_, label, "present", false);
    const EntityHandle sound = FindTellSound(world_, sys);
    if (sound != 0)
    {
        WriteIntVariable(world_, sound, "status", EnumValue("STATUS_STOPPED"));
        WriteTextVariable(world_, sound, "sample", "");
    }
    if (label != 0 && skip_level == 2)
        WriteBoolVariable(world_, label, "skip", true);
    tell_.waiting = 0;
    ScriptProcess* process = machine_.GetProcess(tell_.waiting_process);
    if (process != nullptr && process->state == PASSIVE)
        process->state = ACTIVE;
    tell_.waiting_process = -1;
    return true;
}
