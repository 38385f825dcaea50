#pragma once

// Each family of the machine's own instructions installs its handlers into its dispatch table; the commands
// on the world are installed from above (script_commands.h).

#include <cstdint>

class ScriptMachine;
struct ScriptProcess;

void InstallControlOpcodes(ScriptMachine& machine);
void InstallOperatorOpcodes(ScriptMachine& machine);
void InstallVariableOpcodes(ScriptMachine& machine);
void InstallCallOpcodes(ScriptMachine& machine);
void InstallValueOpcodes(ScriptMachine& machine);

// Pops count INT indexes (pushed first index first) into a list of the stack's (EvaluationStack::TakeIndexes);
// null after a stack error.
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
