// A binary build's run of component, pack and attribute records taken into a new entity's record at once.

#include "engine/world/entity.h"

#include "engine/world/entity_layout.h"
#include "engine/world/packed_value.h"
#include "engine/world/world.h"

#include <cstring>

using namespace entity_layout;

namespace
{

// A pack entry is its type byte and the pack id, with no name and no NUL, so the attribute size
// formula does not apply to it.
const uint32_t PACK_ENTRY_SIZE = 2;

} // namespace

// Type byte, value, name and closing NUL: a 4-byte value under a 5-letter name takes 1 + 4 + 5 + 1
// = 11 bytes. LayOutBuiltList advances by the same sum, so the two must change together.
uint32_t Entity::BuiltAttributeSize(uint32_t type, uint32_t name_length)
{
    return 1 + VariableSizeTable[type & VARIABLE_TYPE_MASK] + name_length + 1;
}

bool Entity::TakesBuiltRun(uint32_t components, uint32_t list_bytes) const
{
    // As AddChild leaves a child: the header, no handle, no child list and the name, the list still empty
    // where the record ends.
    const size_t size = record_.Size();
    // The size test stands first, so that the count byte is not read from a record shorter than
    // its header. The remaining tests make sure that the name is the one thing TakeBuiltHandles
    // has to move.
    if (size < HEADER_SIZE || record_.Data()[COMPONENT_COUNT] != 0 || GetFlag(FLAG_HAS_CHILD_LIST) ||
        holds_containers_ || top_list_end_ != size || GetRecordLength() != size ||
        static_cast<size_t>(ListStart()) != size)
    {
        return false;
    }
    // The count has to fit its one byte and the total the 16-bit length. A record of 18 bytes that
    // takes 3 components and 100 list bytes comes to 18 + 12 + 100 = 130.
    return components <= MAX_COMPONENTS && size + 4u * components + list_bytes <= MAX_RECORD_LENGTH;
}

namespace
{

void WriteBuiltValue(ValuePool& pool, uint8_t* entry, const Entity::BuiltAttribute& attribute)
{
    const uint32_t type = attribute.type & VARIABLE_TYPE_MASK;
    // Types that own strings take text_id as it stands; attribute.value is not read for them.
    if (OwnsStrings(type))
    {
        // The text id after the handle of an entity_id, which stays 0 until the fix-up.
        StoreU32(entry + 1 + (type == VARIABLE_ENTITY_ID ? 4 : 0), attribute.text_id);
    }
    else if (attribute.value != nullptr && IsPlainPackedType(type))
    {
        WritePlainPackedValue(entry + 1, type, attribute.value);
    }
    else if (attribute.value != nullptr)
    {
        // The -1 asks for the whole value, not one vector element. With a null value no branch
        // runs and the entry keeps the bytes it was laid out with.
        WritePackedValue(pool, entry + 1, type, -1, attribute.value);
    }
}

} // namespace

// Measures and writes with the same steps, so the size and the layout cannot drift apart. A null
// list only counts bytes, a null pool writes types and names but no values, and offsets, if given,
// receives where each attribute's entry starts, counted from the start of the list.
uint32_t Entity::LayOutBuiltList(uint8_t* list, ValuePool* pool, const uint8_t* packs, uint32_t pack_count,
                                 const BuiltAttribute* attributes, uint32_t attribute_count, uint32_t* offsets)
{
    // Each pack goes in front of the list, once: the newest id first.
    uint8_t kept_packs[256];
    uint32_t kept_count = 0;
    for (uint32_t i = 0; i < pack_count; ++i)
    {
        // Ids are single bytes, so at most 256 different ones pass and kept_packs cannot overflow,
        // however large pack_count is. A repeated id keeps its first place: 3, 5, 3 leaves 3, 5.
        if (std::memchr(kept_packs, packs[i], kept_count) == nullptr)
        {
            kept_packs[kept_count++] = packs[i];
        }
    }
    uint32_t at = 0;
    // Written back to front, 3, 5 becomes 5, 3: the order that AddPack leaves by inserting at the
    // start of the list.
    for (uint32_t i = kept_count; i > 0; --i, at += PACK_ENTRY_SIZE)
    {
        if (list != nullptr)
        {
            list[at] = VARIABLE_PACK;
            list[at + 1] = kept_packs[i - 1];
        }
    }
    for (uint32_t i = 0; i < attribute_count; ++i)
    {
        const BuiltAttribute& attribute = attributes[i];
        const uint32_t type = attribute.type & VARIABLE_TYPE_MASK;
        const uint32_t value_size = VariableSizeTable[type];
        if (list != nullptr)
        {
            list[at] = static_cast<uint8_t>(type);
            if (attribute.name_length > 0)
            {
                // The NUL behind the name is not written here, so the list handed in must already
                // be zero.
                std::memcpy(list + at + 1 + value_size, attribute.name, attribute.name_length);
            }
            if (pool != nullptr)
            {
                WriteBuiltValue(*pool, list + at, attribute);
            }
        }
        if (offsets != nullptr)
        {
            offsets[i] = at;
        }
        at += value_size + attribute.name_length + 2;
    }
    return at;
}

// Makes room for the handles and the list, and returns where the list starts. The caller must have
// had a yes from TakesBuiltRun: the casts to 8 and 16 bits below rely on its limits.
uint8_t* Entity::TakeBuiltHandles(const ComponentHandle* handles, uint32_t handle_count, uint32_t list_bytes,
                                  bool list_written)
{
    const size_t old_size = record_.Size();
    const size_t handle_bytes = 4u * handle_count;
    const size_t new_size = old_size + handle_bytes + list_bytes;
    world_.NoteNameChange();
    // The name moves behind the handles; the grown bytes are zero, as the inserts leave them, unless the
    // caller writes the whole list.
    if (list_written)
    {
        record_.ResizeForOverwrite(new_size);
    }
    else
    {
        record_.Resize(new_size);
    }
    uint8_t* data = record_.Data();
    // Moves the name's length byte, the name and its NUL; two handles shift them by 8 bytes. Old
    // and new place can overlap, which memcpy would not allow.
    std::memmove(data + COMPONENTS + handle_bytes, data + COMPONENTS, old_size - COMPONENTS);
    if (handle_count > 0)
    {
        std::memcpy(data + COMPONENTS, handles, handle_bytes);
    }
    data[COMPONENT_COUNT] = static_cast<uint8_t>(handle_count);
    top_list_end_ = static_cast<uint16_t>(new_size);
    View().SetU16(LENGTH, static_cast<uint16_t>(new_size));
    return data + old_size + handle_bytes;
}

namespace
{

// The code of the last of the attributes, whose entry lies at last_at in the list at list of record.
VariableCode LastBuiltCode(const uint8_t* record, const uint8_t* list, const Entity::BuiltAttribute* attributes,
                           uint32_t attribute_count, uint32_t last_at)
{
    if (attribute_count == 0)
    {
        return 0;
    }
    const uint32_t type = attributes[attribute_count - 1].type & VARIABLE_TYPE_MASK;
    // The type sits from bit 26 upwards and the offset counts from the start of the record, not of
    // the list: type 2, a list at 30 and last_at 9 give (2 << 26) + 39.
    return (type << 26) + static_cast<uint32_t>(list - record) + last_at;
}

} // namespace

// Lays the run out twice: once without a target for its size, then into the grown record. Returns
// the code of the last attribute, or 0 if there is none.
VariableCode Entity::TakeBuiltRun(const ComponentHandle* handles, uint32_t handle_count, const uint8_t* packs,
                                  uint32_t pack_count, const BuiltAttribute* attributes,
                                  uint32_t attribute_count)
{
    const uint32_t list_bytes = LayOutBuiltList(nullptr, nullptr, packs, pack_count, attributes, attribute_count,
                                                nullptr);
    if (handle_count == 0 && list_bytes == 0)
    {
        return 0;
    }
    uint8_t* list = TakeBuiltHandles(handles, handle_count, list_bytes, false);
    LayOutBuiltList(list, &world_.GetValuePool(), packs, pack_count, attributes, attribute_count, nullptr);
    // The last attribute ends the list, so its start is the list's size less its own: 40 bytes
    // ending in an 11-byte entry give 29.
    const uint32_t last_at =
        attribute_count > 0
            ? list_bytes - (VariableSizeTable[attributes[attribute_count - 1].type & VARIABLE_TYPE_MASK] +
                            attributes[attribute_count - 1].name_length + 2)
            : 0;
    return LastBuiltCode(record_.Data(), list, attributes, attribute_count, last_at);
}

// Takes a list laid out beforehand with one copy and then fills in just the values. offsets[i]
// must be the start of the entry of attributes[i] within this image.
VariableCode Entity::TakeBuiltImage(const ComponentHandle* handles, uint32_t handle_count, const uint8_t* image,
                                    uint32_t image_size, const BuiltAttribute* attributes,
                                    const uint32_t* offsets, uint32_t attribute_count)
{
    if (handle_count == 0 && image_size == 0)
    {
        return 0;
    }
    // The image covers the whole list, values zero.
    uint8_t* list = TakeBuiltHandles(handles, handle_count, image_size, true);
    if (image_size > 0)
    {
        std::memcpy(list, image, image_size);
    }
    ValuePool& pool = world_.GetValuePool();
    for (uint32_t i = 0; i < attribute_count; ++i)
    {
        WriteBuiltValue(pool, list + offsets[i], attributes[i]);
    }
    return LastBuiltCode(record_.Data(), list, attributes, attribute_count,
                         attribute_count > 0 ? offsets[attribute_count - 1] : 0);
}
