#pragma once

// Pre-order iteration over the entity tree below a start entity (the start entity itself is not visited),
// optionally only over the effectively present entities: an entity that is not present is passed over with
// its whole subtree. A short-lived local of its user; it holds handles, so an entity removed during the
// walk ends its branch instead of being read after it is gone.

#include <cstdint>

class World;
typedef uint32_t EntityHandle;

class EntityWalker
{
  public:
    static const int MAX_DEPTH = 100;

    explicit EntityWalker(World& world) : world_(world) {}

    // The first entity of the walk, 0 when there is none.
    EntityHandle Begin(EntityHandle start, bool all);
    // The next entity, 0 once the walk has ended (and at every later call).
    EntityHandle Next(bool all);

  private:
    struct Level
    {
        EntityHandle parent;
        uint32_t count;
        uint32_t index;
    };
    // The current entity: child index of the deepest level; 0 when it is gone.
    EntityHandle Current() const;
    bool Takes(EntityHandle entity, bool all) const;

    World& world_;
    Level levels_[MAX_DEPTH] = {};
    int depth_ = -1;
    bool skip_ = false;
};
