// The world side of the build reader: what each whole record does to the World.

#include "engine/world/build_reader.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/core_render.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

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
    BuildRecord record;
    while (ReadRecord(record))
    {
        if (record_count_ == 0)
        {
            first_known_ = IsKnownTag(record.tag);
        }
        ++record_count_;
        if (world_ != nullptr)
        {
            Apply(record);
        }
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
    nested_stack_.assign(1, 0);
    nested_code_ = 0;
}

VariableCode BuildReader::NestedContainer() const
{
    // More EndNested than BeginNested leaves no container: such values land on the top level.
    return nested_stack_.empty() ? 0 : nested_stack_.back();
}

VariableCode BuildReader::CurrentComponentCode(const std::string& name) const
{
    if (component_ == COMPONENT_NONE || CurrentEntity() == nullptr)
    {
        return 0;
    }
    int status = 0;
    return world_->MakeVariableCode(component_, name.c_str(), 0, nullptr, &status);
}

void BuildReader::Apply(const BuildRecord& record)
{
    switch (record.tag)
    {
    case TAG_ENTITY_BEGIN:
        ApplyEntityBegin(record);
        break;
    case TAG_SELECT_ENTITY:
        ApplySelectEntity(record);
        break;
    case TAG_ENTITY_PACKS:
        if (Entity* entity = CurrentEntity())
        {
            for (uint8_t id : record.ids)
            {
                entity->AddPack(id);
            }
        }
        break;
    case TAG_ENTITY_FLAGS:
        ApplyEntityFlags(record.byte);
        break;
    case TAG_ADD_COMPONENT:
        if (Entity* entity = CurrentEntity())
        {
            component_ = entity->AddComponent(record.name.c_str());
        }
        break;
    case TAG_ENTITY_VALUE:
    case TAG_COMPONENT_VALUE:
    case TAG_ENTITY_ATTRIBUTE:
    case TAG_SCRIPT_KIND_VARIABLE:
        ApplyValue(record);
        break;
    case TAG_COMPONENT_ARRAY:
        ApplyComponentArray(record);
        break;
    case TAG_SCRIPT_KIND:
        ApplyScriptKind(record);
        break;
    case TAG_PACK:
        ApplyPack(record);
        break;
    case TAG_RESOURCE:
        ApplyResource(record);
        break;
    case TAG_TEXT:
        ApplyText(record);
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
        world_->SetTextsFile(EngineString(record.name.c_str()));
        break;
    case TAG_SAVE_HEADER:
        world_->SetThumbnail(record.width, record.height, record.data);
        break;
    case TAG_IGNORE_PACK_FILES:
        world_->GetCore()->SetIgnorePackFiles(record.byte == 1);
        break;
    default:
        break;
    }
}

void BuildReader::ApplyEntityBegin(const BuildRecord& record)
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
    Entity* child = parent != nullptr ? parent->AddChild(record.name.c_str()) : nullptr;
    entity_ = Entity::HandleOf(child);
    ResetNested();
    if (child != nullptr)
    {
        ApplyEntityFlags(record.byte);
    }
}

void BuildReader::ApplyEntityFlags(uint8_t flags)
{
    // Setting a flag can run handlers: the entity is fetched again before each.
    const std::pair<int, uint8_t> order[] = {
        {FLAG_PRESENT, FLAG_BYTE_PRESENT}, {FLAG_SHOW, FLAG_BYTE_SHOW}, {FLAG_ACTIVE, FLAG_BYTE_ACTIVE}};
    for (const auto& flag : order)
    {
        if (Entity* entity = CurrentEntity())
        {
            entity->SetFlag(flag.first, (flags & flag.second) != 0);
        }
    }
}

void BuildReader::ApplySelectEntity(const BuildRecord& record)
{
    Entity* root = world_->GetRoot();
    if (record.name.empty() || record.name[0] == '\0' || root == nullptr)
    {
        entity_ = Entity::HandleOf(root);
        return;
    }
    entity_ = Entity::HandleOf(root->FindChildByPath(record.name.c_str()));
}

void BuildReader::ApplyValue(const BuildRecord& record)
{
    const uint32_t type = record.type & VARIABLE_TYPE_MASK;
    VariableCode target = 0;
    if (record.tag != TAG_ENTITY_ATTRIBUTE)
    {
        target = CurrentComponentCode(record.name);
    }
    Entity* entity = CurrentEntity();
    if (record.tag == TAG_ENTITY_VALUE && entity != nullptr)
    {
        int status = 0;
        target = entity->ResolveVariablePath(record.name.c_str(), 0, 0, nullptr, &status);
    }
    const bool container = IsArrayType(type) || (type & VARIABLE_ARRAY) != 0 || type == VARIABLE_STRUCT;
    if (container)
    {
        if (record.tag == TAG_ENTITY_ATTRIBUTE && entity != nullptr)
        {
            nested_code_ = entity->AddAttribute(record.name.c_str(), type, nullptr, NestedContainer());
        }
        else if (record.tag == TAG_SCRIPT_KIND_VARIABLE && script_kind_ != nullptr)
        {
            script_kind_->AddVariable(record.name.c_str(), type, nullptr, record.name[0] == '@');
        }
        return;
    }
    if (!HasStreamValue(record.type))
    {
        return;
    }
    // A value whose type differs from the target's would be read as the wrong size: it is dropped.
    if (target != 0 && entity != nullptr && ValueTypeOfCode(target) == type)
    {
        BuildValueBuffer buffer(*world_, type, record.value);
        entity->SetValue(target, buffer.Get());
        entity = CurrentEntity();
    }
    if (record.tag == TAG_ENTITY_ATTRIBUTE && entity != nullptr)
    {
        BuildValueBuffer buffer(*world_, type, record.value);
        nested_code_ = entity->AddAttribute(record.name.c_str(), type, buffer.Get(), NestedContainer());
    }
    else if (record.tag == TAG_SCRIPT_KIND_VARIABLE && script_kind_ != nullptr)
    {
        BuildValueBuffer buffer(*world_, type, record.value);
        script_kind_->AddVariable(record.name.c_str(), type, buffer.Get(), record.name[0] == '@');
    }
}

void BuildReader::ApplyComponentArray(const BuildRecord& record)
{
    VariableCode code = CurrentComponentCode(record.name);
    Entity* entity = CurrentEntity();
    // Saves and node files select existing entities and add no component: their arrays are found by name in
    // the entity, as their values are, and the saved elements take the place of the current ones.
    const bool replace = component_ == COMPONENT_NONE && entity != nullptr;
    if (replace)
    {
        int status = 0;
        code = entity->ResolveVariablePath(record.name.c_str(), 0, 0, nullptr, &status);
    }
    const uint32_t element_type = record.type & 0x0F;
    if (code == 0 || entity == nullptr || (code & 0x80000000u) == 0 ||
        !IsArrayType(TypeOf(code >> 26 & 31) | ((code >> 30 & 1) << 4)) || ValueTypeOfCode(code) != element_type)
    {
        return;
    }
    if (replace)
    {
        entity->EditComponentArray(code, nullptr, 0, ARRAY_RESIZE);
    }
    for (const BuildValue& element : record.elements)
    {
        BuildValueBuffer buffer(*world_, element_type, element);
        entity->EditComponentArray(code, buffer.Get(), 0, ARRAY_APPEND);
    }
}

void BuildReader::ApplyScriptKind(const BuildRecord& record)
{
    const uint32_t index = world_->RegisterComponentKind(record.name.c_str(), SCRIPT_KIND_CODE,
                                                         static_cast<int32_t>(record.number));
    script_kind_ = world_->GetComponentType(index);
    if (script_kind_ != nullptr)
    {
        script_kind_->SetEventFlags(record.byte);
    }
}

void BuildReader::ApplyPack(const BuildRecord& record)
{
    Pack* pack = world_->GetCore()->AddPack(record.name.c_str());
    if (pack != nullptr)
    {
        pack->from_file = record.byte != 0 ? 1 : 0;
    }
}

void BuildReader::ApplyResource(const BuildRecord& record)
{
    const ResourceHandle resource =
        world_->GetCore()->RegisterResource(record.name.c_str(), record.byte, record.type, false);
    if (resource == 0)
    {
        return;
    }
    for (uint8_t id : record.ids)
    {
        addResourcePack(resource, id);
    }
}

void BuildReader::ApplyText(const BuildRecord& record)
{
    CoreRender* core = world_->GetCore();
    const uint32_t id = HashName(record.name.c_str());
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
    blob.reserve(1 + packs + record.data.size());
    blob.push_back(static_cast<uint8_t>(packs));
    for (uint32_t i = 0; i < packs; ++i)
    {
        blob.push_back(static_cast<uint8_t>(pack_ids_[i]));
    }
    blob.insert(blob.end(), record.data.begin(), record.data.end());
    TextEntry* entry = core->AddText(id, std::move(blob));
    if (entry != nullptr)
    {
        entry->SetValue(record.number);
    }
}
