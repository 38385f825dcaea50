// The task tree, its index and one pass over it.

#include "engine/world/task_player.h"

#include "engine/world/task_values.h"
#include "engine/world/world.h"

#include <algorithm>
#include <limits>

namespace
{
// Times are worked out in 64 bits and stored in 32: a value out of range stops at the nearest
// limit instead of wrapping round to the other sign.
int32_t ClampToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
} // namespace

TaskPlayer::TaskPlayer(World& world) : world_(world) {}

// Removing tasks can call the world's game shell, so the world must still be usable when the
// player is destroyed.
TaskPlayer::~TaskPlayer()
{
    ClearTasks();
}

void TaskPlayer::ClearTasks()
{
    // Top-level tasks take their subtasks with them; the copy keeps the walk safe while the list shrinks.
    const std::vector<uint32_t> top = root_subtasks_;
    for (uint32_t id : top)
    {
        RemoveTask(id);
    }
    finished_.clear();
}

// Gives null for an id that is no longer in the table. Code that calls out to the world keeps the
// id and looks it up again, because a pointer dies with its task.
PlaybackTask* TaskPlayer::FindTask(uint32_t id)
{
    auto it = tasks_.find(id);
    return it != tasks_.end() ? it->second.get() : nullptr;
}

const PlaybackTask* TaskPlayer::FindTask(uint32_t id) const
{
    auto it = tasks_.find(id);
    return it != tasks_.end() ? it->second.get() : nullptr;
}

// The root has its own list and no record, so its id is answered before the table is searched.
// Null means an unknown task, which differs from an empty list.
const std::vector<uint32_t>* TaskPlayer::SubtasksOf(uint32_t id) const
{
    if (id == ROOT_TASK_ID)
        return &root_subtasks_;
    const PlaybackTask* task = FindTask(id);
    return task != nullptr ? &task->subtasks : nullptr;
}

std::vector<uint32_t>* TaskPlayer::SubtasksOf(uint32_t id)
{
    if (id == ROOT_TASK_ID)
        return &root_subtasks_;
    PlaybackTask* task = FindTask(id);
    return task != nullptr ? &task->subtasks : nullptr;
}

PlaybackTask* TaskPlayer::AddTask(uint32_t group, uint32_t kind, const EngineString& name,
                                  EntityHandle target, int32_t start)
{
    // The group is checked before anything is made, so an unknown one uses up no id and leaves no
    // trace.
    std::vector<uint32_t>* list = SubtasksOf(group);
    if (list == nullptr)
        return nullptr;
    std::unique_ptr<PlaybackTask> task(new PlaybackTask());
    task->id = next_id_++;
    task->kind = kind;
    task->name = name;
    task->target = target;
    task->start = start;
    task->parent = group;
    PlaybackTask* added = task.get();
    // A task stands in three places: its parent's list, the index and the table. Removal has to
    // clear all three.
    list->push_back(added->id);
    index_.push_back(added->id);
    tasks_[added->id] = std::move(task);
    // Makes the next pass sort the index; a pass already under way keeps its order.
    changed_ = true;
    return added;
}

// Takes the task out of its parent's list, then destroys it with all below it. Only the top task
// needs unlinking, since the lists below go with their owners.
void TaskPlayer::RemoveTask(uint32_t id)
{
    PlaybackTask* task = FindTask(id);
    if (task == nullptr)
        return;
    if (std::vector<uint32_t>* siblings = SubtasksOf(task->parent))
    {
        siblings->erase(std::remove(siblings->begin(), siblings->end(), id), siblings->end());
    }
    Destroy(id);
}

// Does not touch the parent's list, so a caller from outside goes through RemoveTask.
void TaskPlayer::Destroy(uint32_t id)
{
    PlaybackTask* task = FindTask(id);
    if (task == nullptr)
        return;
    index_.erase(std::remove(index_.begin(), index_.end(), id), index_.end());
    // RunPass compares this count around each task to learn that the index has shifted under it.
    ++removals_;
    // Only a code task has a parameter to free, and 0 stands for none.
    const uint32_t parameter = task->kind == TASK_KIND_CODE ? task->parameter : 0;
    const std::vector<uint32_t> subtasks = task->subtasks;
    // The record leaves the table first: a shell that runs code while freeing finds no half-destroyed task.
    std::unique_ptr<PlaybackTask> owned = std::move(tasks_[id]);
    tasks_.erase(id);
    if (parameter != 0 && world_.GetGameShell() != nullptr)
    {
        world_.GetGameShell()->FreeTaskParameter(parameter);
    }
    for (uint32_t sub : subtasks)
    {
        // A subtask that the shell removed in the meantime is no longer found, and the call
        // returns at once.
        Destroy(sub);
    }
}

void TaskPlayer::SortIndex()
{
    // Stable: tasks of equal keys keep the order in which they were added.
    std::stable_sort(index_.begin(), index_.end(),
                     [this](uint32_t a, uint32_t b)
                     {
                         const PlaybackTask* ta = FindTask(a);
                         const PlaybackTask* tb = FindTask(b);
                         // The key is the time left until the start: start 100 with 30 elapsed
                         // gives 70 and runs before start 80 with 0 elapsed. The 64-bit difference
                         // cannot overflow.
                         const int64_t ka = ta ? static_cast<int64_t>(ta->start) - ta->elapsed : 0;
                         const int64_t kb = tb ? static_cast<int64_t>(tb->start) - tb->elapsed : 0;
                         return ka < kb;
                     });
}

// Runs each due task at most once, in index order, and removes the finished ones at the end.
// Handlers may add or remove tasks meanwhile, so the walk goes by ids and positions, not by
// iterators.
void TaskPlayer::RunPass()
{
    ++pass_;
    if (changed_)
    {
        SortIndex();
        changed_ = false;
    }
    // Ids only grow, so a task added during this pass has this id or a higher one and waits for
    // the next pass.
    const uint32_t first_new_id = next_id_;
    size_t position = 0;
    while (position < index_.size())
    {
        const uint32_t id = index_[position];
        PlaybackTask* task = FindTask(id);
        ++position;
        if (task == nullptr || id >= first_new_id || task->last_pass == pass_ || task->finished)
            continue;
        // Marked before it runs, so that a walk restarted from the front does not advance its time
        // twice.
        task->last_pass = pass_;
        const uint32_t removals = removals_;
        Process(id);
        if (removals_ != removals)
        {
            // A task went while this one ran: the index is walked again, processed tasks passed over.
            position = 0;
        }
    }
    const std::vector<uint32_t> finished = std::move(finished_);
    // A moved-from vector has no promised contents, so it is emptied explicitly before the
    // removals run.
    finished_.clear();
    for (uint32_t id : finished)
    {
        // A subtask already removed along with its group is simply not found here.
        RemoveTask(id);
    }
}

void TaskPlayer::Finish(PlaybackTask& task)
{
    // A finished task is removed after the pass and never processed again, however many finish at once.
    if (!task.finished)
    {
        task.finished = true;
        finished_.push_back(task.id);
    }
}

void TaskPlayer::Process(uint32_t id)
{
    PlaybackTask* task = FindTask(id);
    // ProcessOverTime divides by the length, so it is at least 1 from here on.
    if (task->length <= 0)
        task->length = 1;
    // No time passes for a suspended task: once resumed it goes on from the same elapsed value,
    // its start and end put off by the time it stood still.
    if (task->suspended)
        return;
    task->elapsed = ClampToInt32(static_cast<int64_t>(task->elapsed) + world_.GetGameStep());
    switch (task->kind)
    {
    case TASK_KIND_PLAY:
    case TASK_KIND_PLAY_LOOP:
        ProcessPlay(id);
        break;
    case TASK_KIND_SET:
        ProcessSet(*task);
        break;
    case TASK_KIND_SET_OVER_TIME:
    case TASK_KIND_ADD_OVER_TIME:
        ProcessOverTime(*task);
        break;
    case TASK_KIND_GROUP:
        ProcessGroup(*task);
        break;
    case TASK_KIND_CODE:
        ProcessCode(id);
        break;
    default:
        break;
    }
}

void TaskPlayer::ProcessSet(PlaybackTask& task)
{
    if (task.elapsed < task.start)
        return;
    // The task may be gone when the write returns, so its id is kept and looked up again before it
    // is finished.
    const uint32_t id = task.id;
    WriteTaskValue(world_, task.target, task.code, task.int_start, task.vec_start, task.text, task.mask);
    if (PlaybackTask* again = FindTask(id))
        Finish(*again);
}

void TaskPlayer::ProcessOverTime(PlaybackTask& task)
{
    if (task.elapsed < task.start)
        return;
    const uint32_t id = task.id;
    // The start value is read once, on the first pass that reaches the start, so the change begins
    // from what the target holds then and not from its value when the task was added.
    if (!task.captured)
    {
        CaptureTaskValue(world_, task.target, task.code, &task.int_start, task.vec_start);
        task.captured = 1;
        if (task.kind == TASK_KIND_ADD_OVER_TIME)
        {
            // The end of an adding task is an offset until now: start 10 and offset 5 give end 15.
            // Unsigned arithmetic makes an overflow wrap, where a signed one would be undefined.
            task.int_end = static_cast<int32_t>(static_cast<uint32_t>(task.int_start) +
                                                static_cast<uint32_t>(task.int_end));
            for (int i = 0; i < 4; ++i)
                task.vec_end[i] += task.vec_start[i];
        }
    }
    const int64_t time = static_cast<int64_t>(task.elapsed) - task.start;
    double p = static_cast<double>(time) / task.length;
    // A late pass does not overshoot. With start 100, length 200 and 150 elapsed, p is 50 / 200 =
    // 0.25, and an integer going from 10 to 20 is written as 12, its fraction dropped.
    p = p > 1.0 ? 1.0 : p;
    // Worked out before the write, because the task must not be read after it.
    const bool done = time >= task.length;
    // The difference is widened first: two 32-bit ends can lie further apart than 32 bits hold.
    const int32_t integer = static_cast<int32_t>(
        task.int_start + static_cast<double>(static_cast<int64_t>(task.int_end) - task.int_start) * p);
    float floats[4];
    for (int i = 0; i < 4; ++i)
        floats[i] = static_cast<float>(task.vec_start[i] + (task.vec_end[i] - task.vec_start[i]) * p);
    WriteInterpolatedValue(world_, task.target, task.code, integer, floats, task.mask);
    if (PlaybackTask* again = FindTask(id))
    {
        if (done)
            Finish(*again);
    }
}

// Measured from now, so a task already running gives a negative value. A subgroup answers through
// its own subtasks, not its stored start; without subtasks the result is TASK_FOREVER.
int64_t TaskPlayer::EarliestStart(const PlaybackTask& task) const
{
    int64_t earliest = TASK_FOREVER;
    for (uint32_t id : task.subtasks)
    {
        const PlaybackTask* sub = FindTask(id);
        if (sub == nullptr)
            continue;
        const int64_t own = sub->kind == TASK_KIND_GROUP ? EarliestStart(*sub)
                                                         : static_cast<int64_t>(sub->start) - sub->elapsed;
        earliest = std::min(earliest, own);
    }
    return earliest;
}

// Also measured from now: start 100, 30 elapsed and length 50 give 120. Set and code tasks end as
// they start; looping plays and groups add no end of their own, but their subtasks still count.
int64_t TaskPlayer::LatestEnd(const PlaybackTask& task) const
{
    int64_t latest = TASK_NO_END;
    const int64_t from_now = static_cast<int64_t>(task.start) - task.elapsed;
    switch (task.kind)
    {
    case TASK_KIND_PLAY:
    case TASK_KIND_SET_OVER_TIME:
    case TASK_KIND_ADD_OVER_TIME:
        latest = from_now + task.length;
        break;
    case TASK_KIND_SET:
    case TASK_KIND_CODE:
        latest = from_now;
        break;
    default:
        break;
    }
    for (uint32_t id : task.subtasks)
    {
        if (const PlaybackTask* sub = FindTask(id))
            latest = std::max(latest, LatestEnd(*sub));
    }
    return latest;
}

// A group's times are derived afresh on each pass: subtasks running from 20 to 70 and from 40 to
// 100 give it start 20 and length 80.
void TaskPlayer::ProcessGroup(PlaybackTask& task)
{
    const int64_t start = EarliestStart(task);
    task.start = ClampToInt32(start);
    int64_t end = TASK_NO_END;
    for (uint32_t id : task.subtasks)
    {
        if (const PlaybackTask* sub = FindTask(id))
            end = std::max(end, LatestEnd(*sub));
    }
    task.length = ClampToInt32(end - start);
    // The start just stored is already relative to now, so the time Process added must not count
    // again.
    task.elapsed = 0;
    // Finished subtasks leave the list only after the pass, so the group itself finishes on a
    // later one.
    if (task.subtasks.empty())
        Finish(task);
}

void TaskPlayer::ProcessCode(uint32_t id)
{
    PlaybackTask* task = FindTask(id);
    if (task->elapsed < task->start)
        return;
    // Finished before the code runs: the script may remove the task (or its group) itself.
    Finish(*task);
    // Without a shell the task is still finished and removed, its code not run. The task is not
    // read after the call, as the script may have removed it.
    if (world_.GetGameShell() != nullptr)
    {
        world_.GetGameShell()->StartTaskCode(task->target, task->code, static_cast<uint16_t>(task->int_start),
                                             task->parameter);
    }
}

// Gives the time left until the last end, not the full length: start 0, length 100 and 30 elapsed
// give 70. The root takes the latest of all top-level tasks, and an unknown id gives 0.
int32_t TaskPlayer::GetDuration(uint32_t id) const
{
    if (id == ROOT_TASK_ID)
    {
        int64_t latest = TASK_NO_END;
        for (uint32_t sub : root_subtasks_)
        {
            if (const PlaybackTask* task = FindTask(sub))
                latest = std::max(latest, LatestEnd(*task));
        }
        return ClampToInt32(latest);
    }
    const PlaybackTask* task = FindTask(id);
    return task != nullptr ? ClampToInt32(LatestEnd(*task)) : 0;
}

uint32_t TaskPlayer::GetFirstSubtask(uint32_t id) const
{
    const std::vector<uint32_t>* list = SubtasksOf(id);
    return list != nullptr && !list->empty() ? list->front() : 0;
}

// Together with GetFirstSubtask this walks one level in the order of adding; 0 ends the walk and
// also answers an unknown id.
uint32_t TaskPlayer::GetNextTask(uint32_t id) const
{
    const PlaybackTask* task = FindTask(id);
    const std::vector<uint32_t>* siblings = task != nullptr ? SubtasksOf(task->parent) : nullptr;
    if (siblings == nullptr)
        return 0;
    auto it = std::find(siblings->begin(), siblings->end(), id);
    return it != siblings->end() && it + 1 != siblings->end() ? *(it + 1) : 0;
}

uint32_t TaskPlayer::GetKind(uint32_t id) const
{
    if (id == ROOT_TASK_ID)
        return TASK_KIND_ROOT;
    const PlaybackTask* task = FindTask(id);
    return task != nullptr ? task->kind : 0;
}

bool TaskPlayer::IsSuspended(uint32_t id) const
{
    const PlaybackTask* task = FindTask(id);
    return task != nullptr && task->suspended != 0;
}

// Reaches the whole subtree, and through the root's list every task. It is written into the tasks
// present now: AddTask does not copy it from the group to a later subtask.
void TaskPlayer::SetSuspended(uint32_t id, bool suspended)
{
    const std::vector<uint32_t>* list = SubtasksOf(id);
    if (list == nullptr)
        return;
    if (PlaybackTask* task = FindTask(id))
        task->suspended = suspended ? 1 : 0;
    for (uint32_t sub : *list)
    {
        SetSuspended(sub, suspended);
    }
}

EngineString TaskPlayer::GetName(uint32_t id) const
{
    const PlaybackTask* task = FindTask(id);
    if (task == nullptr)
        return EngineString();
    EngineString name = task->name;
    // Outer names are put in front one by one: c inside b inside a becomes b.c, then a.b.c. The
    // walk ends above a top-level task, whose parent has no record.
    for (const PlaybackTask* up = FindTask(task->parent); up != nullptr; up = FindTask(up->parent))
    {
        name = EngineString::Format("%s.%s", up->name.CStr(), name.CStr());
    }
    return name;
}
