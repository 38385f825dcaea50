#pragma once

// An object of the game world: a pointer to its packed record, which holds everything the entity owns, and
// the handle of its render group node. Entities form one tree under the root entity "Root"; the World's
// entity table names them by EntityHandle (slot << 16 | generation).
//
// Record layout (little-endian, no padding): flags 0-7, their initial copies (flags 8-15), change marks
// (flags 16-23), parent slot (u16), own EntityHandle (u32: generation, then slot), record length (u16),
// component count (u8), the component handles, the child-list offset (u16, only with flag 7), the name length
// (u8), the name and its NUL, then the attribute area.

#include "engine/host/base/engine_string.h"

#include <cstdint>

typedef uint32_t EntityHandle;
typedef int NodeHandle;

class Entity
{
  public:
    // Creates the record and takes a slot of the World's entity table; parent may be null (the root).
    Entity(const char* name, Entity* parent);
    ~Entity();

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    EntityHandle GetHandle() const;
    // 0 for a null entity.
    static EntityHandle HandleOf(const Entity* entity);
    Entity* GetParent() const;
    EngineString GetName() const;
    bool NameEquals(const char* name) const;

    // One own flag bit (0 to 23), without the ancestors.
    bool GetFlag(int flag) const;
    // Sets or clears one of flags 0 to 23. Flag 1 (present with all ancestors) gives the entity its render
    // group node under its parent's (the root: under the core object's scene root) and loads its packs, or
    // removes the node and unloads them; it is applied again whenever the node disagrees with it.
    void SetFlag(int flag, bool value);

    NodeHandle GetNode() const { return node_; }
    void SetNode(NodeHandle node) { node_ = node; }

    // Pack memberships: entries of the record's top-level list (type byte 13 and the pack id), the newest
    // first. AddPack does nothing when the id is there already; RemovePack removes the membership of the pack
    // of that name (CoreRender::FindPack) and does nothing for an unknown name; RenumberPacks lowers every id
    // above the removed one by 1.
    bool HasPack(uint32_t pack_id) const;
    void AddPack(uint32_t pack_id);
    void RemovePack(const char* pack_name);
    void RenumberPacks(uint32_t removed_id);
    // The membership ids in list order, at most maximum; the count written.
    int GetPacks(uint8_t* ids, int maximum) const;

    // The record's bytes, for the readers and writers of builds and saves.
    const uint8_t* GetRecord() const { return record_; }
    uint16_t GetRecordLength() const;

  private:
    uint16_t ReadU16(int offset) const;
    uint32_t ReadU32(int offset) const;
    int NameOffset() const;
    void ApplyPresence(bool present);
    // Where the top-level list of attribute entries and pack memberships begins: after the name's NUL.
    int ListOffset() const;
    // The offset of the membership entry of the pack id, -1 when there is none.
    int FindPackEntry(uint32_t pack_id) const;
    // Replaces the record by one with delta bytes inserted (delta > 0, zeroed) or removed (delta < 0) at
    // offset; the record length and the child-list offset follow.
    void ResizeRecord(int offset, int delta);

    uint8_t* record_;
    NodeHandle node_;
};
