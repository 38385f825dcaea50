#include "engine/script/opcode_families.h"
#include "engine/script/opcode_table.h"
#include "engine/script/script_machine.h"

namespace
{
// The instructions that write only the running process (its stack, ip and locals), its caller's stack and
// the result argument, and ask the world nothing: jumps, pops, pushes of constants and names, the
// arithmetic, the relations, the calls' own instructions, the end and the binding of parameters. They run
// inside a code stretch.
const uint8_t WRITE_ONLY_PROCESS[] = {4,  5,  8,  9,  10, 11, 12, 14,  15,  16,  17,  18, 19,
                                      20, 26, 27, 28, 29, 30, 31, 32,  33,  34,  35,  36, 37,
                                      38, 39, 41, 42, 43, 44, 97, 110, 111, 112, 114, 160};
} // namespace

void ScriptMachine::InstallOpcodes()
{
    for (int opcode = 0; opcode < 256; ++opcode)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(opcode));
        instruction_length_[opcode] = info ? static_cast<uint8_t>(InstructionLength(*info)) : 0;
        ends_code_stretch_[opcode] = true;
    }
    for (const uint8_t opcode : WRITE_ONLY_PROCESS)
        ends_code_stretch_[opcode] = false;
    InstallControlOpcodes(*this);
    InstallOperatorOpcodes(*this);
    InstallVariableOpcodes(*this);
    InstallCallOpcodes(*this);
    InstallValueOpcodes(*this);
}
