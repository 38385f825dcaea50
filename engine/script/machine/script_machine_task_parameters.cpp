// The argument records of Playback code tasks, named by 32-bit ids: a task lives in the World, which keeps
// no pointer of the script system, so it stores the id and the machine keeps the record.

#include "engine/script/machine/script_machine.h"

uint32_t ScriptMachine::HoldTaskParameter(ParameterRecord* record)
{
    if (record == nullptr)
        return 0;
    for (size_t i = 0; i < task_parameters_.size(); ++i)
    {
        if (task_parameters_[i] == nullptr)
        {
            task_parameters_[i] = record;
            return static_cast<uint32_t>(i + 1);
        }
    }
    task_parameters_.push_back(record);
    return static_cast<uint32_t>(task_parameters_.size());
}

ParameterRecord* ScriptMachine::HeldTaskParameter(uint32_t id) const
{
    return id >= 1 && id <= task_parameters_.size() ? task_parameters_[id - 1] : nullptr;
}

void ScriptMachine::FreeTaskParameter(uint32_t id)
{
    ParameterRecord* record = HeldTaskParameter(id);
    if (record == nullptr)
        return;
    task_parameters_[id - 1] = nullptr;
    stack_.FreeScriptValue(record);
}

void ScriptMachine::FreeAllTaskParameters()
{
    for (size_t i = 0; i < task_parameters_.size(); ++i)
        FreeTaskParameter(static_cast<uint32_t>(i + 1));
    task_parameters_.clear();
}
