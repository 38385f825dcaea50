#pragma once

// The commands on the world: texts and print, tells and sounds, the cursor and the user-disable commands,
// entities with their transforms and regions, tasks, and the game's saves. The machine runs only its own
// instructions; whoever makes a machine for a game (the game shell, a test, a benchmark) installs these into
// it, and a machine without them answers their opcodes as invalid.

class ScriptMachine;

// Every command family, into a machine that holds its own instructions already.
void InstallScriptCommands(ScriptMachine& machine);

void InstallTextOpcodes(ScriptMachine& machine);
void InstallTextTellSoundOpcodes(ScriptMachine& machine);
// The sample and length commands of that family, which it installs.
void InstallSoundOpcodes(ScriptMachine& machine);
void InstallCursorOpcodes(ScriptMachine& machine);
// Entity, name and key questions; with them the transform and the region commands.
void InstallEntityOpcodes(ScriptMachine& machine);
void InstallTransformOpcodes(ScriptMachine& machine);
void InstallRegionOpcodes(ScriptMachine& machine);
void InstallTaskOpcodes(ScriptMachine& machine);
void InstallGameOpcodes(ScriptMachine& machine);
