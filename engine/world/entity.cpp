#include "engine/world/entity.h"

#include "engine/host/core_render.h"
#include "engine/world/world.h"

#include <cstdlib>
#include <cstring>

namespace
{

const int FLAGS_OFFSET = 0;
const int PARENT_OFFSET = 3;
const int HANDLE_OFFSET = 5;
const int LENGTH_OFFSET = 9;
const int COMPONENT_COUNT_OFFSET = 11;
const int COMPONENTS_OFFSET = 12;
const int FLAG_PRESENT_INHERITED = 1;
const int FLAG_SHOW_INHERITED = 5;
const int FLAG_HAS_CHILD_LIST = 7;
const int MAX_PRESENCE_PACKS = 64;
const size_t MAX_NAME_LENGTH = 255;

void WriteU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

Entity::Entity(const char* name, Entity* parent) : record_(nullptr), node_(0)
{
    size_t name_length = name ? std::strlen(name) : 0;
    if (name_length > MAX_NAME_LENGTH)
    {
        name_length = MAX_NAME_LENGTH;
    }
    // Header, no components, the name with its NUL; the attribute area starts empty.
    size_t length = COMPONENTS_OFFSET + 1 + name_length + 1;
    record_ = static_cast<uint8_t*>(std::calloc(length, 1));
    EntityHandle handle = g_world ? g_world->RegisterEntity(this) : 0;
    uint16_t parent_slot = parent ? static_cast<uint16_t>(parent->GetHandle() >> 16) : 0;
    WriteU16(record_ + PARENT_OFFSET, parent_slot);
    WriteU16(record_ + HANDLE_OFFSET, static_cast<uint16_t>(handle & 0xFFFF));
    WriteU16(record_ + HANDLE_OFFSET + 2, static_cast<uint16_t>(handle >> 16));
    WriteU16(record_ + LENGTH_OFFSET, static_cast<uint16_t>(length));
    record_[COMPONENT_COUNT_OFFSET] = 0;
    record_[COMPONENTS_OFFSET] = static_cast<uint8_t>(name_length);
    if (name_length > 0)
    {
        std::memcpy(record_ + COMPONENTS_OFFSET + 1, name, name_length);
    }
}

Entity::~Entity()
{
    if (g_world)
    {
        g_world->UnregisterEntity(GetHandle());
    }
    std::free(record_);
    record_ = nullptr;
}

uint16_t Entity::ReadU16(int offset) const
{
    return static_cast<uint16_t>(record_[offset] | (record_[offset + 1] << 8));
}

uint32_t Entity::ReadU32(int offset) const
{
    return static_cast<uint32_t>(ReadU16(offset)) | (static_cast<uint32_t>(ReadU16(offset + 2)) << 16);
}

EntityHandle Entity::HandleOf(const Entity* entity)
{
    return entity ? entity->GetHandle() : 0;
}

uint16_t Entity::GetRecordLength() const
{
    return ReadU16(LENGTH_OFFSET);
}

int Entity::NameOffset() const
{
    int child_list = GetFlag(FLAG_HAS_CHILD_LIST) ? 2 : 0;
    return COMPONENTS_OFFSET + 4 * record_[COMPONENT_COUNT_OFFSET] + child_list;
}

EntityHandle Entity::GetHandle() const
{
    // Generation in the low half, slot in the high half.
    return ReadU32(HANDLE_OFFSET);
}

Entity* Entity::GetParent() const
{
    uint16_t slot = ReadU16(PARENT_OFFSET);
    return slot != 0 && g_world ? g_world->GetEntity(static_cast<EntityHandle>(slot) << 16) : nullptr;
}

EngineString Entity::GetName() const
{
    int at = NameOffset();
    EngineString name;
    name.Reserve(record_[at]);
    std::memcpy(name.Data(), record_ + at + 1, record_[at]);
    name.Data()[record_[at]] = '\0';
    return name;
}

bool Entity::NameEquals(const char* name) const
{
    int at = NameOffset();
    size_t length = name ? std::strlen(name) : 0;
    return length == record_[at] && std::memcmp(record_ + at + 1, name ? name : "", length) == 0;
}

bool Entity::GetFlag(int flag) const
{
    if (flag < 0 || flag > 23)
    {
        return false;
    }
    return (record_[FLAGS_OFFSET + flag / 8] >> (flag % 8)) & 1;
}

void Entity::SetFlag(int flag, bool value)
{
    if (flag < 0 || flag > 23 || flag == FLAG_HAS_CHILD_LIST)
    {
        return;
    }
    const bool changed = GetFlag(flag) != value;
    if (changed)
    {
        uint8_t bit = static_cast<uint8_t>(1u << (flag % 8));
        uint8_t& byte = record_[FLAGS_OFFSET + flag / 8];
        byte = value ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    }
    // Presence with all ancestors is also applied again when the render node disagrees with it.
    if (flag == FLAG_PRESENT_INHERITED && (changed || value != (node_ != 0)))
    {
        ApplyPresence(value);
    }
}

void Entity::ApplyPresence(bool present)
{
    CoreRender* core = g_world ? g_world->GetCore() : nullptr;
    if (core == nullptr)
    {
        return;
    }
    uint8_t packs[MAX_PRESENCE_PACKS];
    if (present && node_ == 0)
    {
        // Under the parent's node, or under the render core's root for the World's root; none without either.
        Entity* parent = GetParent();
        NodeHandle parent_node = parent ? parent->GetNode() : 0;
        if (parent == nullptr && this == g_world->GetRoot())
        {
            parent_node = core->GetSceneRoot();
        }
        node_ = parent_node != 0 ? addGroupNode(parent_node, "") : 0;
        if (node_ != 0)
        {
            setNodeActivation(node_, GetFlag(FLAG_SHOW_INHERITED));
            const int count = GetPacks(packs, MAX_PRESENCE_PACKS);
            for (int i = 0; i < count; ++i)
            {
                core->LoadPack(packs[i], false);
            }
        }
    }
    const bool valid = isNodeValid(node_);
    if (!present && node_ != 0)
    {
        if (valid)
        {
            removeNode(node_);
        }
        const int count = GetPacks(packs, MAX_PRESENCE_PACKS);
        for (int i = 0; i < count; ++i)
        {
            core->UnloadPack(packs[i], false);
        }
        node_ = 0;
    }
    if (!valid)
    {
        node_ = 0;
    }
}

namespace
{

const uint8_t PACK_MEMBERSHIP = 13;
const int PACK_ENTRY_SIZE = 2;

} // namespace

int Entity::ListOffset() const
{
    int at = NameOffset();
    return at + 1 + record_[at] + 1;
}

int Entity::FindPackEntry(uint32_t pack_id) const
{
    const int length = GetRecordLength();
    int at = ListOffset();
    // Attribute entries come with the entity attributes; until then the list holds memberships only, and the
    // walk ends at the first byte that is none.
    while (at + PACK_ENTRY_SIZE <= length && record_[at] == PACK_MEMBERSHIP)
    {
        if (record_[at + 1] == pack_id)
        {
            return at;
        }
        at += PACK_ENTRY_SIZE;
    }
    return -1;
}

bool Entity::HasPack(uint32_t pack_id) const
{
    return FindPackEntry(pack_id) >= 0;
}

void Entity::AddPack(uint32_t pack_id)
{
    if (pack_id > 0xFF || HasPack(pack_id))
    {
        return;
    }
    const int at = ListOffset();
    ResizeRecord(at, PACK_ENTRY_SIZE);
    record_[at] = PACK_MEMBERSHIP;
    record_[at + 1] = static_cast<uint8_t>(pack_id);
}

void Entity::RemovePack(const char* pack_name)
{
    CoreRender* core = g_world ? g_world->GetCore() : nullptr;
    if (core == nullptr)
    {
        return;
    }
    const uint32_t id = core->FindPack(pack_name);
    const int at = id == PACK_NONE ? -1 : FindPackEntry(id);
    if (at >= 0)
    {
        ResizeRecord(at, -PACK_ENTRY_SIZE);
    }
}

void Entity::RenumberPacks(uint32_t removed_id)
{
    const int length = GetRecordLength();
    for (int at = ListOffset(); at + PACK_ENTRY_SIZE <= length && record_[at] == PACK_MEMBERSHIP;
         at += PACK_ENTRY_SIZE)
    {
        if (record_[at + 1] > removed_id)
        {
            --record_[at + 1];
        }
    }
}

int Entity::GetPacks(uint8_t* ids, int maximum) const
{
    const int length = GetRecordLength();
    int count = 0;
    for (int at = ListOffset();
         count < maximum && at + PACK_ENTRY_SIZE <= length && record_[at] == PACK_MEMBERSHIP;
         at += PACK_ENTRY_SIZE)
    {
        ids[count++] = record_[at + 1];
    }
    return count;
}

void Entity::ResizeRecord(int offset, int delta)
{
    const int length = GetRecordLength();
    const int new_length = length + delta;
    if (offset < 0 || offset > length || new_length < offset || new_length > 0xFFFF)
    {
        return;
    }
    uint8_t* record = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(new_length), 1));
    std::memcpy(record, record_, static_cast<size_t>(offset));
    const int kept_from = delta < 0 ? offset - delta : offset;
    std::memcpy(record + offset + (delta > 0 ? delta : 0), record_ + kept_from,
                static_cast<size_t>(length - kept_from));
    std::free(record_);
    record_ = record;
    WriteU16(record_ + LENGTH_OFFSET, static_cast<uint16_t>(new_length));
    if (GetFlag(FLAG_HAS_CHILD_LIST))
    {
        const int child_at = COMPONENTS_OFFSET + 4 * record_[COMPONENT_COUNT_OFFSET];
        const int child_list = ReadU16(child_at);
        if (child_list >= offset)
        {
            WriteU16(record_ + child_at, static_cast<uint16_t>(child_list + delta));
        }
    }
}
