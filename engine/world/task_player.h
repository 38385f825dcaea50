#pragma once

// The World's timed actions (Playback tasks). The player steps its tasks once per running frame and drops
// them all when the world stops; it holds no tasks until the task commands fill it.

class World;

class TaskPlayer
{
  public:
    explicit TaskPlayer(World& world) : world_(world) {}

    // One step of every task by the world's game step.
    void Step() {}
    void DropAllTasks() {}
    World& GetWorld() const { return world_; }

  private:
    World& world_;
};
