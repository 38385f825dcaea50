#pragma once

// Each family of opcodes installs its handlers into the machine's dispatch table.

#include <cstdint>

class ScriptMachine;
struct ScriptProcess;

void InstallControlOpcodes(ScriptMachine& machine);
void InstallOperatorOpcodes(ScriptMachine& machine);
void InstallVariableOpcodes(ScriptMachine& machine);
void InstallCallOpcodes(ScriptMachine& machine);
void InstallValueOpcodes(ScriptMachine& machine);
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

// Pops count INT indexes (pushed first index first) into a script-memory list; null after a stack error.
uint16_t* PopIndexes(ScriptMachine& machine, int32_t count);

// A text popped from the stack (STRING, TABLE STRING or VAR STRING) that frees itself when it owns its
// block.
class PoppedText
{
  public:
    explicit PoppedText(ScriptMachine& machine);
    ~PoppedText();
    PoppedText(const PoppedText&) = delete;
    PoppedText& operator=(const PoppedText&) = delete;
    const char* Text() const { return text_; }

  private:
    ScriptMachine& machine_;
    char* text_ = nullptr;
    bool owned_ = false;
};
