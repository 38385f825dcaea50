// The tell command: a line of dialogue in the game's tell label, spoken by its dubbing, for which the
// process waits (PASSIVE) until the input dispatch ends the tell.

#include "engine/host/base/name_id.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/input/input_dispatch.h"
#include "engine/script/input/tell_values.h"
#include "engine/script/input/typed_entity_variables.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

#include <cstring>
#include <string>

namespace
{
// Takes one text or identifier off the stack, puts it in the label named by _Sys.tell_label and
// parks the process until the tell ends. A plain text goes straight into the caption and has no
// dubbing; an identifier is hashed to a text key, which can also lead to a sample. Mode, speed,
// time limit, start and waiting process are gathered in the TellState owned by the input dispatch.
// A tell that fails on the way returns before the process is made PASSIVE.
const int DUBBING_COLUMN = 5;
const int SAMPLE_RESOURCE_KIND = 5;

EntityHandle FindLabel(ScriptMachine& m, World& world, EntityHandle sys)
{
    EngineString name;
    if (!ReadTextVariable(world, sys, "tell_label", &name) || name.IsEmpty())
    {
        m.Printer().ScriptPrint("_Sys.tell_label not found.");
        return 0;
    }
    const Entity* label = world.FindEntityByPath(name.CStr());
    if (label == nullptr)
        m.Printer().ScriptPrint("Label %s for tell command not found.", name.CStr());
    return label ? label->GetHandle() : 0;
}

// The sound entity of the tell's dubbing, reported when it is not usable.
EntityHandle FindSound(ScriptMachine& m, World& world, EntityHandle sys)
{
    EngineString name;
    if (!ReadTextVariable(world, sys, "tell_sound", &name) || name.IsEmpty())
    {
        m.Printer().ScriptPrint("_Sys.tell_sound not found.");
        return 0;
    }
    if (world.FindEntityByPath(name.CStr()) == nullptr)
    {
        m.Printer().ScriptPrint("Sound %s for tell command not found.", name.CStr());
        return 0;
    }
    // The path is known to resolve by now, so a 0 here is reported as a wrong type and not as a
    // missing entity.
    const EntityHandle sound = FindTellSound(world, sys);
    if (sound == 0)
        m.Printer().ScriptPrint("Bad type of sound %s for tell command.", name.CStr());
    return sound;
}

// The mode of a keyed text: its dubbing's sample when it has one that exists, or text only.
int32_t KeyedMode(ScriptMachine& m, World& world, EntityHandle sys, EntityHandle sound, uint32_t id,
                  int32_t current, EngineString* sample)
{
    if (sound == 0)
        return TELL_TEXT;
    // Starts from the mode the tell state already holds, which remains in force if the read stores
    // nothing.
    int32_t mode = current;
    ReadIntVariable(world, sys, "tell_mode", &mode);
    if (mode == TELL_TEXT)
        return TELL_TEXT;
    const EngineString dubbing = world.GetText(id, DUBBING_COLUMN, nullptr);
    if (dubbing.IsEmpty())
        return TELL_TEXT;
    // The sample name is prefix, dubbing and extension: "d_" and "a1" give "d_a1.esa". It stays in
    // the output even when the resource is missing, but the text mode returned then keeps Tell
    // from using it.
    EngineString prefix;
    ReadTextVariable(world, sys, "tell_dabing", &prefix);
    *sample = EngineString::Format("%s%s.esa", prefix.CStr(), dubbing.CStr());
    if (!world.ResourceExists(SAMPLE_RESOURCE_KIND, HashName(*sample)))
    {
        m.Printer().ScriptPrint("Tell sample %s not found", sample->CStr());
        return TELL_TEXT;
    }
    return mode;
}

// With keyed set, text is the name of a text key; otherwise it is the caption itself. Success is
// reported only through p.state, which TellOp reads afterwards.
void Tell(ScriptMachine& m, ScriptProcess& p, const char* text, bool keyed)
{
    World* world = m.Host().GetWorld();
    InputDispatch* input = m.Host().GetInputDispatch();
    if (world == nullptr || input == nullptr)
        return;
    TellState& tell = input->Tell();
    const EntityHandle sys = FindSysEntity(*world);
    if (sys == 0)
        return;
    const EntityHandle label = FindLabel(m, *world, sys);
    if (label == 0)
        return;
    // A 0 does not end the tell, unlike a missing label: KeyedMode turns it into text only.
    const EntityHandle sound = FindSound(m, *world, sys);
    EngineString sample;
    if (!keyed)
    {
        tell.mode = TELL_TEXT;
        WriteTextVariable(*world, label, "caption", text);
    }
    else
    {
        const uint32_t id = HashName(text);
        bool found = false;
        // Only the found flag matters here; the text itself is not used.
        world->GetText(id, 0, &found);
        if (!found)
        {
            const EngineString missing = EngineString::Format("Text %s not found.", text);
            WriteTextVariable(*world, label, "caption", missing.CStr());
            m.Printer().PrintText(0, missing.CStr());
            return;
        }
        tell.mode = KeyedMode(m, *world, sys, sound, id, tell.mode, &sample);
        WriteTextVariable(*world, label, "text", text);
    }

    // One clock reading serves both the time limit and the start time, so the two agree.
    const uint32_t now = m.Host().GameTime();
    if (tell.mode == TELL_TEXT || tell.mode == TELL_BOTH)
    {
        WriteBoolVariable(*world, label, "present", true);
        // The caption is read back from the label because for a keyed tell the text argument is
        // only the key, whose length says nothing about the line shown.
        EngineString shown;
        ReadTextVariable(*world, label, "caption", &shown);
        int32_t speed = 0;
        ReadIntVariable(*world, sys, "tell_speed", &speed);
        tell.speed = speed;
        // Steps of ten, clamped to 0..10: 45 gives 4, -5 gives 0 and 250 gives 10. The table of
        // reading times therefore needs eleven entries.
        const int index = speed < 0 ? 0 : speed > 100 ? 10 : speed / 10;
        const uint32_t length = static_cast<uint32_t>(shown.Length());
        // An absolute time, with short captions counted as TELL_MIN_LENGTH. A reading time of 50,
        // a length of 20 above that minimum and a clock of 1000 give 50 * 20 + 1000 + 1 = 2001.
        tell.time_limit =
            TELL_READING_TIME[index] * (length < TELL_MIN_LENGTH ? TELL_MIN_LENGTH : length) + now + 1;
    }
    else
    {
        tell.speed = 100;
    }
    if ((tell.mode == TELL_DUBBING || tell.mode == TELL_BOTH) && sound != 0)
    {
        // The status goes through STOPPED first, so the new sample is in place before PLAY is
        // written, even if an earlier dubbing was still playing. With TELL_BOTH the limit of 0
        // below replaces the one computed from the caption.
        WriteIntVariable(*world, sound, "status", EnumValue("STATUS_STOPPED"));
        WriteTextVariable(*world, sound, "sample", sample.CStr());
        WriteIntVariable(*world, sound, "status", EnumValue("STATUS_PLAY"));
        tell.time_limit = 0;
    }
    tell.start_time = now;
    // Cleared in the state and on the label, so a skip left from an earlier tell does not carry
    // over.
    tell.skip = 0;
    WriteBoolVariable(*world, label, "skip", false);
    tell.waiting_process = m.CurrentProcess();
    tell.waiting = 1;
    tell.start_frame = m.Host().FrameCounter();
    p.state = PASSIVE;
}

int TellOp(ScriptMachine& m, ScriptProcess& p)
{
    EvaluationStack& stack = m.Stack();
    // An empty stack has no top type to look at, so the pop is left to deal with the shortage.
    if (stack.Top() < 1)
    {
        stack.pop_string();
        return CONTINUE_RUNNING;
    }
    const int32_t type = stack.top_raw_type(1);
    if (type == VALUE_STRING || type == VALUE_TABLE_STRING || type == VALUE_VAR_STRING)
    {
        PoppedText text(m);
        // The label keeps its own copy: the text is released with the command.
        const std::string copy = text.Text() ? text.Text() : "";
        Tell(m, p, copy.c_str(), false);
    }
    else if (type == VALUE_IDENT || type == VALUE_TABLE_IDENT || type == VALUE_VAR_IDENT)
    {
        const char* key = stack.pop_ident(nullptr, nullptr, false);
        const std::string copy = key ? key : "";
        // After a failed pop the key is no real one, and looking it up would only add a misleading
        // "not found" text.
        if (m.Error() == ERROR_NONE)
            Tell(m, p, copy.c_str(), true);
    }
    else
    {
        // The value is removed although it is refused, so the command takes one entry in this case
        // too.
        stack.drop();
        m.Printer().ScriptPrint("Invalid type in tell");
        m.SetError(ERROR_PARAMETER);
    }
    return p.state == PASSIVE ? PS_CTXSW : CONTINUE_RUNNING;
}
} // namespace

void InstallTextTellSoundOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::TELL, TellOp);
    InstallSoundOpcodes(m);
}
