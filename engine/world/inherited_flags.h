#pragma once

// What the World knows of its entities' inherited flags, by entity table slot, so that no walk climbs the
// parent chain at every entity it visits.
//
// An inherited flag (presence, activity, shown) holds when the own setting holds on the entity and on every
// ancestor. Once found for an entity, the value stays known until an own setting of that kind changes
// somewhere it could rest on: a change on an entity without children touches no other entity, so only its
// own value goes; any other change makes every value of that kind unknown (a new generation), but for the
// changed entity's parent, which rests only on the entities above it. A walk down the tree finds each
// entity's value from its parent's, which it has just found.
//
// Beside them, for each kind, whether an entity's whole subtree is known to have the inherited flag clear
// (for presence: and no render node): a walk that would clear the flag there changes nothing, so it skips the
// subtree. The mark holds only while every entity below is marked too: whatever raises the flag (a node comes
// only with presence raised) takes the mark away from the entity and from each ancestor up to the first one
// without it.

#include <cstdint>
#include <vector>

// The inherited flags by kind: presence (flag 0, or the camera chain's flag 6, into flag 1), activity (flag 2
// into flag 3), shown (flag 4 into flag 5).
enum InheritedKind
{
    INHERITED_PRESENCE = 0,
    INHERITED_ACTIVITY = 1,
    INHERITED_SHOWN = 2,
    INHERITED_KIND_COUNT = 3,
};

// The kind an own flag is the setting of (0 and 6 presence, 2 activity, 4 shown); -1 for any other flag.
inline int InheritedKindOfSetting(int flag)
{
    return flag == 0 || flag == 6 ? INHERITED_PRESENCE
           : flag == 2            ? INHERITED_ACTIVITY
           : flag == 4            ? INHERITED_SHOWN
                                  : -1;
}

// The kind an inherited flag (1, 3 or 5) holds; -1 for any other flag.
inline int InheritedKindOfFlag(int flag)
{
    return flag == 1 || flag == 3 || flag == 5 ? flag / 2 : -1;
}

// The flag that holds the kind's inherited value (1, 3 or 5).
inline int InheritedFlagOfKind(int kind)
{
    return 2 * kind + 1;
}

class InheritedFlagTable
{
  public:
    // A new entity in the slot: nothing known of its values, and its subtree, the entity alone without an
    // inherited flag or a node, is clear. Slot 0 names no entity and is never entered.
    void Enter(uint32_t slot);
    // The kind's value of the entity in the slot, when known.
    bool Find(uint32_t slot, int kind, bool& value) const;
    void Keep(uint32_t slot, int kind, bool value);
    void Forget(uint32_t slot, int kind);
    // Every value of the kind becomes unknown but the one of the slot kept (0: none).
    void ForgetAllBut(int kind, uint32_t kept_slot);
    bool IsClearBelow(uint32_t slot, int kind) const;
    void SetClearBelow(uint32_t slot, int kind, bool clear);

  private:
    struct Entry
    {
        uint32_t known[INHERITED_KIND_COUNT]; // the kind's value is known while this is its generation
        uint8_t values;                       // bit kind: the value
        uint8_t clear_below;                  // bit kind: the subtree is clear
    };
    std::vector<Entry> entries_;
    // 0 is no generation: a new entry knows nothing.
    uint32_t generations_[INHERITED_KIND_COUNT] = {1, 1, 1};
};
