/*
 * Takes command arguments off the script stack as strings of their own, which later pops cannot
 * change, and translates the script's resource kinds.
 */
#include "engine/script/commands/opcodes_entity_args.h"

#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"

std::string PopName(ScriptMachine& machine)
{
    const char* text = machine.Stack().pop_ident(nullptr, nullptr, false);
    return text ? std::string(text) : std::string();
}

std::string PopText(ScriptMachine& machine)
{
    PoppedText text(machine);
    return text.Text() ? std::string(text.Text()) : std::string();
}

World* CommandWorld(ScriptMachine& machine)
{
    return machine.Host().GetWorld();
}

int WorldResourceKind(int32_t kind)
{
    // Indexed by the script's kind, with entry 0 as filler: kind 2 gives 3, kind 8 gives 0.
    static const int KINDS[] = {0, 1, 3, 4, 5, 6, 11, 7};
    return kind >= 1 && kind <= 7 ? KINDS[kind] : 0;
}
