// Pack memberships: two-byte entries (type 13, pack id) of the record's top-level list, the newest first.

#include "engine/world/entity.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity_layout.h"
#include "engine/world/world.h"

using namespace entity_layout;

namespace
{

const int PACK_ENTRY_SIZE = 2;

} // namespace

bool Entity::IsPackEntry(int at) const
{
    // The type first: the size of an attribute entry is found by searching for the end of its name.
    return (View().U8(at) & ENTRY_TYPE_MASK) == VARIABLE_PACK && EntrySize(at) == PACK_ENTRY_SIZE;
}

// Memberships are only ever inserted at the start of the top-level list (AddPack) and attributes only
// appended at its end, so the memberships are the list's first entries: the look-ups stop at the first entry
// of another kind instead of stepping over every attribute and its name (presenting a build asks every
// entity for its packs).
int Entity::FindPackEntry(uint32_t pack_id) const
{
    for (int at = ListStart(); IsPackEntry(at); at += PACK_ENTRY_SIZE)
    {
        if (View().U8(at + 1) == pack_id)
        {
            return at;
        }
    }
    return -1;
}

bool Entity::HasPack(uint32_t pack_id) const
{
    return pack_id <= 0xFF && FindPackEntry(pack_id) >= 0;
}

void Entity::AddPack(uint32_t pack_id)
{
    if (pack_id > 0xFF || HasPack(pack_id))
    {
        return;
    }
    const int at = ListStart();
    if (!ResizeRecord(at, PACK_ENTRY_SIZE, 0))
    {
        return;
    }
    RecordView view = View();
    view.SetU8(at, VARIABLE_PACK);
    view.SetU8(at + 1, static_cast<uint8_t>(pack_id));
}

void Entity::RemovePack(const char* pack_name)
{
    CoreRender* core = world_.GetCore();
    const uint32_t id = core ? core->FindPack(pack_name) : WORLD_NONE;
    const int at = id == WORLD_NONE ? -1 : FindPackEntry(id & 0xFF);
    if (at >= 0)
    {
        ResizeRecord(at, -PACK_ENTRY_SIZE, 0);
    }
}

void Entity::RenumberPacks(uint32_t removed_id)
{
    RecordView view = View();
    for (int at = ListStart(), size = EntrySize(at); size > 0; at += size, size = EntrySize(at))
    {
        if ((view.U8(at) & ENTRY_TYPE_MASK) == VARIABLE_PACK && view.U8(at + 1) > removed_id)
        {
            view.SetU8(at + 1, static_cast<uint8_t>(view.U8(at + 1) - 1));
        }
    }
}

bool Entity::HasPackByName(const char* pack_name) const
{
    CoreRender* core = world_.GetCore();
    return HasPack((core ? core->FindPack(pack_name) : WORLD_NONE) & 0xFF);
}

void Entity::AddPackByName(const char* pack_name)
{
    CoreRender* core = world_.GetCore();
    AddPack((core ? core->FindPack(pack_name) : WORLD_NONE) & 0xFF);
}

int Entity::GetPacks(uint8_t* ids, int maximum) const
{
    int count = 0;
    // The memberships lead the list (see FindPackEntry).
    for (int at = ListStart(); count < maximum && IsPackEntry(at); at += PACK_ENTRY_SIZE)
    {
        ids[count++] = View().U8(at + 1);
    }
    return count;
}
