/*
 * Turns stack entries into strings that the caller owns, with an empty string for a null text, and
 * fetches the world from the host.
 */
#include "engine/script/opcodes_entity_args.h"

#include "engine/script/opcode_families.h"
#include "engine/script/script_machine.h"

std::string PopName(ScriptMachine& machine)
{
    const char* text = machine.Stack().pop_ident(nullptr, nullptr, false);
    return text ? std::string(text) : std::string();
}

std::string PopText(ScriptMachine& machine)
{
    // Must outlive the copy below, because its destructor may free the block that Text points
    // into.
    PoppedText text(machine);
    return text.Text() ? std::string(text.Text()) : std::string();
}

World* CommandWorld(ScriptMachine& machine)
{
    return machine.Host().GetWorld();
}
