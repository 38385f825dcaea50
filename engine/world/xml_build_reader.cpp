#include "engine/world/xml_build_reader.h"

#include "common/xml/xml_base64.h"
#include "common/xml/xml_chars.h"
#include "engine/host/core_render.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/component_type.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"
#include "engine/world/xml_build_values.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// An element is read with an entity (given by handle: handlers that run while flags are set may change the
// entity table) or with a script kind.
struct Context
{
    World& world;
    EntityHandle entity;
    ComponentType* kind;

    Entity* GetEntity() const { return entity != 0 ? world.GetEntity(entity) : nullptr; }
};

void ReadChildren(const XmlNode& node, const Context& context);

// The values of several attributes of an element in one pass over its attributes, each as GetAttributeOr
// gives it: the first attribute of that name without regard to case; an absent or bare one keeps the
// default already in values. Entities and variables come by the ten thousand.
template <size_t N>
void ReadAttributes(const XmlNode& element, const char* const (&names)[N], const char* (&values)[N])
{
    bool found[N] = {};
    size_t left = N;
    const int count = element.GetAttributeCount();
    for (int i = 0; i < count && left > 0; ++i)
    {
        const XmlAttribute attribute = element.GetAttributeAt(i);
        for (size_t k = 0; k < N; ++k)
        {
            if (!found[k] && xml_chars::NamesEqual(attribute.name, names[k]))
            {
                found[k] = true;
                --left;
                if (attribute.value != nullptr)
                {
                    values[k] = attribute.value;
                }
                break;
            }
        }
    }
}

// An attribute text as the value buffer of its type: texts go in as they stand, numbers are converted.
BuildValueBuffer ValueOfText(World& world, const char* text, uint32_t type_word, bool enum_names,
                             BuildValue& scratch)
{
    const uint32_t type = type_word & VARIABLE_TYPE_MASK;
    if (IsTextType(static_cast<uint8_t>(type)))
    {
        return BuildValueBuffer(type, text);
    }
    XmlValue(text, type_word, enum_names, scratch);
    return BuildValueBuffer(world, type, scratch);
}

void SetValueFromText(World& world, Entity* entity, VariableCode code, uint32_t type_word, const char* text,
                      bool enum_names)
{
    const uint32_t type = ValueTypeOfCode(code);
    if (type == VARIABLE_STRUCT || type == VARIABLE_SCRIPT_CODE || type == VARIABLE_WORD)
    {
        return;
    }
    BuildValue value;
    const BuildValueBuffer buffer =
        ValueOfText(world, text, type | (type_word & VARIABLE_HINT_MASK), enum_names, value);
    if (buffer.Get() != nullptr)
    {
        entity->SetValue(code, buffer.Get());
    }
}

ScriptCodeValue DecodeScript(World& world, const XmlNode& element)
{
    ScriptCodeValue value;
    value.extra = 1;
    const char* text = element.GetAttribute("bytecode");
    const int size = text != nullptr && text[0] != '\0' ? XmlBase64::DecodeSize(text) : 0;
    if (size > 0)
    {
        ValuePool& pool = world.GetValuePool();
        value.code = pool.NewBlock(static_cast<size_t>(size));
        value.size = static_cast<uint32_t>(size);
        XmlBase64::Decode(text, pool.BlockData(value.code), size);
    }
    return value;
}

Entity* EntityAtPath(World& world, const char* path)
{
    Entity* root = world.GetRoot();
    if (root == nullptr || path == nullptr || path[0] == '\0')
    {
        return root;
    }
    return root->FindChildByPath(path);
}

uint32_t FindOrAddPack(CoreRender& core, const char* name)
{
    uint32_t index = core.FindPack(name);
    if (index == PACK_NONE)
    {
        if (Pack* pack = core.AddPack(name))
        {
            index = pack->index;
        }
    }
    return index;
}

void ReadEntity(const XmlNode& element, const Context& context)
{
    Entity* parent = context.GetEntity();
    if (parent == nullptr)
    {
        return;
    }
    static const char* const NAMES[] = {"name", "present", "show", "active", "packs"};
    const char* values[] = {"Noname", "true", "true", "true", ""};
    ReadAttributes(element, NAMES, values);
    Entity* child = parent->AddChild(values[0]);
    if (child == nullptr)
    {
        return;
    }
    const EntityHandle handle = child->GetHandle();
    const std::pair<int, const char*> flags[] = {
        {FLAG_PRESENT, values[1]}, {FLAG_SHOW, values[2]}, {FLAG_ACTIVE, values[3]}};
    for (const auto& flag : flags)
    {
        if (Entity* entity = context.world.GetEntity(handle))
        {
            entity->SetFlag(flag.first, XmlBoolean(flag.second));
        }
    }
    CoreRender& core = *context.world.GetCore();
    ForEachXmlPackName(values[4],
                       [&](const char* pack)
                       {
                           // The index found or added is the one a look-up by the name gives.
                           const uint32_t index = FindOrAddPack(core, pack);
                           if (Entity* entity = context.world.GetEntity(handle))
                           {
                               entity->AddPack(index & 0xFF);
                           }
                       });
    ReadChildren(element, Context{context.world, handle, nullptr});
}

void ReadComponent(const XmlNode& element, const Context& context)
{
    Entity* entity = context.GetEntity();
    const XmlAttribute first = element.GetAttributeAt(0);
    const char* kind_name = first.name != nullptr ? (first.value != nullptr ? first.value : "") : "Noname";
    const ComponentHandle component = entity != nullptr ? entity->AddComponent(kind_name) : COMPONENT_NONE;
    ComponentType* kind = context.world.GetComponentType(component >> 16);
    if (component == COMPONENT_NONE || kind == nullptr)
    {
        return;
    }
    for (int i = 1; i < element.GetAttributeCount(); ++i)
    {
        const XmlAttribute attribute = element.GetAttributeAt(i);
        int status = 0;
        const VariableCode code =
            attribute.name ? context.world.MakeVariableCode(component, attribute.name, 0, nullptr, &status)
                           : 0;
        const VariableDescriptor* variable = kind->GetVariable((code >> 15) & 31);
        entity = context.GetEntity();
        if (code != 0 && variable != nullptr && entity != nullptr)
        {
            SetValueFromText(context.world, entity, code, variable->type_word, attribute.value, true);
        }
    }
    ReadChildren(element, context);
}

void ReadArray(const XmlNode& element, const Context& context)
{
    Entity* entity = context.GetEntity();
    if (entity == nullptr)
    {
        return;
    }
    const char* name = element.GetAttributeOr("name", "Noname");
    const long size_text = std::strtol(element.GetAttributeOr("size", "0"), nullptr, 10);
    // Indices of a code run to 32767.
    const uint32_t size = size_text > 0 ? static_cast<uint32_t>(size_text > 0x7FFF ? 0x7FFF : size_text) : 0;
    const VariableCode code = entity->FindVariableCode(name, 0);
    if (code == 0)
    {
        return;
    }
    if ((code & 0x80000000u) != 0 && (code & 0x40000000u) != 0)
    {
        entity->EditComponentArray(code, nullptr, size, ARRAY_RESIZE);
    }
    for (uint32_t i = 0; i < size; ++i)
    {
        entity = context.GetEntity();
        if (entity == nullptr)
        {
            return;
        }
        const uint16_t index = static_cast<uint16_t>(i);
        int status = 0;
        const VariableCode element_code = entity->ResolveVariablePath(name, 0, 1, &index, &status);
        if (element_code != 0)
        {
            const std::string key = "m" + std::to_string(i);
            SetValueFromText(context.world, entity, element_code, 0, element.GetAttributeOr(key.c_str(), "0"),
                             false);
        }
    }
}

// The attribute list a "Variable" goes into: its enclosing "Variable" elements, found by name from the
// outermost inwards.
VariableCode VariableContainer(const XmlNode& element, Entity& entity)
{
    std::vector<const char*> names;
    for (XmlNode parent = element.GetParent(); !parent.IsEmpty(); parent = parent.GetParent())
    {
        const char* parent_name = parent.GetName();
        if (parent_name == nullptr || std::strcmp(parent_name, "Variable") != 0)
        {
            break;
        }
        names.push_back(parent.GetAttributeOr("name", "Noname"));
    }
    VariableCode container = 0;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
    {
        container = entity.FindVariableCode(*it, container);
    }
    return container;
}

void ReadEntityVariable(const XmlNode& element, const Context& context)
{
    Entity* entity = context.GetEntity();
    static const char* const NAMES[] = {"type", "name", "value"};
    const char* values[] = {"none", "Noname", "0"};
    ReadAttributes(element, NAMES, values);
    const uint32_t type = XmlVariableType(values[0]);
    if (entity == nullptr || type == VARIABLE_NONE)
    {
        return;
    }
    const char* name = values[1];
    const VariableCode container = VariableContainer(element, *entity);
    if (IsContainerType(type))
    {
        entity->AddAttribute(name, type, nullptr, container);
        ReadChildren(element, context);
        return;
    }
    BuildValue value;
    const BuildValueBuffer buffer = ValueOfText(context.world, values[2], type, false, value);
    entity->AddAttribute(name, type, buffer.Get(), container);
}

void ReadKindVariable(const XmlNode& element, const Context& context)
{
    const uint32_t type = XmlVariableType(element.GetAttributeOr("type", "none"));
    if (type == VARIABLE_NONE || type == VARIABLE_STRUCT)
    {
        return;
    }
    const char* name = element.GetAttributeOr("name", "Noname");
    if (IsArrayType(type))
    {
        context.kind->AddVariable(name, type, nullptr, name[0] == '@');
        return;
    }
    BuildValue value;
    const BuildValueBuffer buffer =
        ValueOfText(context.world, element.GetAttributeOr("value", "0"), type, false, value);
    context.kind->AddVariable(name, type, buffer.Get(), name[0] == '@');
}

void ReadScript(const XmlNode& element, const Context& context)
{
    const char* name = element.GetAttributeOr("name", "Noname");
    ScriptCodeValue code = DecodeScript(context.world, element);
    if (Entity* entity = context.GetEntity())
    {
        entity->AddAttribute(name, VARIABLE_SCRIPT_CODE, &code, 0);
    }
    else if (context.kind != nullptr)
    {
        context.kind->AddVariable(name, VARIABLE_SCRIPT_CODE, &code, name[0] == '@');
    }
}

void ReadResource(const XmlNode& element, const Context& context)
{
    const XmlResourceType type = XmlResourceTypeOf(element.GetAttributeOr("type", "none"));
    const char* name = element.GetAttributeOr("name", "Noname");
    CoreRender& core = *context.world.GetCore();
    ResourceHandle resource = core.FindResourceById(HashName(name), type.pack_type);
    if (resource == 0)
    {
        resource = core.RegisterResource(name, type.resource_type, type.pack_type, false);
    }
    if (resource == 0)
    {
        return;
    }
    ForEachXmlPackName(element.GetAttributeOr("packs", ""),
                       [&](const char* pack)
                       {
                           const uint32_t index = FindOrAddPack(core, pack);
                           if (index != PACK_NONE)
                           {
                               addResourcePack(resource, static_cast<int>(index));
                           }
                       });
}

void ReadSystem(const XmlNode& element, const Context& context)
{
    World& world = context.world;
    const char* name = element.GetAttributeOr("name", "Noname");
    ComponentType* kind = world.FindComponentType(name);
    if (kind == nullptr)
    {
        kind = world.GetComponentType(world.RegisterComponentKind(name, KIND_CODE_SCRIPT, 0));
    }
    if (kind == nullptr)
    {
        return;
    }
    const std::pair<const char*, int> bits[] = {{"event_update", EVENT_FLAG_FRAME},
                                                {"event_key", EVENT_FLAG_KEY},
                                                {"event_motion", EVENT_FLAG_MOUSE},
                                                {"event_message", EVENT_FLAG_MESSAGE}};
    for (const auto& bit : bits)
    {
        kind->SetEventFlag(bit.second, XmlBoolean(element.GetAttributeOr(bit.first, "false")));
    }
    kind->SetUpdateOrder(
        static_cast<int32_t>(std::strtol(element.GetAttributeOr("system_priority", "30"), nullptr, 10)));
    ReadChildren(element, Context{world, 0, kind});
}

void ReadEntityPacks(const XmlNode& element, const Context& context)
{
    World& world = context.world;
    Entity* entity = EntityAtPath(world, element.GetAttributeOr("path", "###_###"));
    if (entity == nullptr)
    {
        return;
    }
    const EntityHandle handle = entity->GetHandle();
    CoreRender& core = *world.GetCore();
    ForEachXmlPackName(element.GetAttributeOr("packs", ""),
                       [&](const char* pack)
                       {
                           const uint32_t index = core.FindPack(pack);
                           Entity* member = world.GetEntity(handle);
                           if (index == PACK_NONE || member == nullptr || member->HasPackByName(pack))
                           {
                               return;
                           }
                           member->AddPackByName(pack);
                           if (member->GetFlag(FLAG_PRESENT_INHERITED))
                           {
                               core.LoadPack(index, false);
                           }
                       });
}

// The elements a build holds, told apart by their first letter before one comparison of the whole name:
// every element of a build passes here, and a chain of comparisons cost more than applying most of them.
enum BuildElement
{
    ELEMENT_UNKNOWN,
    ELEMENT_ROOT,
    ELEMENT_ENTITY,
    ELEMENT_COMPONENT,
    ELEMENT_ARRAY,
    ELEMENT_VARIABLE,
    ELEMENT_SCRIPT,
    ELEMENT_RESOURCE,
    ELEMENT_SYSTEM,
    ELEMENT_PACK,
    ELEMENT_ENTITY_PACKS,
    ELEMENT_ENTITY_COMPONENTS,
    ELEMENT_TEXTS_FILE,
    ELEMENT_DATA_DIRECTORY,
    ELEMENT_DUBBING_DIRECTORY,
    ELEMENT_IGNORE_PACK_FILES,
};

BuildElement ElementOf(const char* name)
{
    struct Named
    {
        const char* name;
        BuildElement element;
    };
    static const Named NAMES[] = {
        {"Entity", ELEMENT_ENTITY},
        {"Component", ELEMENT_COMPONENT},
        {"Variable", ELEMENT_VARIABLE},
        {"Array", ELEMENT_ARRAY},
        {"Script", ELEMENT_SCRIPT},
        {"Resource", ELEMENT_RESOURCE},
        {"Root", ELEMENT_ROOT},
        {"System", ELEMENT_SYSTEM},
        {"Pack", ELEMENT_PACK},
        {"EntityPacks", ELEMENT_ENTITY_PACKS},
        {"EntityComponents", ELEMENT_ENTITY_COMPONENTS},
        {"TextsFile", ELEMENT_TEXTS_FILE},
        {"DataDirectory", ELEMENT_DATA_DIRECTORY},
        {"DubbingDirectory", ELEMENT_DUBBING_DIRECTORY},
        {"IgnorePackFiles", ELEMENT_IGNORE_PACK_FILES},
    };
    for (const Named& named : NAMES)
    {
        if (named.name[0] == name[0] && std::strcmp(named.name, name) == 0)
        {
            return named.element;
        }
    }
    return ELEMENT_UNKNOWN;
}

void ReadElement(const XmlNode& element, const Context& context)
{
    const char* name = element.GetName();
    if (name == nullptr)
    {
        return;
    }
    World& world = context.world;
    const bool in_entity = context.GetEntity() != nullptr;
    switch (ElementOf(name))
    {
    case ELEMENT_ROOT:
        if (in_entity)
        {
            const EntityHandle handle = context.entity;
            context.GetEntity()->SetFlag(FLAG_PRESENT_INHERITED, false);
            if (Entity* entity = world.GetEntity(handle))
            {
                entity->SetFlag(FLAG_PRESENT_INHERITED, true);
            }
            ReadChildren(element, Context{world, handle, nullptr});
        }
        break;
    // These three read nothing without a current entity.
    case ELEMENT_ENTITY:
        ReadEntity(element, context);
        break;
    case ELEMENT_COMPONENT:
        ReadComponent(element, context);
        break;
    case ELEMENT_ARRAY:
        ReadArray(element, context);
        break;
    case ELEMENT_VARIABLE:
        if (in_entity)
        {
            ReadEntityVariable(element, context);
        }
        else if (context.kind != nullptr)
        {
            ReadKindVariable(element, context);
        }
        break;
    case ELEMENT_SCRIPT:
        ReadScript(element, context);
        break;
    case ELEMENT_RESOURCE:
        ReadResource(element, context);
        break;
    case ELEMENT_SYSTEM:
        ReadSystem(element, context);
        break;
    case ELEMENT_PACK:
    {
        const uint32_t index = FindOrAddPack(*world.GetCore(), element.GetAttributeOr("name", "Noname"));
        if (Pack* pack = world.GetCore()->GetPack(index))
        {
            pack->from_file = XmlBoolean(element.GetAttributeOr("use_pack", "false")) ? 1 : 0;
        }
        break;
    }
    case ELEMENT_ENTITY_PACKS:
        ReadEntityPacks(element, context);
        break;
    case ELEMENT_ENTITY_COMPONENTS:
        if (Entity* entity = EntityAtPath(world, element.GetAttributeOr("path", "###_###")))
        {
            ReadChildren(element, Context{world, entity->GetHandle(), nullptr});
        }
        break;
    case ELEMENT_TEXTS_FILE:
        world.SetTextsFile(element.GetAttributeOr("filename", ""));
        break;
    case ELEMENT_DATA_DIRECTORY:
        world.SetGameFolder(element.GetAttributeOr("directory", ""));
        break;
    case ELEMENT_DUBBING_DIRECTORY:
        world.SetDubbingFolder(element.GetAttributeOr("directory", ""));
        break;
    case ELEMENT_IGNORE_PACK_FILES:
        world.GetCore()->SetIgnorePackFiles(XmlBoolean(element.GetAttributeOr("value", "false")));
        break;
    case ELEMENT_UNKNOWN:
        break;
    }
}

void ReadChildren(const XmlNode& node, const Context& context)
{
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        ReadElement(node.GetChildNode(i), context);
    }
}

} // namespace

bool XmlBuildReader(const XmlNode& node, Entity* entity, ComponentType* kind)
{
    if (entity == nullptr && kind == nullptr)
    {
        return false;
    }
    World& world = entity != nullptr ? entity->GetWorld() : kind->GetWorld();
    ReadChildren(node, Context{world, Entity::HandleOf(entity), entity != nullptr ? nullptr : kind});
    return true;
}

bool ReadXmlBuild(const char* text, Entity* root)
{
    if (root == nullptr)
    {
        return false;
    }
    World& world = root->GetWorld();
    world.SetLoading(true);
    XmlResults results = {};
    const XmlNode document = XmlNode::ParseString(text, nullptr, &results);
    // A parse error gives no tree, and a text without any tag is no build either. A document cut short is
    // read as far as it goes.
    if (document.IsEmpty() || results.error == XML_WARNING_NO_XML_TAG)
    {
        return false;
    }
    if (!document.IsDeclaration() && document.GetName() != nullptr)
    {
        // The parser hands back a lone document element in place of the document: that element is read
        // itself, so a build that is one "Entity" still builds it under the root.
        ReadElement(document, Context{world, root->GetHandle(), nullptr});
        return true;
    }
    XmlNode body = document;
    if (body.GetChildNode(0).IsDeclaration())
    {
        body = body.GetChildNode(0);
    }
    return XmlBuildReader(body, root, nullptr);
}
