#pragma once

// The World's timed actions for the scripts (Playback tasks): play a resource on an entity, set a variable
// at a moment, move a variable to a value or by an amount over a time, start script code later. Tasks form a
// tree of groups under the root group (id 1), so that a script can start, measure, suspend, resume or cancel
// a set of actions as a whole. The World owns one player and runs one pass per running frame.
//
// Tasks are named by ids and found again by id after every call that runs other code (a variable write can
// run handlers, a code task runs a script that may remove any task), so no pointer to a task is ever kept
// across such a call.

#include "engine/host/base/engine_string.h"
#include "engine/world/variable_code.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class World;
typedef uint32_t EntityHandle;

enum PlaybackTaskKind : uint32_t
{
    TASK_KIND_PLAY = 1,
    TASK_KIND_PLAY_LOOP = 2,
    TASK_KIND_SET = 4,
    TASK_KIND_SET_OVER_TIME = 5,
    TASK_KIND_ADD_OVER_TIME = 6,
    TASK_KIND_GROUP = 7,
    TASK_KIND_CODE = 10,
    TASK_KIND_ROOT = 11,
};

const uint32_t ROOT_TASK_ID = 1;
// The length of a task that never ends by itself.
const int32_t TASK_FOREVER = 0x7FFFFFFF;
// GetTaskDuration when nothing below a task has an end.
const int32_t TASK_NO_END = static_cast<int32_t>(0x80000000u);

struct PlaybackTask
{
    uint32_t id = 0;
    uint32_t kind = TASK_KIND_PLAY;
    EntityHandle target = 0;
    VariableCode code = 0;
    EngineString name;
    EngineString text;     // resource name (play), or the text of a string, resource or entity value
    int32_t int_start = 0; // play: the started flag; code: the entry point
    int32_t int_end = 0;   // add over time: the amount, then the end value
    uint32_t parameter = 0;
    float vec_start[4] = {0, 0, 0, 0}; // play: [0] is the volume
    float vec_end[4] = {0, 0, 0, 0};
    uint8_t captured = 0;
    uint8_t suspended = 0;
    uint32_t last_pass = 0;
    int32_t elapsed = 0;
    int32_t start = 0;
    int32_t length = 1;
    float speed = 1.0f;
    uint8_t mask = 15;
    bool finished = false;
    uint32_t parent = 0;
    std::vector<uint32_t> subtasks; // ids in list order
};

class TaskPlayer
{
  public:
    explicit TaskPlayer(World& world);
    ~TaskPlayer();

    TaskPlayer(const TaskPlayer&) = delete;
    TaskPlayer& operator=(const TaskPlayer&) = delete;

    // One pass over every task (the world is running).
    void RunPass();
    // Destroys every task (stop, save and build loading).
    void ClearTasks();
    // The names the World's frame and loaders have always called.
    void Step() { RunPass(); }
    void DropAllTasks() { ClearTasks(); }
    World& GetWorld() const { return world_; }

    // A fresh record of the kind appended to the group; null for an unknown group. The caller fills it in
    // before any other call.
    PlaybackTask* AddTask(uint32_t group, uint32_t kind, const EngineString& name, EntityHandle target,
                          int32_t start);

    // Null for an unknown id and for the root.
    PlaybackTask* FindTask(uint32_t id);
    const PlaybackTask* FindTask(uint32_t id) const;
    bool Exists(uint32_t id) const { return id == ROOT_TASK_ID || FindTask(id) != nullptr; }

    void RemoveTask(uint32_t id);
    int32_t GetDuration(uint32_t id) const;
    uint32_t GetFirstSubtask(uint32_t id) const;
    uint32_t GetNextTask(uint32_t id) const;
    uint32_t GetKind(uint32_t id) const;
    bool IsSuspended(uint32_t id) const;
    void SetSuspended(uint32_t id, bool suspended);
    EngineString GetName(uint32_t id) const;
    size_t GetTaskCount() const { return tasks_.size(); }

  private:
    const std::vector<uint32_t>* SubtasksOf(uint32_t id) const;
    std::vector<uint32_t>* SubtasksOf(uint32_t id);
    void Destroy(uint32_t id);
    void SortIndex();
    void Process(uint32_t id);
    void Finish(PlaybackTask& task);
    void ProcessPlay(uint32_t id);
    void ProcessSet(PlaybackTask& task);
    void ProcessOverTime(PlaybackTask& task);
    void ProcessGroup(PlaybackTask& task);
    void ProcessCode(uint32_t id);
    // The latest end (from now) of the task and everything below it, in 64 bits; TASK_NO_END when none.
    int64_t LatestEnd(const PlaybackTask& task) const;
    // The smallest (start - elapsed) of the non-group tasks below; TASK_FOREVER when none.
    int64_t EarliestStart(const PlaybackTask& task) const;

    World& world_;
    std::map<uint32_t, std::unique_ptr<PlaybackTask>> tasks_;
    std::vector<uint32_t> root_subtasks_;
    std::vector<uint32_t> index_; // every task, in processing order
    std::vector<uint32_t> finished_;
    uint32_t next_id_ = 2;
    uint32_t pass_ = 1;
    uint32_t removals_ = 0;
    bool changed_ = false;
};

// The length in ms of the resource a play task would start on the target (animated image, sample or
// animation, by its components); 0 when it has none of them or the resource is not registered.
int32_t PlayLengthOf(const World& world, EntityHandle target, const EngineString& resource);
