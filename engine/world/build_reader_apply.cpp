// The world side of the build reader: what each whole record does to the World.

#include "engine/world/build_reader.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/world/build_reader_bytes.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/entity.h"
#include "engine/world/packed_value.h"
#include "engine/world/variable_code.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

#include <cstring>

using namespace build_reader_bytes;

namespace
{

const uint32_t SCRIPT_KIND_CODE = KIND_CODE_SCRIPT;

} // namespace

bool BuildReader::Parse()
{
    if (world_ != nullptr)
    {
        world_->SetLoading(true);
    }
    parse_pack_count_ = static_cast<uint32_t>(pack_ids_.size());
    record_count_ = 0;
    first_known_ = false;
    ended_at_end_tag_ = false;
    dropped_.Clear();
    component_checked_ = false;
    ForgetKindVariables();
    // A build read from memory while the World reads a build takes each new entity's run of records at
    // once (ReadEntityRun); any other stream goes a record at a time.
    const bool runs = world_ != nullptr && data_ != nullptr && world_->IsBuildReading();
    for (bool read = ReadView(view_); read;)
    {
        if (record_count_ == 0)
        {
            first_known_ = IsKnownTag(view_.tag);
        }
        ++record_count_;
        if (world_ == nullptr)
        {
            read = ReadView(view_);
            continue;
        }
        const bool new_entity = runs && view_.tag == TAG_ENTITY_BEGIN && !entity_stack_.empty();
        Apply();
        read = new_entity && CurrentEntity() != nullptr ? ReadEntityRun() : ReadView(view_);
    }
    EngineLog(0, "Process end");
    return true;
}

Entity* BuildReader::CurrentEntity() const
{
    return entity_ != 0 && world_ != nullptr ? world_->GetEntity(entity_) : nullptr;
}

void BuildReader::ResetNested()
{
    if (nested_stack_.size() == 1)
    {
        nested_stack_[0] = 0;
    }
    else
    {
        nested_stack_.assign(1, 0);
    }
    nested_code_ = 0;
}

VariableCode BuildReader::NestedContainer() const
{
    // More EndNested than BeginNested leaves no container: such values land on the top level.
    return nested_stack_.empty() ? 0 : nested_stack_.back();
}

void BuildReader::ForgetKindVariables()
{
    kind_variable_count_ = 0;
    record_kind_count_ = 0;
    next_record_kind_ = 0;
    last_kind_variable_ = 0;
    next_kind_variable_slot_ = 0;
    kind_count_ = world_ != nullptr ? world_->GetComponentTypeCount() : 0;
    ++kind_generation_;
}

uint32_t BuildReader::NextTableEntry(uint32_t& count, uint32_t& next, uint32_t capacity)
{
    if (count < capacity)
    {
        return count++;
    }
    // A full table gives up its entries in turn.
    const uint32_t at = next;
    next = (next + 1) % capacity;
    return at;
}

// The kind's variable of the record's name, as ComponentType::FindVariable gives it. A build names the same
// few variables of a kind for every instance, mostly in the same order: the answers are kept by kind and
// name bytes, and the one that followed the last answer is tried first. A hit must still name a variable
// with the descriptor's key, and the table is emptied when kinds come or go.
const VariableDescriptor* BuildReader::KindVariable(const ComponentType& kind, const ByteRun& name,
                                                    uint32_t& variable)
{
    if (kind_count_ != world_->GetComponentTypeCount())
    {
        ForgetKindVariables();
    }
    const bool kept = KeptName::Fits(name);
    uint32_t at = kind_variables_[last_kind_variable_].next;
    at = at < kind_variable_count_ ? at : 0;
    for (uint32_t tried = 0; kept && tried < kind_variable_count_;
         ++tried, at = (at + 1) % kind_variable_count_)
    {
        KindVariableEntry& entry = kind_variables_[at];
        if (entry.kind != &kind || !entry.name.Matches(name))
        {
            continue;
        }
        const VariableDescriptor* descriptor = kind.GetVariable(entry.variable);
        if (descriptor == nullptr || descriptor->name_key != entry.name_key)
        {
            entry.kind = nullptr;
            continue;
        }
        kind_variables_[last_kind_variable_].next = static_cast<uint8_t>(at);
        last_kind_variable_ = at;
        variable = entry.variable;
        return descriptor;
    }
    variable = kind.FindVariable(TextOf(name, name_text_));
    const VariableDescriptor* descriptor = kind.GetVariable(variable);
    if (descriptor != nullptr && kept)
    {
        at = NextTableEntry(kind_variable_count_, next_kind_variable_slot_, KIND_VARIABLES);
        KindVariableEntry& entry = kind_variables_[at];
        entry.kind = &kind;
        entry.variable = variable;
        entry.name_key = descriptor->name_key;
        entry.next = static_cast<uint8_t>(at);
        entry.name.Keep(name);
        kind_variables_[last_kind_variable_].next = static_cast<uint8_t>(at);
        last_kind_variable_ = at;
    }
    return descriptor;
}

// The kind the record's name names, as World::FindComponentType gives it: a build adds components of a few
// kinds by the thousand. The answers are kept by name bytes; a hit must still be the kind at its index with
// its name's key, and the table is emptied when kinds come or go.
ComponentType* BuildReader::RecordKind(const ByteRun& name)
{
    if (kind_count_ != world_->GetComponentTypeCount())
    {
        ForgetKindVariables();
    }
    for (uint32_t at = 0; at < record_kind_count_; ++at)
    {
        const RecordKindEntry& entry = record_kinds_[at];
        if (!entry.name.Matches(name))
        {
            continue;
        }
        ComponentType* kind = world_->GetComponentType(entry.kind_index);
        if (kind == entry.kind && kind != nullptr && kind->GetNameKey() == entry.name_key)
        {
            return kind;
        }
    }
    ComponentType* kind = world_->FindComponentType(TextOf(name, name_text_));
    if (kind != nullptr && KeptName::Fits(name))
    {
        RecordKindEntry& entry =
            record_kinds_[NextTableEntry(record_kind_count_, next_record_kind_, RECORD_KINDS)];
        entry.kind = kind;
        entry.kind_index = kind->GetKindIndex();
        entry.name_key = kind->GetNameKey();
        entry.name.Keep(name);
    }
    return kind;
}

// The current component's variable of the record's name and the component's slot in the current entity, as
// World::MakeVariableCode would address them by name without indices. A component added to an entity
// selected before is not the current entity's: its variables would be those of whatever kind the current
// entity has in that slot, so it gives nothing; so do a variable or a slot past what a code can address.
bool BuildReader::CheckCurrentComponent()
{
    if (component_checked_)
    {
        return true;
    }
    Entity* entity = CurrentEntity();
    if (component_ == COMPONENT_NONE || entity == nullptr)
    {
        return false;
    }
    ComponentType* kind = world_->GetComponentType(component_ >> 16);
    if (kind == nullptr || kind->GetInstanceOwner(component_) != entity)
    {
        return false;
    }
    // The slot the component was added in holds it until an edit of the entity's list moves it.
    if (entity->GetComponentHandle(component_slot_) != component_)
    {
        component_slot_ = entity->FindComponentSlot(component_);
    }
    if (component_slot_ > variable_code::MAX_SLOT)
    {
        return false;
    }
    checked_entity_ = entity;
    checked_kind_ = kind;
    // A value sets one instance's bytes and runs no handler: the answer holds for the values that follow.
    component_checked_ = view_.tag == TAG_COMPONENT_VALUE;
    return true;
}

const VariableDescriptor* BuildReader::CurrentComponentVariable(Entity*& entity, uint32_t& slot,
                                                                uint32_t& variable)
{
    if (!CheckCurrentComponent())
    {
        return nullptr;
    }
    const VariableDescriptor* descriptor = KindVariable(*checked_kind_, view_.name, variable);
    if (descriptor == nullptr || variable >= MAX_KIND_VARIABLES)
    {
        return nullptr;
    }
    entity = checked_entity_;
    slot = component_slot_;
    return descriptor;
}

VariableCode BuildReader::CurrentComponentCode()
{
    Entity* entity = nullptr;
    uint32_t slot = 0;
    uint32_t variable = 0;
    const VariableDescriptor* descriptor = CurrentComponentVariable(entity, slot, variable);
    if (descriptor == nullptr)
    {
        return 0;
    }
    const uint32_t type = descriptor->Type();
    return variable_code::MakeComponent(IsArrayType(type), ElementTypeOf(type), 0, slot, variable, 0);
}

// Numbers go to the world straight from the decoded record; texts and script code need the buffer's copies
// (a script code buffer makes a new block, so each use takes a buffer of its own).
template <typename Use> void BuildReader::WithValue(uint32_t type, const ValueView& value, Use use)
{
    switch (type)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
        use(&value.integer);
        break;
    case VARIABLE_BOOLEAN:
    {
        const uint8_t boolean = value.integer != 0 ? 1 : 0;
        use(&boolean);
        break;
    }
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        use(value.floats);
        break;
    case VARIABLE_SCRIPT_CODE:
    {
        apply_value_.Clear();
        apply_value_.bytes.assign(value.bytes.bytes, value.bytes.bytes + value.bytes.size);
        const BuildValueBuffer buffer(*world_, type, apply_value_);
        use(buffer.Get());
        break;
    }
    default:
    {
        const BuildValueBuffer buffer(type, TextOf(value.text, value_text_));
        use(buffer.Get());
        break;
    }
    }
}

void BuildReader::SetFoundValue(Entity& entity, ComponentType& kind, uint32_t variable, uint32_t type,
                                const ValueView& value)
{
    WithValue(type, value,
              [&](const void* buffer)
              { entity.SetFoundComponentValue(kind, component_, component_slot_, variable, buffer); });
}

void BuildReader::Apply()
{
    // Only a run of component values keeps the current component's check.
    component_checked_ = component_checked_ && view_.tag == TAG_COMPONENT_VALUE;
    switch (view_.tag)
    {
    case TAG_ENTITY_BEGIN:
        ApplyEntityBegin();
        break;
    case TAG_SELECT_ENTITY:
        ApplySelectEntity();
        break;
    case TAG_ENTITY_PACKS:
        if (Entity* entity = CurrentEntity())
        {
            for (uint32_t i = 0; i < view_.ids.size; ++i)
            {
                entity->AddPack(view_.ids.bytes[i]);
            }
        }
        break;
    case TAG_ENTITY_FLAGS:
        ApplyEntityFlags(view_.byte);
        break;
    case TAG_ADD_COMPONENT:
        if (Entity* entity = CurrentEntity())
        {
            ComponentType* kind = RecordKind(view_.name);
            component_ = kind != nullptr ? entity->AddComponent(*kind) : COMPONENT_NONE;
            if (kind == nullptr)
            {
                // Cut at the first NUL, as the kind was looked for.
                const char* name = NameText();
                dropped_.Note(name, std::strlen(name));
                component_dropped_ = true;
            }
            component_slot_ = entity->GetComponentCount() - 1;
        }
        break;
    case TAG_COMPONENT_VALUE:
        ApplyComponentValue();
        break;
    case TAG_ENTITY_VALUE:
    case TAG_ENTITY_ATTRIBUTE:
    case TAG_SCRIPT_KIND_VARIABLE:
        ApplyValue();
        break;
    case TAG_COMPONENT_ARRAY:
        ApplyComponentArray();
        break;
    case TAG_SCRIPT_KIND:
        ApplyScriptKind();
        break;
    case TAG_PACK:
        ApplyPack();
        break;
    case TAG_RESOURCE:
        ApplyResource();
        break;
    case TAG_TEXT:
        ApplyText();
        break;
    case TAG_BEGIN_CHILDREN:
        entity_stack_.push_back(entity_);
        ResetNested();
        break;
    case TAG_END_CHILDREN:
        if (!entity_stack_.empty())
        {
            entity_stack_.pop_back();
        }
        ResetNested();
        break;
    case TAG_BEGIN_NESTED:
        nested_stack_.push_back(nested_code_);
        break;
    case TAG_END_NESTED:
        if (!nested_stack_.empty())
        {
            nested_stack_.pop_back();
        }
        break;
    case TAG_TEXTS_FILE:
        world_->SetTextsFile(EngineString(NameText()));
        break;
    case TAG_SAVE_HEADER:
        world_->SetThumbnail(view_.width, view_.height,
                             std::vector<uint8_t>(view_.data.bytes, view_.data.bytes + view_.data.size));
        break;
    case TAG_IGNORE_PACK_FILES:
        world_->GetCore()->SetIgnorePackFiles(view_.byte == 1);
        break;
    default:
        break;
    }
}

void BuildReader::ApplyEntityBegin()
{
    Entity* root = world_->GetRoot();
    if (entity_stack_.empty())
    {
        // The first entity of a stream stands for the root: it is refreshed, never renamed or re-flagged.
        entity_ = Entity::HandleOf(root);
        if (root != nullptr)
        {
            root->SetFlag(FLAG_PRESENT_INHERITED, false);
            root = world_->GetRoot();
            if (root != nullptr)
            {
                root->SetFlag(FLAG_PRESENT_INHERITED, true);
            }
        }
        ResetNested();
        return;
    }
    Entity* parent = entity_stack_.back() != 0 ? world_->GetEntity(entity_stack_.back()) : nullptr;
    // The name where the record holds it, cut at its first NUL as a C string would be.
    const char* name = view_.name.size > 0 ? reinterpret_cast<const char*>(view_.name.bytes) : "";
    Entity* child =
        parent != nullptr ? parent->AddChild(name, TextLength(view_.name.bytes, view_.name.size)) : nullptr;
    entity_ = Entity::HandleOf(child);
    ResetNested();
    const uint8_t flags = view_.byte;
    if (child != nullptr &&
        !child->TakeStartFlags((flags & FLAG_BYTE_PRESENT) != 0, (flags & FLAG_BYTE_SHOW) != 0,
                               (flags & FLAG_BYTE_ACTIVE) != 0))
    {
        ApplyEntityFlags(flags);
    }
}

void BuildReader::ApplyEntityFlags(uint8_t flags)
{
    // Setting a flag can run handlers: the entity is fetched again after each change. A flag that already has
    // its value (a new entity's are all set) changes nothing.
    const std::pair<int, uint8_t> order[] = {
        {FLAG_PRESENT, FLAG_BYTE_PRESENT}, {FLAG_SHOW, FLAG_BYTE_SHOW}, {FLAG_ACTIVE, FLAG_BYTE_ACTIVE}};
    Entity* entity = CurrentEntity();
    if (entity == nullptr)
    {
        return;
    }
    // Most entities of a build keep the flags they were made with: the three read at once.
    uint32_t wanted = 0;
    uint32_t mask = 0;
    for (const auto& flag : order)
    {
        mask |= 1u << flag.first;
        wanted |= (flags & flag.second) != 0 ? 1u << flag.first : 0;
    }
    if (entity->RecordSize() > 0 && (entity->RecordData()[0] & mask) == wanted)
    {
        return;
    }
    for (const auto& flag : order)
    {
        const bool value = (flags & flag.second) != 0;
        if (entity != nullptr && entity->GetFlag(flag.first) != value)
        {
            entity->SetFlag(flag.first, value);
            entity = CurrentEntity();
        }
    }
}

void BuildReader::ApplySelectEntity()
{
    // A path that names no entity leaves none current: the records up to the next selection do nothing.
    entity_ = Entity::HandleOf(world_->FindEntityByPath(NameText()));
}

// The record most of a build is made of. It adds nothing, so a type without a value in the stream (a
// container among them) leaves it at nothing.
void BuildReader::ApplyComponentValue()
{
    const uint32_t type = view_.type & VARIABLE_TYPE_MASK;
    Entity* entity = nullptr;
    uint32_t slot = 0;
    uint32_t variable = 0;
    const VariableDescriptor* target = CurrentComponentVariable(entity, slot, variable);
    // A value whose type differs from the target's would be read as the wrong size: it is dropped.
    if (target != nullptr && HasStreamValue(view_.type) && ValueTypeOfVariable(target->Type()) == type)
    {
        WithValue(type, view_.value,
                  [&](const void* value)
                  { entity->SetFoundComponentValue(*checked_kind_, component_, slot, variable, value); });
    }
}

// Entity values, attributes and script kind variables.
void BuildReader::ApplyValue()
{
    const uint8_t tag = view_.tag;
    const uint32_t type = view_.type & VARIABLE_TYPE_MASK;
    Entity* entity = CurrentEntity();
    VariableCode target = 0;
    if (tag == TAG_ENTITY_VALUE)
    {
        int status = 0;
        target = entity != nullptr ? entity->ResolveVariablePath(NameText(), 0, 0, nullptr, &status) : 0;
    }
    else if (tag != TAG_ENTITY_ATTRIBUTE)
    {
        target = CurrentComponentCode();
    }
    const bool container = IsArrayType(type) || (type & VARIABLE_ARRAY) != 0 || type == VARIABLE_STRUCT;
    if (container)
    {
        if (tag == TAG_ENTITY_ATTRIBUTE && entity != nullptr)
        {
            nested_code_ = entity->AddAttribute(NameText(), type, nullptr, NestedContainer());
        }
        else if (tag == TAG_SCRIPT_KIND_VARIABLE && script_kind_ != nullptr)
        {
            const char* name = NameText();
            script_kind_->AddVariable(name, type, nullptr, name[0] == '@');
            ForgetKindVariables();
        }
        return;
    }
    if (!HasStreamValue(view_.type))
    {
        return;
    }
    // A value whose type differs from the target's would be read as the wrong size: it is dropped.
    if (target != 0 && entity != nullptr && ValueTypeOfCode(target) == type)
    {
        WithValue(type, view_.value, [&](const void* value) { entity->SetValue(target, value); });
        entity = CurrentEntity();
    }
    if (tag == TAG_ENTITY_ATTRIBUTE && entity != nullptr && OwnsStrings(type))
    {
        // A text goes from the stream into the attribute in one copy.
        const ByteRun& text = view_.value.text;
        nested_code_ = entity->AddTextAttribute(NameText(), type, reinterpret_cast<const char*>(text.bytes),
                                                text.size, NestedContainer());
    }
    else if (tag == TAG_ENTITY_ATTRIBUTE && entity != nullptr)
    {
        WithValue(type, view_.value,
                  [&](const void* value)
                  { nested_code_ = entity->AddAttribute(NameText(), type, value, NestedContainer()); });
    }
    else if (tag == TAG_SCRIPT_KIND_VARIABLE && script_kind_ != nullptr)
    {
        WithValue(type, view_.value,
                  [&](const void* value)
                  {
                      const char* name = NameText();
                      script_kind_->AddVariable(name, type, value, name[0] == '@');
                  });
        ForgetKindVariables();
    }
}

void BuildReader::ApplyComponentArray()
{
    VariableCode code = CurrentComponentCode();
    Entity* entity = CurrentEntity();
    // Saves and node files select existing entities and add no component: their arrays are found by name in
    // the entity, as their values are, and the saved elements take the place of the current ones. The
    // arrays of a component of no known kind go with it: found by name they would replace another
    // component's array.
    const bool replace = component_ == COMPONENT_NONE && !component_dropped_ && entity != nullptr;
    if (replace)
    {
        int status = 0;
        code = entity->ResolveVariablePath(NameText(), 0, 0, nullptr, &status);
    }
    const uint32_t element_type = view_.type & 0x0F;
    if (code == 0 || entity == nullptr || (code & 0x80000000u) == 0 ||
        !IsArrayType(TypeOf(code >> 26 & 31) | ((code >> 30 & 1) << 4)) ||
        ValueTypeOfCode(code) != element_type)
    {
        return;
    }
    if (replace)
    {
        entity->EditComponentArray(code, nullptr, 0, ARRAY_RESIZE);
    }
    for (const BuildValue& element : elements_)
    {
        BuildValueBuffer buffer(*world_, element_type, element);
        entity->EditComponentArray(code, buffer.Get(), 0, ARRAY_APPEND);
    }
}

void BuildReader::ApplyScriptKind()
{
    const uint32_t index =
        world_->RegisterComponentKind(NameText(), SCRIPT_KIND_CODE, static_cast<int32_t>(view_.number));
    script_kind_ = world_->GetComponentType(index);
    if (script_kind_ != nullptr)
    {
        script_kind_->SetEventFlags(view_.byte);
    }
    ForgetKindVariables();
}

void BuildReader::ApplyPack()
{
    Pack* pack = world_->GetCore()->AddPack(NameText());
    if (pack != nullptr)
    {
        pack->from_file = view_.byte != 0 ? 1 : 0;
        pack->declared = 1;
    }
}

void BuildReader::ApplyResource()
{
    const ResourceHandle resource =
        world_->GetCore()->RegisterResource(NameText(), view_.byte, view_.type, false);
    if (resource == 0)
    {
        return;
    }
    for (uint32_t i = 0; i < view_.ids.size; ++i)
    {
        addResourcePack(resource, view_.ids.bytes[i]);
    }
}

void BuildReader::ApplyText()
{
    CoreRender* core = world_->GetCore();
    const uint32_t id = HashName(NameText());
    if (TextEntry* entry = core->FindText(id))
    {
        for (uint32_t i = 0; i < parse_pack_count_; ++i)
        {
            entry->AddPack(pack_ids_[i]);
        }
        return;
    }
    std::vector<uint8_t> blob;
    const uint32_t packs = parse_pack_count_ > 255 ? 255 : parse_pack_count_;
    blob.reserve(1 + packs + view_.data.size);
    blob.push_back(static_cast<uint8_t>(packs));
    for (uint32_t i = 0; i < packs; ++i)
    {
        blob.push_back(static_cast<uint8_t>(pack_ids_[i]));
    }
    blob.insert(blob.end(), view_.data.bytes, view_.data.bytes + view_.data.size);
    TextEntry* entry = core->AddText(id, std::move(blob));
    if (entry != nullptr)
    {
        entry->SetValue(view_.number);
    }
}

namespace
{

bool IsContainerRecordType(uint32_t type)
{
    return IsArrayType(type) || (type & VARIABLE_ARRAY) != 0 || type == VARIABLE_STRUCT;
}

} // namespace

bool BuildReader::ReadEntityRun()
{
    bool read = false;
    if (replay_steps_ > 0 && ReplayEntityRun(read))
    {
        return read;
    }
    uint32_t steps = 0;
    for (;;)
    {
        // The steps grow by a few at a time and are kept for the next run.
        if (steps == run_capacity_)
        {
            run_.resize(run_.size() + 16);
            run_capacity_ = static_cast<uint32_t>(run_.size());
        }
        RecordView& view = run_[steps].view;
        read = ReadRunRecord(view) || ReadView(view);
        if (!read || !IsRunTag(view.tag) || steps + 1 == MAX_RUN_STEPS)
        {
            break;
        }
        ++record_count_;
        ++steps;
    }
    if (steps > 0)
    {
        ApplyEntityRun(steps);
    }
    if (read)
    {
        view_ = run_[steps].view;
    }
    return read;
}

// What each record of the run reaches, found as the record-by-record way finds it; false when one of them
// needs that way: a container or script code attribute, a value that goes into the entity's record, a
// record or an instance table that would fill up.
// The kinds' count is checked once a run (PlanEntityRun): a change empties the tables, which starts a new
// generation.
inline bool BuildReader::FoundLastRun(const RunStep& step, const ComponentType* kind) const
{
    const RecordView& view = step.view;
    return step.seen_generation == kind_generation_ && step.seen_tag == view.tag && step.seen_kind == kind &&
           step.seen_name.size == view.name.size &&
           SameBytes(step.seen_name.bytes, view.name.bytes, view.name.size);
}

bool BuildReader::PlanEntityRun(Entity& entity, uint32_t steps)
{
    if (!world_->IsBuildReading())
    {
        return false;
    }
    if (kind_count_ != world_->GetComponentTypeCount())
    {
        ForgetKindVariables();
    }
    uint32_t components = 0;
    uint32_t list_bytes = 0;
    ComponentType* kind = nullptr;
    for (uint32_t i = 0; i < steps; ++i)
    {
        RunStep& step = run_[i];
        const RecordView& view = step.view;
        step.target = nullptr;
        switch (view.tag)
        {
        case TAG_ENTITY_PACKS:
            list_bytes += 2 * view.ids.size;
            break;
        case TAG_ADD_COMPONENT:
            if (!FoundLastRun(step, nullptr))
            {
                step.kind = RecordKind(view.name);
                step.seen_tag = view.tag;
                step.seen_name = view.name;
                step.seen_kind = nullptr;
                step.seen_generation = kind_generation_;
            }
            kind = step.kind;
            if (kind != nullptr && (++components, kind->GetInstanceCount() + components >= 0xFFFF))
            {
                return false;
            }
            break;
        case TAG_COMPONENT_VALUE:
        {
            // A value after a component of no known kind, or in a slot no code can address, is dropped.
            const uint32_t type = view.type & VARIABLE_TYPE_MASK;
            if (kind == nullptr || components - 1 > variable_code::MAX_SLOT)
            {
                break;
            }
            if (!FoundLastRun(step, kind) ||
                (step.found != nullptr && kind->GetVariable(step.variable) != step.found))
            {
                step.found = KindVariable(*kind, view.name, step.variable);
                step.seen_tag = view.tag;
                step.seen_name = view.name;
                step.seen_kind = kind;
                step.seen_generation = kind_generation_;
            }
            step.kind = kind;
            const VariableDescriptor* target = step.found;
            if (target == nullptr || step.variable >= MAX_KIND_VARIABLES || !HasStreamValue(view.type) ||
                ValueTypeOfVariable(target->Type()) != type)
            {
                break;
            }
            const uint32_t kind_type = target->Type();
            if (kind_type == VARIABLE_NONE || kind_type == VARIABLE_SCRIPT_CODE || IsArrayType(kind_type))
            {
                return false;
            }
            step.target = target;
            break;
        }
        case TAG_ENTITY_ATTRIBUTE:
        {
            const uint32_t type = view.type & VARIABLE_TYPE_MASK;
            if (IsContainerRecordType(type) || type == VARIABLE_SCRIPT_CODE)
            {
                return false;
            }
            if (!HasStreamValue(view.type))
            {
                break;
            }
            step.name_length = TextLength(view.name.bytes, view.name.size);
            list_bytes += Entity::BuiltAttributeSize(type, step.name_length);
            break;
        }
        default:
            break;
        }
    }
    return entity.TakesBuiltRun(components, list_bytes);
}

// The run's records in their order, as Apply would apply them one by one, but the entity's record is
// edited once at the end: the instances and the texts are made in the same order, so every id and
// handle is the same.
void BuildReader::ApplyEntityRun(uint32_t steps)
{
    Entity* entity = CurrentEntity();
    if (entity == nullptr || !PlanEntityRun(*entity, steps))
    {
        for (uint32_t i = 0; i < steps; ++i)
        {
            view_ = run_[i].view;
            Apply();
        }
        return;
    }
    // Sized once for the longest run: filled by index, a step at a time.
    if (run_handles_.empty())
    {
        run_handles_.resize(MAX_RUN_STEPS);
        run_packs_.resize(256);
        run_attributes_.resize(MAX_RUN_STEPS);
    }
    const uint32_t generation = kind_generation_;
    KeepReplay(steps);
    uint32_t handles = 0;
    uint32_t packs = 0;
    uint32_t attributes = 0;
    uint8_t* instance = nullptr;
    ValuePool& pool = world_->GetValuePool();
    for (uint32_t i = 0; i < steps; ++i)
    {
        RunStep& step = run_[i];
        const RecordView& view = step.view;
        const uint32_t type = view.type & VARIABLE_TYPE_MASK;
        switch (view.tag)
        {
        case TAG_ENTITY_PACKS:
            // Each id once, where it first came.
            for (uint32_t id = 0; id < view.ids.size; ++id)
            {
                if (std::memchr(run_packs_.data(), view.ids.bytes[id], packs) == nullptr)
                {
                    run_packs_[packs++] = view.ids.bytes[id];
                }
            }
            break;
        case TAG_ADD_COMPONENT:
            component_ = COMPONENT_NONE;
            if (step.kind != nullptr)
            {
                component_ = step.kind->GetKindIndex() << 16 | step.kind->CreateInstance(entity);
                run_handles_[handles++] = component_;
                // Its values follow before the kind makes another instance, which may move the block.
                instance = step.kind->GetInstanceData(component_);
            }
            else
            {
                // Cut at the first NUL, as the kind was looked for.
                const char* name = TextOf(view.name, name_text_);
                dropped_.Note(name, std::strlen(name));
                component_dropped_ = true;
            }
            component_slot_ = handles - 1;
            break;
        case TAG_COMPONENT_VALUE:
            if (step.target != nullptr && IsPlainPackedType(step.target->Type()))
            {
                // A number goes straight into the new instance: CreateInstance marked it changed, as
                // SetInstanceValue would, and nothing in the run clears the mark.
                const void* value = type == VARIABLE_INTEGER || type == VARIABLE_WORD
                                        ? static_cast<const void*>(&view.value.integer)
                                        : static_cast<const void*>(view.value.floats);
                WritePlainPackedValue(instance + step.target->offset, type, value);
            }
            else if (step.target != nullptr)
            {
                SetFoundValue(*entity, *step.kind, step.variable, type, view.value);
            }
            break;
        case TAG_ENTITY_ATTRIBUTE:
        {
            if (!HasStreamValue(view.type))
            {
                break;
            }
            Entity::BuiltAttribute attribute{reinterpret_cast<const char*>(view.name.bytes), step.name_length,
                                             type, nullptr, 0};
            if (OwnsStrings(type))
            {
                // A text goes from the stream into the pool in one copy, up to a NUL among its bytes.
                const ByteRun& text = view.value.text;
                const size_t kept = TextLength(text.bytes, text.size);
                attribute.text_id =
                    pool.SetText(0, kept > 0 ? reinterpret_cast<const char*>(text.bytes) : "", kept);
            }
            else if (type == VARIABLE_BOOLEAN)
            {
                step.boolean = view.value.integer != 0 ? 1 : 0;
                attribute.value = &step.boolean;
            }
            else if (type == VARIABLE_INTEGER || type == VARIABLE_WORD)
            {
                attribute.value = &view.value.integer;
            }
            else
            {
                attribute.value = view.value.floats;
            }
            run_attributes_[attributes++] = attribute;
            break;
        }
        default:
            break;
        }
    }
    // What was found holds only while the kinds stay as they were.
    if (kind_generation_ != generation)
    {
        replay_steps_ = 0;
    }
    const VariableCode code = entity->TakeBuiltRun(run_handles_.data(), handles, run_packs_.data(), packs,
                                                   run_attributes_.data(), attributes);
    if (attributes > 0)
    {
        nested_code_ = code;
    }
    component_checked_ = false;
}
