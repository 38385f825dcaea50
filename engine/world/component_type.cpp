/*
 * Keeps the instances of one component kind as packed records of equal stride in a single block,
 * laid out by the kind's variable descriptors. Adding a variable widens the stride and repacks
 * existing instances; creating an instance appends an image of the defaults. Strings, entity paths
 * and array elements live in the World's value pool, and records hold only their ids, so whatever
 * copies or drops a record must copy or free those ids too. Removing an instance moves the later
 * ones down and has their owners renumber their handles. A changed bit per instance marks values
 * to be applied, and a second copy of each value lets a stop restore the starting state.
 */
#include "engine/world/component_type.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/entity.h"
#include "engine/world/name_index.h"
#include "engine/world/name_key.h"
#include "engine/world/packed_value.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

#include <algorithm>
#include <cstring>

namespace
{

const uint32_t OWNER_SIZE = 4;
// A variable's offset is stored in 16 bits, so an instance must not outgrow that range.
const uint32_t MAX_STRIDE = 0xFFFF;

// The array header of a component array variable.
const uint32_t HEADER_COUNT = 0;
// Each block id lies 4 bytes after its count, for the current pair as for the initial one.
// CopyArray relies on that distance.
const uint32_t HEADER_BLOCK = 4;
const uint32_t HEADER_INITIAL_COUNT = 8;
const uint32_t HEADER_INITIAL_BLOCK = 12;

// memcpy that takes empty ranges, whose pointers may be null.
void CopyBytes(void* to, const void* from, size_t size)
{
    if (size > 0)
    {
        std::memcpy(to, from, size);
    }
}

// Keeps the low 16 bits, so a full handle and a bare instance index both work: 0x00030005 and 5
// each give 5. The kind index in the upper half is not compared with this kind.
uint32_t InstanceIndex(ComponentHandle handle)
{
    return handle & 0xFFFF;
}

// The bytes of a value that is stored as it is given (integers, words, floats and vectors); 0 for the
// others, which a boolean's normalising, a pool id or an array element stand between.
uint32_t PlainValueSize(uint32_t type)
{
    static const uint8_t SIZES[VARIABLE_TYPE_MASK + 1] = {0, 4, 0, 4, 8, 12, 16, 0, 0, 0, 0, 4};
    return SIZES[type & VARIABLE_TYPE_MASK];
}

IndexedName NameOfVariable(const VariableDescriptor& variable)
{
    return IndexedName{variable.name_key, variable.name_length, variable.name.CStr()};
}

} // namespace

ComponentType::ComponentType(World& world)
    : world_(world), update_order_(0), stride_(OWNER_SIZE), instance_count_(0), kind_index_(0),
      event_flags_(EVENT_FLAGS_NEW_KIND), kind_code_(0)
{
}

ComponentType::ComponentType(World& world, const char* name, uint32_t kind_code) : ComponentType(world)
{
    SetName(name);
    kind_code_ = kind_code;
}

// Key and length are computed from the stored copy and must change together with it, because name
// lookups compare them before or instead of the text. The World is told as well, since it tracks
// changes of kind names.
void ComponentType::SetName(const char* name)
{
    name_.Assign(name);
    size_t length = 0;
    name_key_ = NameKey(name_.CStr(), &length);
    name_length_ = static_cast<uint32_t>(length);
    world_.MarkKindNamesChanged();
}

ComponentType::~ComponentType()
{
    // Instances go first: freeing their values walks variables_ for types and offsets, and needs
    // the World's pool still alive.
    ClearInstances();
    ValuePool& pool = world_.GetValuePool();
    for (VariableDescriptor& variable : variables_)
    {
        // The defaults own their strings and the kind's shared script code.
        if (!IsArrayType(variable.Type()))
        {
            FreePackedValue(pool, variable.default_value.data(), variable.Type());
        }
    }
}

void ComponentType::OnMessage(int message, ComponentHandle handle, WorldEvent* event)
{
    (void)message;
    (void)handle;
    (void)event;
}

void ComponentType::SetUpdateOrder(int32_t order)
{
    update_order_ = order;
    world_.MarkKindsUnsorted();
}

bool ComponentType::TestEventFlag(int bit) const
{
    return bit >= 0 && bit < 8 && ((event_flags_ >> bit) & 1) != 0;
}

void ComponentType::SetEventFlag(int bit, bool value)
{
    if (bit < 0 || bit >= 8)
    {
        return;
    }
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    event_flags_ = value ? static_cast<uint8_t>(event_flags_ | mask) : static_cast<uint8_t>(event_flags_ & ~mask);
}

// Every refusal comes before the first change of state, so a false return leaves variables, stride
// and instances as they were.
bool ComponentType::AddVariable(const char* name, uint32_t type_word, const void* default_value, bool hidden)
{
    const uint32_t type = TypeOf(type_word);
    if (!IsValidVariableType(type))
    {
        EngineLog(0, "Component %s: variable %s has no value type (%u)", name_.CStr(), name ? name : "", type);
        return false;
    }
    if (variables_.size() >= MAX_KIND_VARIABLES)
    {
        EngineLog(0, "Component %s: variable %s is one more than the %u a kind can address", name_.CStr(),
                  name ? name : "", MAX_KIND_VARIABLES);
        return false;
    }
    const uint32_t size = InstanceAreaSize(type);
    // The sum is tested before anything is stored. With a stride of 65530, an array's 16-byte
    // header would give 65546, which is past 65535 and is refused.
    if (stride_ + size > MAX_STRIDE)
    {
        EngineLog(0, "Component %s: variable %s makes an instance larger than %u bytes", name_.CStr(),
                  name ? name : "", MAX_STRIDE);
        return false;
    }
    VariableDescriptor variable;
    variable.name.Assign(name);
    size_t name_length = 0;
    variable.name_key = NameKey(variable.name.CStr(), &name_length);
    variable.name_length = static_cast<uint32_t>(name_length);
    variable.type_word = type_word;
    // The bytes start as zero, which stands for zero or empty when the caller passes no default.
    variable.default_value.assign(IsArrayType(type) ? 16 : VariableSizeTable[type], 0);
    // The new area begins where the instance ended so far. The first variable of a kind gets
    // offset 4, just after the owner word; if it is an array, the stride becomes 20 and the next
    // variable starts there.
    variable.offset = static_cast<uint16_t>(stride_);
    variable.hidden = hidden ? 1 : 0;
    if (default_value != nullptr && type >= 1 && type <= 12)
    {
        WritePackedValue(world_.GetValuePool(), variable.default_value.data(), type, -1, default_value);
    }
    // Existing instances are still packed by this stride until the block is rebuilt below.
    const uint32_t old_stride = stride_;
    variables_.push_back(std::move(variable));
    // Runs after push_back because the index reads names out of variables_ by position.
    IndexVariable(static_cast<uint32_t>(variables_.size() - 1));
    new_instance_stale_ = true;
    stride_ += size;
    // Script code takes no room in an instance, so with size 0 the stride stays and nothing has to
    // be moved.
    if (instance_count_ > 0 && size > 0)
    {
        InstanceBlock data;
        data.Resize(static_cast<size_t>(instance_count_) * stride_);
        for (uint32_t i = 0; i < instance_count_; ++i)
        {
            // Variables are only ever appended, so old offsets stay valid and each record is
            // copied whole to its new start. Going from stride 12 to 20, instance 2 moves from
            // byte 24 to byte 40.
            CopyBytes(data.Data() + static_cast<size_t>(i) * stride_,
                      data_.Data() + static_cast<size_t>(i) * old_stride, old_stride);
        }
        // The swap has to come before InstanceAt is used below, as that already multiplies by the
        // new stride.
        data_.Swap(data);
        // Every instance takes the default (strings copied into ids of their own) and applies it anew.
        const VariableDescriptor& added = variables_.back();
        for (uint32_t i = 0; i < instance_count_; ++i)
        {
            if (!IsArrayType(type))
            {
                CopyPackedValue(world_.GetValuePool(), added.default_value.data(), InstanceAt(i) + added.offset, type);
            }
            SetChanged(i, true);
        }
    }
    return true;
}

uint32_t ComponentType::FindVariable(const char* name) const
{
    // A build names a component's variables in the kind's order: the one after the last found (after the
    // last, the first) is tried first, when it is the first of its name (the one a scan finds).
    if (name != nullptr && !variables_.empty())
    {
        const uint32_t predicted = next_variable_ < variables_.size() ? next_variable_ : 0;
        const VariableDescriptor& next = variables_[predicted];
        // Without the first_of_name test, a duplicate name could give two answers: with equal
        // names at 1 and 3, a prediction of 3 would return 3 while the index returns 1.
        if (next.first_of_name && std::strcmp(next.name.CStr(), name) == 0)
        {
            next_variable_ = predicted + 1;
            return predicted;
        }
    }
    const uint32_t entry = FindIndexedName(variable_index_, VARIABLE_INDEX_SLOTS - 1, name,
                                           [this](uint32_t i) { return NameOfVariable(variables_[i]); });
    if (entry == 0)
    {
        return VARIABLE_INDEX_NONE;
    }
    // An entry is the variable index plus one, which is also the next variable to predict. Finding
    // variable 4 gives entry 5, so 5 is tried next; if the kind has only five variables, the
    // prediction wraps to 0.
    next_variable_ = entry;
    return entry - 1;
}

void ComponentType::IndexVariable(uint32_t index)
{
    // A later variable of an earlier name is never found by name.
    if (EnterIndexedName(variable_index_, VARIABLE_INDEX_SLOTS - 1, index,
                         [this](uint32_t i) { return NameOfVariable(variables_[i]); }))
    {
        variables_[index].first_of_name = 1;
    }
}

void ComponentType::GetVariableDefault(uint32_t index, void* value) const
{
    if (index >= variables_.size() || value == nullptr)
    {
        return;
    }
    const VariableDescriptor& variable = variables_[index];
    ReadPackedValue(world_.GetValuePool(), variable.default_value.data(), variable.Type(), -1, value);
}

// Instances that already exist keep their values and only later ones start from the new default.
// Script code is the exception: its one value lives in the descriptor, so every instance reads the
// new one.
void ComponentType::SetVariableDefault(uint32_t index, const void* value)
{
    if (index >= variables_.size() || value == nullptr)
    {
        return;
    }
    VariableDescriptor& variable = variables_[index];
    WritePackedValue(world_.GetValuePool(), variable.default_value.data(), variable.Type(), -1, value);
    new_instance_stale_ = true;
}

void ComponentType::ResizeChangedBitmap()
{
    // There is always a bit for the index equal to the count: 7 instances need 1 byte, 8 already
    // get 2. CreateInstance can therefore set the new instance's bit without a further check.
    changed_.resize((instance_count_ >> 3) + 1, 0);
}

// Returns the bare instance index, not a handle with the kind index in it, or COMPONENT_NONE when
// the kind is full. The new instance starts with its changed bit set.
uint32_t ComponentType::CreateInstance(Entity* owner)
{
    // The highest index given out is 0xFFFE, so it fits the 16 bits a handle has for it, and the
    // low half of COMPONENT_NONE never names an instance.
    if (instance_count_ >= 0xFFFF)
    {
        return RefuseInstance();
    }
    const uint32_t index = instance_count_;
    // The image is rebuilt only here, so a run of added variables or changed defaults costs one
    // rebuild.
    if (new_instance_stale_)
    {
        BuildNewInstance();
    }
    // The block grows geometrically: a build adds thousands of instances of one kind, and a copy of the
    // whole block per instance made loading quadratic. Pointers into it were never valid across a creation.
    // The new instance is the image of the defaults, appended in one copy.
    uint8_t* instance = data_.Append(new_instance_.data(), stride_);
    ++instance_count_;
    if ((instance_count_ >> 3) >= changed_.size())
    {
        ResizeChangedBitmap();
    }
    // An instance without an owner gets the word 0, the same mark DestroyInstance leaves, so
    // DropDestroyedInstances removes it as well.
    StoreU32(instance, owner != nullptr ? owner->GetHandle() : 0);
    if (!text_variables_.empty())
    {
        CopyTextDefaults(instance);
    }
    // The bitmap holds the new index (resized above).
    changed_[index >> 3] = static_cast<uint8_t>(changed_[index >> 3] | (1u << (index & 7)));
    return index;
}

// The rare parts of CreateInstance apart, so that the common one stays short.
uint32_t ComponentType::RefuseInstance() const
{
    EngineLog(0, "Component %s: no more than 65535 instances", name_.CStr());
    return COMPONENT_NONE;
}

void ComponentType::CopyTextDefaults(uint8_t* instance)
{
    ValuePool& pool = world_.GetValuePool();
    for (uint32_t v : text_variables_)
    {
        const VariableDescriptor& variable = variables_[v];
        CopyPackedValue(pool, variable.default_value.data(), instance + variable.offset, variable.Type());
    }
}

void ComponentType::BuildNewInstance()
{
    new_instance_.assign(stride_, 0);
    text_variables_.clear();
    for (uint32_t v = 0; v < variables_.size(); ++v)
    {
        const VariableDescriptor& variable = variables_[v];
        const uint32_t type = variable.Type();
        // Script code has no area in the instance; copying it here would overwrite the following
        // variable. An array's zero header already means no elements.
        if (type == VARIABLE_SCRIPT_CODE || IsArrayType(type))
        {
            continue;
        }
        // These values contain pool ids. Putting them in the image would make every instance share
        // the default's ids, and freeing one instance would take the text from the others, so each
        // creation copies them by content.
        if (type == VARIABLE_STRING || type == VARIABLE_RESOURCE_ID || type == VARIABLE_ENTITY_ID)
        {
            text_variables_.push_back(v);
            continue;
        }
        // The value only: the initial copy stays zero until StoreInitialValues.
        std::memcpy(new_instance_.data() + variable.offset, variable.default_value.data(),
                    PackedValueSize(type));
    }
    new_instance_stale_ = false;
}

void ComponentType::FreeInstanceValues(uint32_t index)
{
    ValuePool& pool = world_.GetValuePool();
    uint8_t* instance = InstanceAt(index);
    for (const VariableDescriptor& variable : variables_)
    {
        const uint32_t type = variable.Type();
        uint8_t* area = instance + variable.offset;
        if (IsArrayType(type))
        {
            const uint32_t element = ElementTypeOf(type);
            const uint32_t size = PackedValueSize(element);
            // The current and the initial elements are separate blocks that each own their
            // strings, so both are released.
            for (uint32_t block_field : {HEADER_BLOCK, HEADER_INITIAL_BLOCK})
            {
                const uint32_t block = LoadU32(area + block_field);
                uint8_t* elements = pool.BlockData(block);
                // The number of elements comes from the size of the block, not from the header's
                // count. The divisor falls back to 1 so that a size of 0 cannot divide by zero.
                const size_t count = pool.BlockSize(block) / (size ? size : 1);
                for (size_t e = 0; elements && OwnsStrings(element) && e < count; ++e)
                {
                    FreePackedValue(pool, elements + e * size, element);
                }
                pool.FreeBlock(block);
                // While the tree is being destroyed the instance stays in place and is walked
                // again later by ClearInstances or DropDestroyedInstances. The zeroed header keeps
                // that second walk from freeing the same blocks again.
                StoreU32(area + block_field, 0);
            }
            StoreU32(area + HEADER_COUNT, 0);
            StoreU32(area + HEADER_INITIAL_COUNT, 0);
        }
        else if (OwnsStrings(type))
        {
            FreePackedValue(pool, area, type);
            // The initial copy lies directly behind the value and owns strings of its own.
            FreePackedValue(pool, area + PackedValueSize(type), type);
        }
    }
}

// Works in two ways. Normally the record is cut out and later instances move down by one, which
// changes their handles and makes pointers into the block stale. While the World destroys its
// tree, the values are freed but the record stays, marked by an owner word of 0.
void ComponentType::DestroyInstance(uint32_t index)
{
    if (index >= instance_count_)
    {
        return;
    }
    FreeInstanceValues(index);
    if (world_.IsDestroyingTree())
    {
        // Left in place without an owner, so that no other handle moves while the tree goes.
        StoreU32(InstanceAt(index), 0);
        SetChanged(index, false);
        return;
    }
    // The changed bits follow their instances before the count drops. Removing index 2 of 5 moves
    // the bits of 3 and 4 to 2 and 3.
    for (uint32_t i = index; i + 1 < instance_count_; ++i)
    {
        SetChanged(i, IsChanged(i + 1));
    }
    data_.Erase(static_cast<size_t>(index) * stride_, stride_);
    --instance_count_;
    // Each owner of a moved instance corrects its handles once, however many of them it holds.
    std::vector<EntityHandle> owners;
    // Starts at the removed index because lower instances kept their places. The owners are
    // collected first so that one with several moved instances is not renumbered twice, which
    // would shift its handles too far.
    for (uint32_t i = index; i < instance_count_; ++i)
    {
        const EntityHandle owner = LoadU32(InstanceAt(i));
        if (std::find(owners.begin(), owners.end(), owner) == owners.end())
        {
            owners.push_back(owner);
        }
    }
    for (EntityHandle handle : owners)
    {
        Entity* owner = world_.GetEntity(handle);
        if (owner != nullptr)
        {
            owner->RenumberInstances(kind_index_, index);
        }
    }
    ResizeChangedBitmap();
}

Entity* ComponentType::GetInstanceOwner(ComponentHandle handle) const
{
    const uint8_t* instance = handle == COMPONENT_NONE ? nullptr : InstanceAt(InstanceIndex(handle));
    return instance ? world_.GetEntity(LoadU32(instance)) : nullptr;
}

uint8_t* ComponentType::GetInstanceData(ComponentHandle handle)
{
    return handle == COMPONENT_NONE ? nullptr : InstanceAt(InstanceIndex(handle));
}

const uint8_t* ComponentType::GetInstanceData(ComponentHandle handle) const
{
    return handle == COMPONENT_NONE ? nullptr : InstanceAt(InstanceIndex(handle));
}

bool ComponentType::IsChanged(ComponentHandle handle) const
{
    if (handle == COMPONENT_NONE)
    {
        return false;
    }
    const uint32_t i = InstanceIndex(handle);
    // Index 10 is bit 2 of byte 1. An index past the bitmap reads as unchanged.
    return (i >> 3) < changed_.size() && ((changed_[i >> 3] >> (i & 7)) & 1) != 0;
}

uint32_t ComponentType::GetArrayCount(uint32_t instance, uint32_t variable) const
{
    const uint8_t* data = InstanceAt(instance);
    if (data == nullptr || variable >= variables_.size() || !IsArrayType(variables_[variable].Type()))
    {
        return 0;
    }
    return LoadU32(data + variables_[variable].offset + HEADER_COUNT);
}

// An invalid instance, variable or array index leaves the caller's buffer untouched, so it should
// hold a usable value beforehand. The method is not const because reading an entity id may repair
// the stored handle; that repair does not set the changed bit.
void ComponentType::GetInstanceValue(uint32_t instance, uint32_t variable, void* value, uint32_t array_index)
{
    uint8_t* data = InstanceAt(instance);
    if (data == nullptr || variable >= variables_.size() || value == nullptr)
    {
        return;
    }
    const VariableDescriptor& descriptor = variables_[variable];
    ValuePool& pool = world_.GetValuePool();
    uint32_t type = descriptor.Type();
    uint8_t* at = data + descriptor.offset;
    // Must be tested before the area is used: script code has no bytes of its own, so the computed
    // address belongs to whatever follows.
    if (type == VARIABLE_SCRIPT_CODE)
    {
        ReadPackedValue(pool, descriptor.default_value.data(), type, -1, value);
        return;
    }
    if (IsArrayType(type))
    {
        if (array_index >= LoadU32(at + HEADER_COUNT))
        {
            return;
        }
        type = ElementTypeOf(type);
        at = pool.BlockData(LoadU32(at + HEADER_BLOCK)) + static_cast<size_t>(array_index) * PackedValueSize(type);
    }
    if (type == VARIABLE_ENTITY_ID)
    {
        // A handle that names no entity any more is found again from its path, in the instance itself.
        if (world_.GetEntity(LoadU32(at)) == nullptr)
        {
            // The handle is followed by the pool id of the path at byte 4. Storing the handle
            // found spares later reads the path search.
            StoreU32(at, Entity::HandleOf(world_.FindEntityByPath(pool.GetString(LoadU32(at + 4)).CStr())));
        }
    }
    ReadPackedValue(pool, at, type, -1, value);
}

void ComponentType::SetInstanceValue(uint32_t instance, uint32_t variable, const void* value, uint32_t array_index)
{
    uint8_t* data = InstanceAt(instance);
    if (data == nullptr || variable >= variables_.size() || value == nullptr)
    {
        return;
    }
    VariableDescriptor& descriptor = variables_[variable];
    uint32_t type = descriptor.Type();
    uint8_t* at = data + descriptor.offset;
    // Numbers and vectors, most of what a build sets, are their own bytes: copied once into place.
    const uint32_t plain_size = PlainValueSize(type);
    if (plain_size != 0)
    {
        // Fixed-size moves instead of a call: 8 to 16 bytes as two 8-byte halves that may overlap.
        const uint8_t* bytes = static_cast<const uint8_t*>(value);
        if (plain_size == 4)
        {
            std::memcpy(at, bytes, 4);
        }
        else
        {
            // For 12 bytes the two moves cover 0 to 7 and 4 to 11, for 16 bytes 0 to 7 and 8 to
            // 15; for 8 bytes the second repeats the first.
            std::memcpy(at, bytes, 8);
            std::memcpy(at + plain_size - 8, bytes + plain_size - 8, 8);
        }
        SetChanged(instance, true);
        return;
    }
    ValuePool& pool = world_.GetValuePool();
    // The write goes to the value shared by the whole kind, and no instance is marked as changed.
    if (type == VARIABLE_SCRIPT_CODE)
    {
        WritePackedValue(pool, descriptor.default_value.data(), type, -1, value);
        return;
    }
    if (IsArrayType(type))
    {
        const uint32_t count = LoadU32(at + HEADER_COUNT);
        // Setting a value on an empty array stores nothing but still marks the instance, whatever
        // index was given.
        if (count == 0)
        {
            SetChanged(instance, true);
            return;
        }
        if (array_index >= count)
        {
            return;
        }
        // From here on the element is handled like a single variable, so entity ids inside arrays
        // get the same handle repair.
        type = ElementTypeOf(type);
        at = pool.BlockData(LoadU32(at + HEADER_BLOCK)) + static_cast<size_t>(array_index) * PackedValueSize(type);
    }
    if (type == VARIABLE_ENTITY_ID)
    {
        // The repair is made on a copy, so the caller's value stays as passed. The path is
        // searched only when the handle names no entity.
        EntityIdValue repaired = *static_cast<const EntityIdValue*>(value);
        if (world_.GetEntity(repaired.handle) == nullptr)
        {
            repaired.handle = Entity::HandleOf(world_.FindEntityByPath(repaired.path.CStr()));
        }
        WritePackedValue(pool, at, type, -1, &repaired);
    }
    else
    {
        WritePackedValue(pool, at, type, -1, value);
    }
    SetChanged(instance, true);
}

void ComponentType::InsertArrayElement(uint32_t instance, uint32_t variable, const void* value, uint32_t index)
{
    uint8_t* data = InstanceAt(instance);
    if (data == nullptr || variable >= variables_.size() || !IsArrayType(variables_[variable].Type()))
    {
        return;
    }
    ValuePool& pool = world_.GetValuePool();
    const uint32_t size = PackedValueSize(ElementTypeOf(variables_[variable].Type()));
    uint8_t* header = data + variables_[variable].offset;
    const uint32_t count = LoadU32(header + HEADER_COUNT);
    if (count >= 0x8000)
    {
        EngineLog(0, "Component %s: array %s holds no more than 32768 elements", name_.CStr(),
                  variables_[variable].name.CStr());
        return;
    }
    // An index past the end appends: with 3 elements, index 10 becomes 3.
    index = std::min(index, count);
    const uint32_t old_block = LoadU32(header + HEADER_BLOCK);
    const uint32_t block = pool.NewBlock(static_cast<size_t>(count + 1) * size);
    // Both element pointers are taken after NewBlock, so neither has to survive an allocation in
    // the pool.
    uint8_t* elements = pool.BlockData(block);
    const uint8_t* old_elements = pool.BlockData(old_block);
    if (old_elements != nullptr)
    {
        // Elements move as raw bytes, and their string ids move with them. That is why the old
        // block is freed below without freeing its values.
        CopyBytes(elements, old_elements, static_cast<size_t>(index) * size);
        // With 3 elements and index 1, element 0 stays while 1 and 2 move to 2 and 3, leaving slot
        // 1 for the new value.
        CopyBytes(elements + static_cast<size_t>(index + 1) * size, old_elements + static_cast<size_t>(index) * size,
                    static_cast<size_t>(count - index) * size);
    }
    pool.FreeBlock(old_block);
    StoreU32(header + HEADER_BLOCK, block);
    StoreU32(header + HEADER_COUNT, count + 1);
    if (value != nullptr)
    {
        // The header has to hold the new block and count by now, since SetInstanceValue finds the
        // element through it and ignores an index at or above the count.
        SetInstanceValue(instance, variable, value, index);
    }
    SetChanged(instance, true);
}

void ComponentType::RemoveArrayElement(uint32_t instance, uint32_t variable, uint32_t index)
{
    uint8_t* data = InstanceAt(instance);
    if (data == nullptr || variable >= variables_.size() || !IsArrayType(variables_[variable].Type()))
    {
        return;
    }
    ValuePool& pool = world_.GetValuePool();
    const uint32_t element = ElementTypeOf(variables_[variable].Type());
    const uint32_t size = PackedValueSize(element);
    uint8_t* header = data + variables_[variable].offset;
    const uint32_t count = LoadU32(header + HEADER_COUNT);
    if (index >= count)
    {
        return;
    }
    const uint32_t old_block = LoadU32(header + HEADER_BLOCK);
    uint8_t* old_elements = pool.BlockData(old_block);
    // Only the removed element gives up its strings; the ids of the others live on in the new
    // block.
    FreePackedValue(pool, old_elements + static_cast<size_t>(index) * size, element);
    // Removing the last element leaves block id 0 with count 0, the same state a new array has.
    uint32_t block = 0;
    if (count > 1)
    {
        block = pool.NewBlock(static_cast<size_t>(count - 1) * size);
        uint8_t* elements = pool.BlockData(block);
        old_elements = pool.BlockData(old_block);
        CopyBytes(elements, old_elements, static_cast<size_t>(index) * size);
        // With 4 elements and index 1, element 0 is copied by the line above and 2 and 3 move to 1
        // and 2 here.
        CopyBytes(elements + static_cast<size_t>(index) * size, old_elements + static_cast<size_t>(index + 1) * size,
                    static_cast<size_t>(count - index - 1) * size);
    }
    pool.FreeBlock(old_block);
    StoreU32(header + HEADER_BLOCK, block);
    StoreU32(header + HEADER_COUNT, count - 1);
}

void ComponentType::ResizeArray(uint32_t instance, uint32_t variable, uint32_t count)
{
    uint8_t* data = InstanceAt(instance);
    if (data == nullptr || variable >= variables_.size() || !IsArrayType(variables_[variable].Type()))
    {
        return;
    }
    if (count > 0x8000)
    {
        EngineLog(0, "Component %s: array %s holds no more than 32768 elements", name_.CStr(),
                  variables_[variable].name.CStr());
        return;
    }
    ValuePool& pool = world_.GetValuePool();
    const uint32_t element = ElementTypeOf(variables_[variable].Type());
    const uint32_t size = PackedValueSize(element);
    uint8_t* header = data + variables_[variable].offset;
    const uint32_t old_count = LoadU32(header + HEADER_COUNT);
    const uint32_t old_block = LoadU32(header + HEADER_BLOCK);
    uint8_t* old_elements = pool.BlockData(old_block);
    // When shrinking, frees what the cut elements own; shrinking from 5 to 3 frees elements 3 and
    // 4. When growing, the loop does not run.
    for (uint32_t e = count; old_elements && e < old_count; ++e)
    {
        FreePackedValue(pool, old_elements + static_cast<size_t>(e) * size, element);
    }
    const uint32_t block = pool.NewBlock(static_cast<size_t>(count) * size);
    if (block != 0 && old_elements != nullptr)
    {
        // The kept elements move as bytes, ids included. The old address is asked for again
        // because NewBlock ran since it was first taken.
        CopyBytes(pool.BlockData(block), pool.BlockData(old_block),
                    static_cast<size_t>(std::min(count, old_count)) * size);
    }
    pool.FreeBlock(old_block);
    StoreU32(header + HEADER_BLOCK, block);
    StoreU32(header + HEADER_COUNT, count);
}

void ComponentType::Broadcast(int message)
{
    Broadcast(message, nullptr);
}

void ComponentType::Broadcast(int message, WorldEvent* argument)
{
    // A handler may create or destroy instances: the count is read again after every call.
    for (uint32_t i = 0; i < instance_count_; ++i)
    {
        // The handle is built from both indices: instance 5 of kind 3 is 0x00030005. An instance
        // that a handler creates is appended at the end, so the same pass reaches it.
        OnMessage(message, (kind_index_ << 16) | i, argument);
    }
}

namespace
{

// Copies one array's elements (count, block) into a new block of the pool, strings by content.
uint32_t CopyElements(ValuePool& pool, uint32_t block, uint32_t count, uint32_t element)
{
    const uint32_t size = PackedValueSize(element);
    const uint32_t copy = pool.NewBlock(static_cast<size_t>(count) * size);
    for (uint32_t e = 0; copy != 0 && e < count; ++e)
    {
        // Block addresses are looked up anew for each element, since copying a string by content
        // can add to the pool in between.
        CopyPackedValue(pool, pool.BlockData(block) + static_cast<size_t>(e) * size,
                        pool.BlockData(copy) + static_cast<size_t>(e) * size, element);
    }
    return copy;
}

void FreeElements(ValuePool& pool, uint32_t block, uint32_t element)
{
    const uint32_t size = PackedValueSize(element);
    uint8_t* elements = pool.BlockData(block);
    // As in FreeInstanceValues, the count follows from the block's size; a block without data
    // counts as empty.
    const size_t count = elements ? pool.BlockSize(block) / size : 0;
    for (size_t e = 0; OwnsStrings(element) && e < count; ++e)
    {
        FreePackedValue(pool, elements + e * size, element);
    }
    pool.FreeBlock(block);
}

// Replaces one array of a header (its count field at to, its block 4 bytes further) by a copy of the other
// (at from): the current elements into the initial ones or back.
void CopyArray(ValuePool& pool, uint8_t* header, uint32_t element, uint32_t from, uint32_t to)
{
    // Storing initial values passes from 0 and to 8: the block named at byte 12 is freed, the one
    // named at byte 4 is copied, and the copy's id and count go to bytes 12 and 8. Restoring swaps
    // the offsets. The two must differ, or the source would be freed before it is copied.
    FreeElements(pool, LoadU32(header + to + 4), element);
    const uint32_t count = LoadU32(header + from);
    const uint32_t copy = CopyElements(pool, LoadU32(header + from + 4), count, element);
    StoreU32(header + to + 4, copy);
    // When no block was made the count becomes 0 too, so a header never promises elements it has
    // no block for.
    StoreU32(header + to, copy != 0 ? count : 0);
}

} // namespace

void ComponentType::StoreInitialValues()
{
    ValuePool& pool = world_.GetValuePool();
    for (uint32_t i = 0; i < instance_count_; ++i)
    {
        for (const VariableDescriptor& variable : variables_)
        {
            const uint32_t type = variable.Type();
            uint8_t* area = InstanceAt(i) + variable.offset;
            if (type == VARIABLE_SCRIPT_CODE)
            {
                continue;
            }
            if (IsArrayType(type))
            {
                CopyArray(pool, area, ElementTypeOf(type), HEADER_COUNT, HEADER_INITIAL_COUNT);
                continue;
            }
            CopyPackedValue(pool, area, area + PackedValueSize(type), type);
        }
    }
}

// The reverse of StoreInitialValues, which must have run first: an instance created since then has
// zero initial copies and would get zeros, not its defaults. Every instance is marked as changed
// so that the restored values are applied again.
void ComponentType::RestoreInitialValues()
{
    ValuePool& pool = world_.GetValuePool();
    for (uint32_t i = 0; i < instance_count_; ++i)
    {
        SetChanged(i, true);
        Entity* owner = world_.GetEntity(LoadU32(InstanceAt(i)));
        const bool has_node = owner != nullptr && owner->GetNode() != 0;
        for (const VariableDescriptor& variable : variables_)
        {
            const uint32_t type = variable.Type();
            uint8_t* area = InstanceAt(i) + variable.offset;
            if (type == VARIABLE_SCRIPT_CODE)
            {
                continue;
            }
            // Stands before the array test, so hidden arrays of render kinds are kept as well.
            if (variable.hidden && (kind_code_ & KIND_RENDER) != 0)
            {
                // Render kinds keep the handles of their live render objects over a stop; an owner without a
                // node has none, so its handles and states go back to their defaults.
                if (!has_node && (type == VARIABLE_INTEGER || type == VARIABLE_BOOLEAN))
                {
                    CopyPackedValue(pool, variable.default_value.data(), area, type);
                }
                continue;
            }
            if (IsArrayType(type))
            {
                CopyArray(pool, area, ElementTypeOf(type), HEADER_INITIAL_COUNT, HEADER_COUNT);
                continue;
            }
            CopyPackedValue(pool, area + PackedValueSize(type), area, type);
        }
    }
}

// To be called once the World no longer reports that it is destroying the tree; until then
// DestroyInstance would only mark the instances again instead of removing them.
void ComponentType::DropDestroyedInstances()
{
    bool any_owned = false;
    for (uint32_t i = 0; i < instance_count_ && !any_owned; ++i)
    {
        any_owned = LoadU32(InstanceAt(i)) != 0;
    }
    if (!any_owned)
    {
        ClearInstances();
        return;
    }
    // An instance made while the tree went keeps its place among the others: the dropped ones go one by one.
    for (uint32_t i = instance_count_; i > 0; --i)
    {
        if (LoadU32(InstanceAt(i - 1)) == 0)
        {
            DestroyInstance(i - 1);
        }
    }
}

void ComponentType::ClearInstances()
{
    for (uint32_t i = 0; i < instance_count_; ++i)
    {
        FreeInstanceValues(i);
    }
    // The count is reset only after the loop, because InstanceAt gives null for any index at or
    // above it.
    instance_count_ = 0;
    // The block keeps its room, as the entity pool keeps its chunks: the next build adds about as many
    // instances again, and regrowing the block from nothing copied it whole at every doubling.
    data_.Clear();
    changed_.clear();
}
