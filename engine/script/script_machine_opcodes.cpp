#include "engine/script/opcode_families.h"
#include "engine/script/opcode_table.h"
#include "engine/script/script_machine.h"

void ScriptMachine::InstallOpcodes()
{
    for (int opcode = 0; opcode < 256; ++opcode)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(opcode));
        instruction_length_[opcode] = info ? static_cast<uint8_t>(InstructionLength(*info)) : 0;
    }
    InstallControlOpcodes(*this);
    InstallOperatorOpcodes(*this);
    InstallVariableOpcodes(*this);
    InstallCallOpcodes(*this);
    InstallValueOpcodes(*this);
    InstallTextOpcodes(*this);
    InstallTextTellSoundOpcodes(*this);
    InstallCursorOpcodes(*this);
    InstallEntityOpcodes(*this);
    InstallTaskOpcodes(*this);
    InstallGameOpcodes(*this);
}
