/*
 * Fills a machine with the world commands by calling the installer of each family in turn.
 */
#include "engine/script/commands/script_commands.h"

void InstallScriptCommands(ScriptMachine& machine)
{
    InstallTextOpcodes(machine);
    InstallTextTellSoundOpcodes(machine);
    InstallCursorOpcodes(machine);
    InstallEntityOpcodes(machine);
    InstallTaskOpcodes(machine);
    InstallGameOpcodes(machine);
}
