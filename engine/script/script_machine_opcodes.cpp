#include "engine/script/opcode_families.h"
#include "engine/script/script_machine.h"

void ScriptMachine::InstallOpcodes()
{
    InstallControlOpcodes(*this);
    InstallOperatorOpcodes(*this);
    InstallVariableOpcodes(*this);
    InstallCallOpcodes(*this);
    InstallValueOpcodes(*this);
    InstallTextOpcodes(*this);
}
