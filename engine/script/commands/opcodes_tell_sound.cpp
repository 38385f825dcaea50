// Samples on sound emitters, the lengths of resources and playbacks, and the local date and time as text.

#include "engine/host/base/name_id.h"
#include "engine/script/commands/opcodes_entity_args.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/input/tell_values.h"
#include "engine/script/input/typed_entity_variables.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

#include <ctime>
#include <string>

namespace
{
// Handlers that start and stop samples on sound emitters, push the length of a resource or the
// time left of a playback, and push the local time as text. Each pops its arguments from the top
// down, so the last one written comes off first, and then asks the host's World. A stack error
// ends a handler before it pushes a result. A failed lookup prints a message instead, and the two
// length commands then still push 0, so the script finds a value where it expects one.
const uint32_t PLAYBACK_KIND = 1;
const uint32_t SOUND_EMITTER_KIND = 7;
const int SAMPLE_RESOURCE_KIND = 5;
const size_t TIME_TEXT_SIZE = 4096;

// An identifier taken off the stack as a text of its own; false after a stack error.
bool TakeName(ScriptMachine& m, std::string* out)
{
    *out = ::PopName(m);
    return m.Error() == ERROR_NONE;
}

int PlaySample(ScriptMachine& m, ScriptProcess& p)
{
    // The operand is the argument count. With 3 the volume lies on top and must come off before
    // the names; otherwise the volume stays 1.
    const int32_t n = m.OperandI32(p);
    float volume = 1.0f;
    if (n == 3)
        volume = static_cast<float>(m.Stack().pop_number());
    std::string sample;
    std::string emitter;
    // The short circuit stops at the first failed pop, so no further entries are taken after an
    // error.
    if (m.Error() != ERROR_NONE || !TakeName(m, &sample) || !TakeName(m, &emitter))
        return CONTINUE_RUNNING;
    World* world = m.Host().GetWorld();
    if (world == nullptr)
        return CONTINUE_RUNNING;
    const Entity* entity = world->FindEntityByPath(emitter.c_str());
    if (entity == nullptr)
    {
        m.Printer().ScriptPrint("Sound emitter entity %s not found in play_sample.", emitter.c_str());
        return CONTINUE_RUNNING;
    }
    // The entity must carry a sound emitter component; finding its path is not enough.
    if (entity->FindComponent(SOUND_EMITTER_KIND, nullptr) == nullptr)
    {
        m.Printer().ScriptPrint("Invalid entity type of %s in play_sample.", emitter.c_str());
        return CONTINUE_RUNNING;
    }
    // Resources are addressed by the hash of their name; the same id serves the check and the
    // playback.
    const uint32_t id = HashName(sample.c_str());
    if (!world->ResourceExists(SAMPLE_RESOURCE_KIND, id))
    {
        m.Printer().ScriptPrint("Sample %s not found in sound emitor %s.", sample.c_str(), emitter.c_str());
        return CONTINUE_RUNNING;
    }
    world->PlayEmitterSound(entity->GetHandle(), id, volume);
    return CONTINUE_RUNNING;
}

int StopSoundEmitter(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t n = m.OperandI32(p);
    std::string emitter;
    if (n == 1 && !TakeName(m, &emitter))
        return CONTINUE_RUNNING;
    World* world = m.Host().GetWorld();
    if (world == nullptr)
        return CONTINUE_RUNNING;
    // With an operand other than 1 no name was popped, and this 0 is passed on in place of an
    // emitter.
    EntityHandle handle = 0;
    if (n == 1)
    {
        const Entity* entity = world->FindEntityByPath(emitter.c_str());
        // Returning here matters: going on with handle 0 would make a misspelt name act like the
        // call that names no emitter.
        if (entity == nullptr)
        {
            m.Printer().ScriptPrint("Sound emitter entity %s not found in stop_sound_emitter.",
                                    emitter.c_str());
            return CONTINUE_RUNNING;
        }
        handle = entity->GetHandle();
    }
    world->StopEmitterSounds(handle);
    return CONTINUE_RUNNING;
}

int GetLength(ScriptMachine& m, ScriptProcess&)
{
    std::string name;
    if (!TakeName(m, &name))
        return CONTINUE_RUNNING;
    // The resource type lies below the name, so it is popped second.
    const int32_t script_kind = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = m.Host().GetWorld();
    // Translates the script's resource type to the world's; 0 means there is no counterpart.
    const int kind = WorldResourceKind(script_kind);
    int32_t length = 0;
    if (kind == 0)
        m.Printer().ScriptPrint("Unknown resource type %d", script_kind);
    else if (world == nullptr || !world->ResourceExists(kind, HashName(name.c_str())))
        m.Printer().ScriptPrint("Resource '%s' not found in get_length.", name.c_str());
    else
        length = world->GetResourceLength(kind, HashName(name.c_str()));
    // Reached on a failed lookup too, with length still 0.
    m.Stack().push_int(length);
    return CONTINUE_RUNNING;
}

int GetPlaybackLength(ScriptMachine& m, ScriptProcess&)
{
    std::string name;
    if (!TakeName(m, &name))
        return CONTINUE_RUNNING;
    World* world = m.Host().GetWorld();
    // A missing world gives a null entity, so the branches below that dereference world run only
    // when it exists.
    const Entity* entity = world ? world->FindEntityByPath(name.c_str()) : nullptr;
    int32_t status = 0;
    int32_t duration = 0;
    int32_t time = 0;
    // Stays 0 unless the status is STATUS_PLAYING and both values can be read. A duration of 5000
    // and a time of 1200 leave 3800; the subtraction is done in 64 bits so that it cannot overflow
    // before the narrowing.
    int32_t left = 0;
    if (entity == nullptr)
        m.Printer().ScriptPrint("Unknown entity '%s' in get_alength.", name.c_str());
    else if (entity->FindComponent(PLAYBACK_KIND, nullptr) == nullptr)
        m.Printer().ScriptPrint("Entity '%s' without Playback in get_alength.", name.c_str());
    else if (!ReadIntVariable(*world, entity->GetHandle(), "status", &status) ||
             status != EnumValue("STATUS_PLAYING"))
        m.Printer().ScriptPrint("Playback status of '%s' must be STATUS_PLAYING for get_alength.",
                                name.c_str());
    else if (ReadIntVariable(*world, entity->GetHandle(), "duration", &duration) &&
             ReadIntVariable(*world, entity->GetHandle(), "time", &time))
        left = static_cast<int32_t>(static_cast<int64_t>(duration) - time);
    m.Stack().push_int(left);
    return CONTINUE_RUNNING;
}

int TimeText(ScriptMachine& m, ScriptProcess&)
{
    PoppedText format(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // Zeroed, so a null format or a failed time conversion pushes an empty text.
    char text[TIME_TEXT_SIZE] = {};
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // strftime returns 0 when the result does not fit and leaves the buffer's contents
    // unspecified, so the text is emptied. A format that yields no characters also returns 0 and
    // ends the same way.
    if (format.Text() != nullptr && local != nullptr &&
        std::strftime(text, TIME_TEXT_SIZE - 1, format.Text(), local) == 0)
        text[0] = '\0';
    m.Stack().push_string(text);
    return CONTINUE_RUNNING;
}
} // namespace

void InstallSoundOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::GET_LENGTH, GetLength);
    m.RegisterOpcode(opcode::GET_ALENGTH, GetPlaybackLength);
    m.RegisterOpcode(opcode::PLAY_SAMPLE, PlaySample);
    m.RegisterOpcode(opcode::TIME_TEXT, TimeText);
    m.RegisterOpcode(opcode::STOP_SOUND_EMITTER, StopSoundEmitter);
}
