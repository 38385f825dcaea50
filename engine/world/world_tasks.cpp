// The World's task operations: the scripts' only way into the task player.

#include "engine/world/build_value_buffer.h"
#include "engine/world/task_player.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{
// A value buffer of the code's type into a task's integer, floats or text.
void TakeValue(const World& world, VariableCode code, const void* value, int32_t* integer, float* floats,
               EngineString* text)
{
    if (value == nullptr)
        return;
    const uint32_t type = ValueTypeOfCode(code);
    if (type == VARIABLE_INTEGER)
        std::memcpy(integer, value, 4);
    else if (type == VARIABLE_BOOLEAN)
        *integer = *static_cast<const uint8_t*>(value) != 0 ? 1 : 0;
    else if (type == VARIABLE_FLOAT || IsVectorType(type))
        std::memcpy(floats, value, sizeof(float) * (type == VARIABLE_FLOAT ? 1 : VectorLength(type)));
    else if (type == VARIABLE_STRING || type == VARIABLE_RESOURCE_ID)
        *text = *static_cast<const EngineString*>(value);
    else if (type == VARIABLE_ENTITY_ID)
    {
        const EntityIdValue& id = *static_cast<const EntityIdValue*>(value);
        *text = id.path.IsEmpty() && id.handle != 0 ? world.GetEntityPath(id.handle) : id.path;
    }
}

bool IsLive(const World& world, EntityHandle target)
{
    return target != 0 && world.ResolveEntity(target) == target;
}

// A task that writes a variable: refused without a live target or a code.
PlaybackTask* AddVariableTask(const World& world, TaskPlayer* player, uint32_t group, uint32_t kind,
                              const EngineString& name, EntityHandle target, VariableCode code, int32_t start,
                              uint8_t mask)
{
    if (player == nullptr || !IsLive(world, target) || code == 0)
        return nullptr;
    PlaybackTask* task = player->AddTask(group, kind, name, target, start);
    if (task != nullptr)
    {
        task->code = code;
        task->mask = mask;
    }
    return task;
}
} // namespace

uint32_t World::AddTaskPlay(uint32_t group, const EngineString& name, EntityHandle target, int32_t start,
                            const EngineString& resource, float speed, bool loop, float volume)
{
    if (!task_player_ || !IsLive(*this, target))
        return 0;
    int32_t length = TASK_FOREVER;
    if (speed != 0.0f)
        length = static_cast<int32_t>(static_cast<double>(PlayLengthOf(*this, target, resource)) / speed);
    PlaybackTask* task =
        task_player_->AddTask(group, loop ? TASK_KIND_PLAY_LOOP : TASK_KIND_PLAY, name, target, start);
    if (task == nullptr)
        return 0;
    task->text = resource;
    task->speed = speed;
    task->length = length;
    task->vec_start[0] = volume;
    return task->id;
}

uint32_t World::AddTaskSet(uint32_t group, const EngineString& name, EntityHandle target, VariableCode code,
                           int32_t start, const void* value, uint8_t mask)
{
    PlaybackTask* task =
        AddVariableTask(*this, task_player_.get(), group, TASK_KIND_SET, name, target, code, start, mask);
    if (task == nullptr)
        return 0;
    TakeValue(*this, code, value, &task->int_start, task->vec_start, &task->text);
    return task->id;
}

uint32_t World::AddTaskSetOverTime(uint32_t group, const EngineString& name, EntityHandle target,
                                   VariableCode code, int32_t start, int32_t duration, const void* value,
                                   uint8_t mask)
{
    PlaybackTask* task = AddVariableTask(*this, task_player_.get(), group, TASK_KIND_SET_OVER_TIME, name,
                                         target, code, start, mask);
    if (task == nullptr)
        return 0;
    task->length = duration;
    TakeValue(*this, code, value, &task->int_end, task->vec_end, &task->text);
    return task->id;
}

uint32_t World::AddTaskAddOverTime(uint32_t group, const EngineString& name, EntityHandle target,
                                   VariableCode code, int32_t start, int32_t duration, const void* amount,
                                   uint8_t mask)
{
    const uint32_t id = AddTaskSetOverTime(group, name, target, code, start, duration, amount, mask);
    if (PlaybackTask* task = id != 0 ? task_player_->FindTask(id) : nullptr)
        task->kind = TASK_KIND_ADD_OVER_TIME;
    return id;
}

uint32_t World::AddTaskCode(uint32_t group, const EngineString& name, EntityHandle target, VariableCode code,
                            int32_t start, int32_t entry, uint32_t parameter)
{
    if (!task_player_ || !IsLive(*this, target) || code == 0)
        return 0;
    PlaybackTask* task = task_player_->AddTask(group, TASK_KIND_CODE, name, target, start);
    if (task == nullptr)
        return 0;
    task->code = code;
    task->int_start = entry;
    task->parameter = parameter;
    return task->id;
}

uint32_t World::AddTaskGroup(uint32_t group, const EngineString& name)
{
    PlaybackTask* task = task_player_ ? task_player_->AddTask(group, TASK_KIND_GROUP, name, 0, 0) : nullptr;
    return task != nullptr ? task->id : 0;
}

int32_t World::GetTaskDuration(uint32_t id) const
{
    return task_player_ ? task_player_->GetDuration(id) : 0;
}

void World::RemoveTask(uint32_t id)
{
    if (task_player_)
        task_player_->RemoveTask(id);
}

uint32_t World::GetFirstSubtask(uint32_t id) const
{
    return task_player_ ? task_player_->GetFirstSubtask(id) : 0;
}

uint32_t World::GetNextTask(uint32_t id) const
{
    return task_player_ ? task_player_->GetNextTask(id) : 0;
}

uint32_t World::GetTaskKind(uint32_t id) const
{
    return task_player_ ? task_player_->GetKind(id) : 0;
}

bool World::IsTaskSuspended(uint32_t id) const
{
    return task_player_ && task_player_->IsSuspended(id);
}

void World::SuspendTask(uint32_t id)
{
    if (task_player_)
        task_player_->SetSuspended(id, true);
}

void World::ResumeTask(uint32_t id)
{
    if (task_player_)
        task_player_->SetSuspended(id, false);
}

EngineString World::GetTaskName(uint32_t id) const
{
    return task_player_ ? task_player_->GetName(id) : EngineString();
}

bool World::EntityHasComponent(EntityHandle handle, const char* kind_name) const
{
    const Entity* entity = IsLive(*this, handle) ? GetEntity(handle) : nullptr;
    const ComponentType* kind = entity != nullptr ? FindComponentType(kind_name) : nullptr;
    return kind != nullptr && entity->FindComponent(kind->GetKindIndex(), nullptr) != nullptr;
}
