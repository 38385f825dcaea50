// The records of live entities that save games and node files carry, and the two-pass writing of those
// files. Only SaveHeader, SelectEntity, EntityFlags, EntityValue, ComponentArray and the end tag are written:
// such a file can only change entities that the loaded build already has.

#include "engine/world/build_writer.h"

#include "engine/world/entity.h"
#include "engine/world/entity_walk.h"
#include "engine/world/value_pool.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"
#include "platform/replace_file.h"

#include <cerrno>
#include <cstring>

namespace
{

// Components 0 to 5 have change marks 1 to 6 (flags 17 to 22); components 6 and up share mark 7.
int ChangeFlagOfSlot(uint32_t slot)
{
    // Slot 5 gives the sixth mark, while slots 6 and 9 both give the seventh, so a change in one
    // component from 6 up makes WriteChangedEntity write all of those.
    return FLAG_FLAGS_CHANGED + (slot < 6 ? static_cast<int>(slot) + 1 : 7);
}

// The type sits in bits 26 to 30 of the code, and the mask drops bit 31. The array bit, 16, is
// kept: WriteArray writes it and strips it for the elements.
uint8_t TypeByteOf(VariableCode code)
{
    return static_cast<uint8_t>((code >> 26) & 31);
}

// The stream value of the variable at code, read from the entity. type is the value's type (no array bit).
void ReadEntityValue(Entity* entity, VariableCode code, uint32_t type, BuildValue* out)
{
    World& world = entity->GetWorld();
    switch (type)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
        entity->GetValue(code, &out->integer);
        break;
    case VARIABLE_BOOLEAN:
    {
        // Read into a byte of its own and then widened, so that the whole integer is set.
        uint8_t value = 0;
        entity->GetValue(code, &value);
        out->integer = value;
        break;
    }
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        entity->GetValue(code, out->floats);
        break;
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
    {
        EngineString text;
        entity->GetValue(code, &text);
        out->text = text.CStr();
        break;
    }
    case VARIABLE_ENTITY_ID:
    {
        EntityIdValue id;
        entity->GetValue(code, &id);
        // A reference set by handle alone would otherwise come back as the root.
        const Entity* target = world.GetEntity(id.handle);
        // A stored path wins over the handle. With an empty path and no live target the text stays
        // empty.
        const EngineString path =
            id.path.IsEmpty() && target != nullptr ? world.BuildEntityPath(target) : id.path;
        out->text = path.CStr();
        break;
    }
    case VARIABLE_SCRIPT_CODE:
    {
        ScriptCodeValue script;
        entity->GetValue(code, &script);
        const uint8_t* bytes = world.GetValuePool().BlockData(script.code);
        const size_t size = world.GetValuePool().BlockSize(script.code);
        if (bytes != nullptr)
        {
            // The smaller of the two sizes is copied, so a script that claims 40 bytes in a block
            // of 32 gives 32. Without a block the bytes stay empty.
            out->bytes.assign(bytes, bytes + (script.size < size ? script.size : size));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

// Flags, value and array records name no entity themselves, so this record has to come before
// those of its entity. A null entity gives an empty path.
void BuildWriter::WriteSelect(Entity* entity)
{
    WriteU8(TAG_SELECT_ENTITY);
    WriteStr16(entity ? entity->GetWorld().BuildEntityPath(entity).CStr() : "");
}

void BuildWriter::WriteFlags(Entity* entity)
{
    uint8_t byte = 0;
    if (entity != nullptr)
    {
        // Only these three flags are carried; the change marks stay out of the record.
        byte = static_cast<uint8_t>((entity->GetFlag(FLAG_PRESENT) ? FLAG_BYTE_PRESENT : 0) |
                                    (entity->GetFlag(FLAG_SHOW) ? FLAG_BYTE_SHOW : 0) |
                                    (entity->GetFlag(FLAG_ACTIVE) ? FLAG_BYTE_ACTIVE : 0));
    }
    WriteU8(TAG_ENTITY_FLAGS);
    WriteU8(byte);
}

// The order is tag, name, type byte, value. Attributes pass their name in, because the name they
// were resolved by is the one to be written.
void BuildWriter::WriteValue(Entity* entity, VariableCode code, const char* name, uint8_t tag)
{
    const uint8_t type = TypeByteOf(code);
    const char* own_name = name != nullptr ? name : entity->GetVariableName(code);
    WriteU8(tag);
    WriteStr16(own_name != nullptr ? own_name : "");
    WriteU8(type);
    // For a type without a stream value the record ends after its type byte.
    if (!HasStreamValue(type))
    {
        return;
    }
    BuildValue value;
    ReadEntityValue(entity, code, type, &value);
    WriteValue(type, value);
}

void BuildWriter::WriteArray(Entity* entity, VariableCode code)
{
    const uint8_t type = TypeByteOf(code);
    const uint8_t element_type = type & 0x0F;
    const char* name = entity->GetVariableName(code);
    const uint32_t elements = entity->GetElementCount(code);
    // Clamped before the cast, which alone would turn 70000 elements into 4464. The loop below
    // uses this same count, so the record holds as many elements as it announces.
    const uint16_t count = static_cast<uint16_t>(elements > 0xFFFF ? 0xFFFF : elements);
    WriteU8(TAG_COMPONENT_ARRAY);
    WriteStr16(name != nullptr ? name : "");
    WriteU16(count);
    WriteU8(type);
    for (uint16_t i = 0; i < count; ++i)
    {
        // A fresh value for each element, so that nothing of the one before is left in it.
        BuildValue value;
        ReadEntityValue(entity, entity->GetElementCode(code, i), element_type, &value);
        WriteElement(element_type, value);
    }
}

// Writes the component in that slot. The upper half of its handle selects the kind, whose variable
// list is then walked; an unknown kind writes nothing.
void BuildWriter::WriteComponentVariables(Entity* entity, uint32_t slot)
{
    const ComponentHandle handle = entity->GetComponentHandle(slot);
    const ComponentType* kind = entity->GetWorld().GetComponentType(handle >> 16);
    if (kind == nullptr)
    {
        return;
    }
    for (uint32_t v = 0; v < kind->GetVariableCount(); ++v)
    {
        const VariableDescriptor* variable = kind->GetVariable(v);
        // Script code, hidden variables and names that begin with "@", such as "@render_node", are
        // kept out of the file.
        if (variable == nullptr || variable->Type() == VARIABLE_SCRIPT_CODE || variable->hidden != 0 ||
            variable->name.CStr()[0] == '@')
        {
            continue;
        }
        // By name, as the reader finds it again: of two components with one variable name, the first wins.
        const VariableCode code = entity->FindVariableCode(variable->name.CStr(), 0);
        if (code == 0)
        {
            continue;
        }
        if (IsArrayType(variable->Type()))
        {
            WriteArray(entity, code);
        }
        else
        {
            WriteValue(entity, code, nullptr, TAG_ENTITY_VALUE);
        }
    }
}

// With all false only the changed attributes are collected, as WriteChangedEntity needs;
// WriteNodeTree passes true.
void BuildWriter::WriteAttributes(Entity* entity, bool all)
{
    std::vector<EngineString> names;
    entity->CollectAttributeNames(names, all, EngineString(), 0, 0);
    for (const EngineString& name : names)
    {
        int status = 0;
        const VariableCode code = entity->ResolveVariablePath(name.CStr(), 0, 0, nullptr, &status);
        // A name that resolves to no variable is left out and the others still follow.
        if (code != 0)
        {
            WriteValue(entity, code, name.CStr(), TAG_ENTITY_VALUE);
        }
    }
}

void BuildWriter::WriteChangedEntity(Entity* entity)
{
    std::vector<EngineString> changed_attributes;
    entity->CollectAttributeNames(changed_attributes, false, EngineString(), 0, 0);
    // Byte 2 of the entity's record holds flags 16 to 23, which are the flags mark and the seven
    // component marks, so one test covers them all. The size check keeps the index inside the
    // record. Changed attributes have no mark there and are asked for separately.
    if (entity->RecordSize() < 3 || (entity->RecordData()[2] == 0 && changed_attributes.empty()))
    {
        return;
    }
    WriteSelect(entity);
    if (entity->GetFlag(FLAG_FLAGS_CHANGED))
    {
        WriteFlags(entity);
    }
    for (uint32_t slot = 0; slot < entity->GetComponentCount(); ++slot)
    {
        if (entity->GetFlag(ChangeFlagOfSlot(slot)))
        {
            WriteComponentVariables(entity, slot);
        }
    }
    WriteAttributes(entity, false);
}

// Unlike WriteChangedEntity this ignores the change marks and writes each entity in full. The end
// tag is left to the caller, WriteNodeFile.
void BuildWriter::WriteNodeTree(Entity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    WalkEntityTree(entity->GetWorld(), entity,
                   [this](Entity* written)
                   {
                       WriteSelect(written);
                       WriteFlags(written);
                       for (uint32_t slot = 0; slot < written->GetComponentCount(); ++slot)
                       {
                           WriteComponentVariables(written, slot);
                       }
                       WriteAttributes(written, true);
                       return true;
                   });
}

// WriteGame runs this once to count and once to store, so both runs must produce the same bytes:
// nothing in here may change the World.
void BuildWriter::WriteGameRecords(const EngineString& title)
{
    BuildRecord header;
    header.tag = TAG_SAVE_HEADER;
    header.name = title.CStr();
    header.width = static_cast<uint16_t>(world_->GetThumbnailWidth());
    header.height = static_cast<uint16_t>(world_->GetThumbnailHeight());
    header.data = world_->GetThumbnail();
    WriteRecord(header, 0);
    // A handle carries the slot in its upper 16 bits. Slot 0 is passed over, and so are slots
    // without an entity.
    for (uint32_t slot = 1; slot < world_->GetEntitySlotCount(); ++slot)
    {
        Entity* entity = world_->GetEntity(slot << 16);
        if (entity != nullptr)
        {
            WriteChangedEntity(entity);
        }
    }
    WriteU8(TAG_END);
}

bool BuildWriter::WriteGame(const EngineString& path, const EngineString& title, bool count_only,
                            uint32_t size)
{
    if (world_ == nullptr)
    {
        return false;
    }
    // A size of 0 means that none is known, so it leads to the counting pass as well.
    if (count_only || size == 0)
    {
        StartCounting();
        WriteGameRecords(title);
        // The smallest multiple of 32 above the counted bytes: the padding after the end tag.
        const uint32_t padded = (position_ + 32) & ~31u;
        // The order matters: a cut text or a stopped step ends the save before the file is
        // touched. The inner call gets the size and count_only false, so it goes straight to the
        // storing pass.
        return NothingCut() && Step(WriteStep::kCounted) && WriteGame(path, title, false, padded);
    }
    StartMemory(size);
    WriteGameRecords(title);
    const bool built = Step(WriteStep::kBuilt) && CommitMemory(path);
    // Done after a failure too: the block is released and later writes no longer go to memory.
    memory_.clear();
    memory_mode_ = false;
    return built;
}

bool BuildWriter::WriteNodeFile(const EngineString& path, Entity* entity, bool count_only, uint32_t size)
{
    if (entity == nullptr)
    {
        return false;
    }
    if (count_only || size == 0)
    {
        StartCounting();
        WriteNodeTree(entity);
        WriteU8(TAG_END);
        // The count is exact and at least 1 because of the end tag, so the inner call does not
        // count again.
        return NothingCut() && Step(WriteStep::kCounted) && WriteNodeFile(path, entity, false, position_);
    }
    StartMemory(size);
    WriteNodeTree(entity);
    WriteU8(TAG_END);
    // A block sized by the caller keeps only what fits; the file holds the bytes written.
    memory_.resize(position_);
    const bool built = Step(WriteStep::kBuilt) && CommitMemory(path);
    memory_.clear();
    memory_mode_ = false;
    return built;
}

bool BuildWriter::CommitMemory(const EngineString& path)
{
    // Cleared first, so that an error left by some earlier call is not reported as the cause.
    errno = 0;
    const platform::ReplaceFileResult result =
        platform::ReplaceFile(path.CStr(), memory_.data(), memory_.size(),
                              [this]() { return Step(WriteStep::kTempWritten); });
    // The cause is read at once, before any other call can change it.
    const int cause = errno;
    failure_.clear();
    if (result == platform::ReplaceFileResult::kDone)
    {
        // The new file is already in place here. A hook that returns false makes the result false
        // but leaves the failure text empty.
        return Step(WriteStep::kReplaced);
    }
    const char* what = result == platform::ReplaceFileResult::kCannotCreate ? "the file cannot be created"
                                                                            : "writing the file failed";
    // With a cause the text reads like "writing the file failed (No space left on device)";
    // without one the brackets are left out.
    failure_ = cause != 0 ? std::string(what) + " (" + std::strerror(cause) + ")" : what;
    return false;
}
