#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"

void ScriptMachine::InstallOpcodes()
{
    for (int opcode = 0; opcode < 256; ++opcode)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(opcode));
        instruction_length_[opcode] = info ? static_cast<uint8_t>(InstructionLength(*info)) : 0;
        // An instruction that writes only the running process (its stack, ip and locals), its caller's
        // stack and the result argument, and asks the world nothing, runs inside a code stretch.
        ends_code_stretch_[opcode] = info == nullptr || !info->onlyProcess;
    }
    InstallControlOpcodes(*this);
    InstallOperatorOpcodes(*this);
    InstallVariableOpcodes(*this);
    InstallCallOpcodes(*this);
    InstallValueOpcodes(*this);
}
