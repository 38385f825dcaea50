// A binary build's run of component, pack and attribute records taken into a new entity's record at once.

#include "engine/world/entity.h"

#include "engine/world/entity_layout.h"
#include "engine/world/packed_value.h"
#include "engine/world/world.h"

#include <cstring>

using namespace entity_layout;

namespace
{

const uint32_t PACK_ENTRY_SIZE = 2;

} // namespace

uint32_t Entity::BuiltAttributeSize(uint32_t type, uint32_t name_length)
{
    return 1 + VariableSizeTable[type & VARIABLE_TYPE_MASK] + name_length + 1;
}

bool Entity::TakesBuiltRun(uint32_t components, uint32_t list_bytes) const
{
    // As AddChild leaves a child: the header, no handle, no child list and the name, the list still empty
    // where the record ends.
    const size_t size = record_.Size();
    if (size < HEADER_SIZE || record_.Data()[COMPONENT_COUNT] != 0 || GetFlag(FLAG_HAS_CHILD_LIST) ||
        holds_containers_ || top_list_end_ != size || GetRecordLength() != size ||
        static_cast<size_t>(ListStart()) != size)
    {
        return false;
    }
    return components <= MAX_COMPONENTS && size + 4u * components + list_bytes <= MAX_RECORD_LENGTH;
}

VariableCode Entity::TakeBuiltRun(const ComponentHandle* handles, uint32_t handle_count, const uint8_t* packs,
                                  uint32_t pack_count, const BuiltAttribute* attributes,
                                  uint32_t attribute_count)
{
    // Each pack goes in front of the list, once: the newest id first.
    uint8_t kept_packs[256];
    uint32_t kept_count = 0;
    for (uint32_t i = 0; i < pack_count; ++i)
    {
        if (std::memchr(kept_packs, packs[i], kept_count) == nullptr)
        {
            kept_packs[kept_count++] = packs[i];
        }
    }
    uint32_t list_bytes = PACK_ENTRY_SIZE * kept_count;
    for (uint32_t i = 0; i < attribute_count; ++i)
    {
        list_bytes += BuiltAttributeSize(attributes[i].type, attributes[i].name_length);
    }
    if (handle_count == 0 && list_bytes == 0)
    {
        return 0;
    }
    const size_t old_size = record_.Size();
    const size_t handle_bytes = 4u * handle_count;
    const size_t new_size = old_size + handle_bytes + list_bytes;
    world_.NoteNameChange();
    // The name moves behind the handles; the grown bytes are zero, as the inserts leave them.
    record_.Resize(new_size);
    uint8_t* data = record_.Data();
    std::memmove(data + COMPONENTS + handle_bytes, data + COMPONENTS, old_size - COMPONENTS);
    if (handle_count > 0)
    {
        std::memcpy(data + COMPONENTS, handles, handle_bytes);
    }
    data[COMPONENT_COUNT] = static_cast<uint8_t>(handle_count);
    size_t at = old_size + handle_bytes;
    for (uint32_t i = kept_count; i > 0; --i, at += PACK_ENTRY_SIZE)
    {
        data[at] = VARIABLE_PACK;
        data[at + 1] = kept_packs[i - 1];
    }
    VariableCode code = 0;
    ValuePool& pool = world_.GetValuePool();
    for (uint32_t i = 0; i < attribute_count; ++i)
    {
        const BuiltAttribute& attribute = attributes[i];
        const uint32_t type = attribute.type & VARIABLE_TYPE_MASK;
        const uint32_t value_size = VariableSizeTable[type];
        data[at] = static_cast<uint8_t>(type);
        if (attribute.name_length > 0)
        {
            std::memcpy(data + at + 1 + value_size, attribute.name, attribute.name_length);
        }
        if (OwnsStrings(type))
        {
            // The text id after the handle of an entity_id, which stays 0 until the fix-up.
            StoreU32(data + at + 1 + (type == VARIABLE_ENTITY_ID ? 4 : 0), attribute.text_id);
        }
        else if (attribute.value != nullptr)
        {
            WritePackedValue(pool, data + at + 1, type, -1, attribute.value);
        }
        code = (type << 26) + static_cast<uint32_t>(at);
        at += value_size + attribute.name_length + 2;
    }
    top_list_end_ = static_cast<uint16_t>(new_size);
    View().SetU16(LENGTH, static_cast<uint16_t>(new_size));
    return code;
}
