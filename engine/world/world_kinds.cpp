// The World's component kinds: registration (the 35 built-in kinds from their table), lookup, destruction
// and the order of the frame's passes.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/component_kind_table.h"
#include "engine/world/handlers/built_in_kinds.h"
#include "engine/world/name_index.h"
#include "engine/world/variable_value.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// Adds one variable of a table row with its default as a value buffer of its type.
void AddRowVariable(ComponentType& kind, const KindVariableRow& row)
{
    // The switch picks where the default lies: in the row itself for numbers and vectors, in a
    // local for booleans, texts and entity ids. Those locals must outlive the AddVariable call
    // below. A type without a case passes a null value.
    const uint32_t type = TypeOf(row.type_word);
    // A leading '@' marks the variable hidden; the name is passed on with the '@' still in it.
    const bool hidden = row.name != nullptr && row.name[0] == '@';
    // The boolean buffer is one byte, so a non-zero integer, such as 4, is narrowed to 1 here.
    const uint8_t boolean = row.default_value.integer != 0 ? 1 : 0;
    EngineString text(row.default_value.text);
    EntityIdValue entity;
    const void* value = nullptr;
    switch (type)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
        value = &row.default_value.integer;
        break;
    case VARIABLE_BOOLEAN:
        value = &boolean;
        break;
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        value = row.default_value.floats;
        break;
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
        value = &text;
        break;
    case VARIABLE_ENTITY_ID:
        value = &entity;
        break;
    default:
        break;
    }
    kind.AddVariable(row.name, row.type_word, value, hidden);
}

// The names of the kinds, as the name index reads them.
struct KindNames
{
    // Held by reference: the object is built for a single index call and reads the list as it
    // stands then.
    const std::vector<std::unique_ptr<ComponentType>>& kinds;
    IndexedName operator()(uint32_t index) const
    {
        const ComponentType& kind = *kinds[index];
        return IndexedName{kind.GetNameKey(), kind.GetNameLength(), kind.GetName().CStr()};
    }
};

} // namespace

// Each index follows from registration order, so the rows' order matters: fixed indexes such as
// KIND_INDEX_NODE2D are passed straight to GetComponentType.
void World::RegisterBuiltInKinds()
{
    for (const ComponentKindRow& row : ComponentKindTable)
    {
        const uint32_t index = RegisterComponentKind(row.name, row.code, row.update_order);
        ComponentType* kind = GetComponentType(index);
        kind->SetEventFlags(row.event_flags);
        for (uint32_t v = 0; v < row.variable_count; ++v)
        {
            AddRowVariable(*kind, row.variables[v]);
        }
    }
}

// Builds the kind object for the code, names it, then hands ownership to the overload below, which
// files it.
uint32_t World::RegisterComponentKind(const char* name, uint32_t kind_code, int32_t update_order)
{
    std::unique_ptr<ComponentType> kind = CreateKindObject(*this, name, kind_code);
    kind->SetName(name);
    return RegisterComponentKind(std::move(kind), update_order);
}

uint32_t World::RegisterComponentKind(std::unique_ptr<ComponentType> kind, int32_t update_order)
{
    // Taken before the move, which leaves the parameter null.
    ComponentType* added = kind.get();
    kinds_.push_back(std::move(kind));
    // This list only borrows the pointers that kinds_ owns. The kind goes to the end, and the flag
    // set below makes SortComponentPasses put it in its place.
    update_order_.push_back(added);
    added->SetUpdateOrder(update_order);
    // The index is the position in kinds_, and it forms the upper 16 bits of the kind's component
    // handles.
    added->SetKindIndex(static_cast<uint32_t>(kinds_.size() - 1));
    kinds_unsorted_ = true;
    kind_names_stale_ = true;
    return added->GetKindIndex();
}

// Registration and destruction only mark the name index stale; the first lookup afterwards
// rebuilds it, so a run of registrations costs one rebuild.
ComponentType* World::FindComponentType(const char* name) const
{
    if (kind_names_stale_)
    {
        IndexKindNames();
    }
    // The slot count is a power of two, so size minus one serves as the probe mask. An entry is
    // the kind's index plus one, which leaves 0 to mean no such name.
    const uint32_t entry = FindIndexedName(kind_names_.data(), kind_names_.size() - 1, name, KindNames{kinds_});
    return entry != 0 ? kinds_[entry - 1].get() : nullptr;
}

void World::IndexKindNames() const
{
    // At most half the slots taken, so that every probe ends at an empty one.
    size_t slots = 64;
    // With 35 kinds the bound is 71, so 64 slots double to 128; up to 31 kinds fit in 64.
    while (slots < 2 * kinds_.size() + 1)
    {
        slots *= 2;
    }
    kind_names_.assign(slots, 0);
    for (size_t index = 0; index < kinds_.size() && index < 0xFFFF; ++index)
    {
        // A later kind of an earlier name is never found by name.
        EnterIndexedName(kind_names_.data(), slots - 1, static_cast<uint32_t>(index), KindNames{kinds_});
    }
    kind_names_stale_ = false;
}

// A component handle holds the kind index in its upper 16 bits and the instance in the lower 16:
// 0x00050002 is instance 2 of kind 5. COMPONENT_NONE is ruled out before the shift, as it names no
// kind.
void World::SetComponentChanged(ComponentHandle handle, bool value)
{
    ComponentType* kind = handle == COMPONENT_NONE ? nullptr : GetComponentType(handle >> 16);
    if (kind != nullptr)
    {
        kind->SetChanged(handle, value);
    }
}

void World::SendComponentMessage(int message, ComponentHandle handle, WorldEvent* argument)
{
    ComponentType* kind = handle == COMPONENT_NONE ? nullptr : GetComponentType(handle >> 16);
    if (kind != nullptr)
    {
        kind->OnMessage(message, handle, argument);
    }
}

Entity* World::GetComponentOwner(ComponentHandle handle) const
{
    ComponentType* kind = handle == COMPONENT_NONE ? nullptr : GetComponentType(handle >> 16);
    return kind ? kind->GetInstanceOwner(handle) : nullptr;
}

uint8_t* World::GetComponentData(ComponentHandle handle) const
{
    ComponentType* kind = handle == COMPONENT_NONE ? nullptr : GetComponentType(handle >> 16);
    return kind ? kind->GetInstanceData(handle) : nullptr;
}

// Takes the kind out of the World in a fixed order: instances first, then the entities' kind
// numbers, then the lists. The search compares pointers only, so a kind that is not registered is
// left alone.
void World::DestroyComponentType(ComponentType* kind)
{
    auto found = std::find_if(kinds_.begin(), kinds_.end(),
                              [kind](const std::unique_ptr<ComponentType>& k) { return k.get() == kind; });
    if (found == kinds_.end())
    {
        return;
    }
    const uint32_t index = kind->GetKindIndex();
    // Every instance leaves its owner first (the owner's handler hears of it); an instance whose owner is
    // gone is dropped directly.
    while (kind->GetInstanceCount() > 0)
    {
        // The handle of instance 0, the one removed on every round until the count reaches zero.
        const ComponentHandle handle = index << 16;
        Entity* owner = kind->GetInstanceOwner(handle);
        const uint32_t before = kind->GetInstanceCount();
        if (owner != nullptr)
        {
            owner->RemoveComponent(handle);
        }
        // An unchanged count means that no owner took the instance away, so it is dropped here;
        // otherwise the loop would not end.
        if (kind->GetInstanceCount() == before)
        {
            kind->DestroyInstance(0);
        }
    }
    for (Entity* entity : entities_)
    {
        if (entity != nullptr)
        {
            entity->RenumberKinds(index);
        }
    }
    // Removing one entry leaves the others in order, so no new sort is needed.
    update_order_.erase(std::remove(update_order_.begin(), update_order_.end(), kind), update_order_.end());
    // Ownership is moved out before the erase, so the kind object lives until the lists and
    // indexes below are settled.
    std::unique_ptr<ComponentType> owned = std::move(*found);
    kinds_.erase(kinds_.begin() + (found - kinds_.begin()));
    kind_names_stale_ = true;
    // Kinds behind the gap move down one place: after kind 5 goes, the former kind 6 answers to
    // index 5.
    for (size_t i = index; i < kinds_.size(); ++i)
    {
        kinds_[i]->SetKindIndex(static_cast<uint32_t>(i));
    }
    owned.reset();
}

void World::SortComponentPasses()
{
    if (!kinds_unsorted_)
    {
        return;
    }
    // Adjacent swaps only when the left order is strictly greater: kinds of equal order keep their
    // registration order.
    bool swapped = true;
    // Orders 20, 10, 10 become 10, 10, 20 in the first round; the second round swaps nothing and
    // ends the loop.
    while (swapped)
    {
        swapped = false;
        for (size_t i = 0; i + 1 < update_order_.size(); ++i)
        {
            if (update_order_[i]->GetUpdateOrder() > update_order_[i + 1]->GetUpdateOrder())
            {
                std::swap(update_order_[i], update_order_[i + 1]);
                swapped = true;
            }
        }
    }
    kinds_unsorted_ = false;
}
