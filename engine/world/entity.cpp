#include "engine/world/entity.h"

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
const int FLAG_HAS_CHILD_LIST = 7;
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
    uint8_t bit = static_cast<uint8_t>(1u << (flag % 8));
    uint8_t& byte = record_[FLAGS_OFFSET + flag / 8];
    byte = value ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}
