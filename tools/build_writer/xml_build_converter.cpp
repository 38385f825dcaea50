/*
 * Walks a parsed XML build depth first and appends a flat list of build records, which the encoder
 * then turns into bytes. Each element is handed down with the entity or kind it belongs to, and a
 * tool-side copy of entities, kinds and packs resolves names, paths and value types. Beside it
 * runs a model of where the stream stands: its current entity, its open parents and its last
 * component. A select record is written only when the next record needs another entity, so that
 * model and the records must change together. The walk runs twice over one document, sharing just
 * the pack flags.
 */
#include "tools/build_writer/xml_build_converter.h"

#include "common/xml/xml_base64.h"
#include "common/xml/xml_node.h"
#include "engine/world/build_writer.h"
#include "engine/world/component_kind_table.h"
#include "engine/world/component_type.h"
#include "engine/world/variable_type.h"
#include "engine/world/xml_build_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace
{

// Pack ids are positions in packs_ and are stored as single bytes, so 255 packs give the ids 0 to
// 254.
const size_t MAX_PACKS = 255;
// Stands for no entity, no kind and no pack alike. It is never a valid index, so test for it
// before indexing entities_ or kinds_.
const int NONE = -1;
const uint8_t NEW_SCRIPT_KIND_FLAGS = 6; // a new kind's flags without the per-frame bit

struct KindVariable
{
    std::string name;
    uint32_t type_word;
};

// A kind from the built-in table arrives with its variables filled in. One from a System element
// starts empty and grows as its Variable and Script children are walked, so a component can be
// matched against what was declared before it.
struct KindInfo
{
    std::string name;
    std::vector<KindVariable> variables;

    // The first variable of a repeated name wins. The pointer leads into the vector, so it holds
    // only until a variable is added to this kind or the list of kinds grows.
    const KindVariable* Find(const std::string& variable) const
    {
        for (const KindVariable& v : variables)
        {
            if (v.name == variable)
            {
                return &v;
            }
        }
        return nullptr;
    }
};

// An entity's index in entities_ serves as its id, with 0 for the root. Entities are never
// removed, so ids stay good, but a reference to one does not outlive the creation of another.
struct ToolEntity
{
    std::string path;                     // dotted from the root, "" for the root
    std::vector<int> components;          // kind indices in slot order
    std::vector<KindVariable> attributes; // top-level attributes: name and type
    std::vector<std::string> child_names;
    bool ambiguous = false; // a sibling before it has its name: a path reaches that one instead
};

std::string Attribute(const XmlNode& node, const char* name, const char* fallback)
{
    return node.GetAttributeOr(name, fallback);
}

class Converter
{
  public:
    Converter(XmlBuildConversion& out, std::map<std::string, bool>& pack_use, bool final_pass)
        : out_(out), pack_use_(pack_use), final_pass_(final_pass)
    {
        for (const ComponentKindRow& row : ComponentKindTable)
        {
            KindInfo kind;
            kind.name = row.name;
            for (uint32_t i = 0; i < row.variable_count; ++i)
            {
                kind.variables.push_back({row.variables[i].name, row.variables[i].type_word});
            }
            kinds_.push_back(kind);
        }
    }

    // Writes the root's record, then walks the document as content of entity 0. When the first
    // child is the XML declaration, the content hangs below that node, so the walk steps into it.
    // A lone element goes straight to WalkElement, which is why this method has to close the child
    // list itself.
    void Run(const XmlNode& document)
    {
        ToolEntity root;
        entities_.push_back(root);
        // The first entity record of a stream stands for the root.
        BuildRecord& begin = Emit(TAG_ENTITY_BEGIN);
        begin.name = "Root";
        begin.byte = FLAG_BYTE_PRESENT | FLAG_BYTE_SHOW | FLAG_BYTE_ACTIVE;
        stream_entity_ = 0;
        if (!document.IsDeclaration() && document.GetName() != nullptr)
        {
            // The parser hands back a lone document element in place of the document: walk it itself.
            bool pushed = false;
            WalkElement(document, 0, NONE, pushed);
            PopChildren(pushed);
        }
        else
        {
            XmlNode body = document;
            if (body.GetChildNode(0).IsDeclaration())
            {
                body = body.GetChildNode(0);
            }
            WalkChildren(body, 0, NONE);
        }
    }

  private:
    // The returned reference is good only until the next Emit, which may move the vector. Callers
    // fill a record in completely before they do anything that could write another.
    BuildRecord& Emit(uint8_t tag)
    {
        out_.records.emplace_back();
        out_.records.back().tag = tag;
        return out_.records.back();
    }

    void Warn(const std::string& text)
    {
        if (final_pass_)
        {
            out_.warnings.push_back(text);
        }
    }

    int FindKind(const std::string& name) const
    {
        for (size_t i = 0; i < kinds_.size(); ++i)
        {
            if (kinds_[i].name == name)
            {
                return static_cast<int>(i);
            }
        }
        return NONE;
    }

    // The empty path finds the root. Entities whose name repeats a sibling's are passed over, so
    // of two children "Door" under "Hall" the path "Hall.Door" gives the first.
    int FindEntity(const std::string& path) const
    {
        for (size_t i = 0; i < entities_.size(); ++i)
        {
            if (entities_[i].path == path && !entities_[i].ambiguous)
            {
                return static_cast<int>(i);
            }
        }
        return NONE;
    }

    // Makes entity the stream's current entity.
    void Target(int entity)
    {
        // Nothing is written while the stream is already there, which keeps runs of records for
        // one entity free of selects. Call this before a record that applies to the current
        // entity, since walking children may have moved the stream elsewhere.
        if (stream_entity_ == entity)
        {
            return;
        }
        if (entities_[entity].ambiguous)
        {
            Warn("entity '" + entities_[entity].path +
                 "' shares its path with a sibling; its later records " + "reach the first one");
        }
        Emit(TAG_SELECT_ENTITY).name = entities_[entity].path;
        stream_entity_ = entity;
    }

    // Makes parent the entity that new entities are created under.
    void EnsureParent(int parent, bool& pushed)
    {
        // Siblings share one child list. For A holding B, followed by C, the stream reads begin
        // children, A, begin children, B, end children, C, end children: at C the root is still on
        // top of the stack, so nothing new is opened. The flag tells the caller's level that it
        // opened a list and has to close it.
        if (!stream_stack_.empty() && stream_stack_.back() == parent)
        {
            return;
        }
        Target(parent);
        Emit(TAG_BEGIN_CHILDREN);
        stream_stack_.push_back(parent);
        pushed = true;
    }

    void PopChildren(bool pushed)
    {
        if (pushed)
        {
            Emit(TAG_END_CHILDREN);
            stream_stack_.pop_back();
        }
    }

    // The id of the pack of that name, added (with its record) when create is set and it is new; NONE when
    // there is none or no more can be added.
    int PackId(const std::string& name, bool create)
    {
        for (size_t i = 0; i < packs_.size(); ++i)
        {
            if (packs_[i] == name)
            {
                return static_cast<int>(i);
            }
        }
        if (!create || packs_.size() >= MAX_PACKS)
        {
            return NONE;
        }
        packs_.push_back(name.empty() ? "Noname" : name);
        // The record goes out where the pack is first met, ahead of the record that will use its
        // id. A pack named only in a "packs" list has no entry in the map, so the lookup creates
        // one with false and the byte is 0.
        BuildRecord& pack = Emit(TAG_PACK);
        pack.name = name;
        pack.byte = pack_use_[name] ? 1 : 0;
        return static_cast<int>(packs_.size() - 1);
    }

    // One flag serves all children of the node, so the first Entity child opens the list and the
    // end of the loop closes it. Nothing is closed when no child opened one.
    void WalkChildren(const XmlNode& node, int entity, int kind)
    {
        bool pushed = false;
        for (int i = 0; i < node.GetChildCount(); ++i)
        {
            WalkElement(node.GetChildNode(i), entity, kind, pushed);
        }
        PopChildren(pushed);
    }

    // Exactly one of entity and kind is set in each call: System passes a kind and no entity, the
    // other walks pass an entity and no kind. Entity, Component and Array elements inside a System
    // therefore match no branch and are dropped, as is an element of an unknown name. Nodes
    // without a name, such as text, are skipped.
    void WalkElement(const XmlNode& element, int entity, int kind, bool& pushed)
    {
        const char* name_pointer = element.GetName();
        if (name_pointer == nullptr)
        {
            return;
        }
        const std::string name = name_pointer;
        const bool in_entity = entity != NONE;
        if (name == "Root" && in_entity)
        {
            if (entity != 0)
            {
                Warn("a Root element inside an entity: its presence refresh is not carried");
            }
            WalkChildren(element, entity, NONE);
        }
        else if (name == "Entity" && in_entity)
        {
            CreateEntity(element, entity, pushed);
        }
        else if (name == "Component" && in_entity)
        {
            AddComponent(element, entity);
        }
        else if (name == "Array" && in_entity)
        {
            FillArray(element, entity);
        }
        else if (name == "Variable" && in_entity)
        {
            EntityVariable(element, entity);
        }
        else if (name == "Variable" && kind != NONE)
        {
            KindVariableElement(element, kind);
        }
        else if (name == "Script" && (in_entity || kind != NONE))
        {
            Script(element, entity, kind);
        }
        else if (name == "Resource")
        {
            Resource(element);
        }
        else if (name == "System")
        {
            System(element);
        }
        else if (name == "Pack")
        {
            const std::string pack = Attribute(element, "name", "Noname");
            // Each Pack element overwrites the flag in the first pass, so the last one of a name
            // stands. The second pass must leave the map alone, because the record is written at
            // the pack's first mention, perhaps before that last element.
            if (!final_pass_)
            {
                pack_use_[pack] = XmlBoolean(element.GetAttributeOr("use_pack", "false"));
            }
            PackId(pack, true);
        }
        else if (name == "EntityPacks")
        {
            EntityPacks(element);
        }
        else if (name == "EntityComponents")
        {
            // Only entities created earlier in the walk can be found. When there is no match the
            // element is skipped with its whole content and without a warning.
            const int target = FindEntity(Attribute(element, "path", "###_###"));
            if (target != NONE)
            {
                WalkChildren(element, target, NONE);
            }
        }
        else if (name == "TextsFile")
        {
            Emit(TAG_TEXTS_FILE).name = Attribute(element, "filename", "");
        }
        else if (name == "IgnorePackFiles")
        {
            Emit(TAG_IGNORE_PACK_FILES).byte = XmlBoolean(element.GetAttributeOr("value", "false")) ? 1 : 0;
        }
        else if (name == "DataDirectory" || name == "DubbingDirectory")
        {
            Warn(name + " is not carried by binary builds");
        }
    }

    // The entity's own record comes first, then its pack memberships, then its children. The
    // parent's child list has to be open before the begin record, as that record itself names no
    // parent.
    void CreateEntity(const XmlNode& element, int parent, bool& pushed)
    {
        const std::string name = Attribute(element, "name", "Noname");
        uint8_t flags = 0;
        flags |= XmlBoolean(element.GetAttributeOr("present", "true")) ? FLAG_BYTE_PRESENT : 0;
        flags |= XmlBoolean(element.GetAttributeOr("show", "true")) ? FLAG_BYTE_SHOW : 0;
        flags |= XmlBoolean(element.GetAttributeOr("active", "true")) ? FLAG_BYTE_ACTIVE : 0;
        EnsureParent(parent, pushed);
        BuildRecord& begin = Emit(TAG_ENTITY_BEGIN);
        begin.name = name;
        begin.byte = flags;

        ToolEntity child;
        const std::string& parent_path = entities_[parent].path;
        // Children of the root take their bare name, so no path starts with a dot: "Hall" under
        // the root, "Hall.Door" below it.
        child.path = parent == 0 ? name : parent_path + "." + name;
        for (const std::string& sibling : entities_[parent].child_names)
        {
            child.ambiguous = child.ambiguous || sibling == name;
        }
        entities_[parent].child_names.push_back(name);
        entities_.push_back(child);
        const int id = static_cast<int>(entities_.size() - 1);
        // Beginning an entity makes it the stream's current one, so the records that follow need
        // no select.
        stream_entity_ = id;

        std::vector<uint8_t> ids;
        for (const std::string& pack : XmlPackNames(element.GetAttributeOr("packs", "")))
        {
            const int pack_id = PackId(pack, true);
            // A pack listed twice is kept once. Packs beyond the limit come back as NONE and are
            // left out of the list.
            if (pack_id != NONE && std::find(ids.begin(), ids.end(), pack_id) == ids.end())
            {
                ids.push_back(static_cast<uint8_t>(pack_id));
            }
        }
        EmitPacks(id, ids);
        WalkChildren(element, id, NONE);
    }

    // The component takes the next slot of its entity, and its attributes become value records
    // right behind it. Attributes that name no variable of the kind are ignored without a warning.
    void AddComponent(const XmlNode& element, int entity)
    {
        const XmlAttribute first = element.GetAttributeAt(0);
        // The kind is the value of the first attribute, whatever that attribute is called, so the
        // order of attributes in the XML matters. Without attributes the name falls back to
        // "Noname".
        const std::string kind_name = first.name != nullptr ? (first.value ? first.value : "") : "Noname";
        const int kind = FindKind(kind_name);
        if (kind == NONE)
        {
            // Its variables' types are the kind's, which nothing here knows, so its values cannot be written.
            Warn("component of the unknown kind '" + kind_name + "' in entity '" + entities_[entity].path +
                 "' is left out with its values");
            return;
        }
        Target(entity);
        Emit(TAG_ADD_COMPONENT).name = kind_name;
        // Has to be taken before the kind is added to the list: with two components already there,
        // the new one gets slot 2.
        stream_component_ = {entity, static_cast<int>(entities_[entity].components.size())};
        entities_[entity].components.push_back(kind);
        for (int i = 1; i < element.GetAttributeCount(); ++i)
        {
            const XmlAttribute attribute = element.GetAttributeAt(i);
            const KindVariable* variable = attribute.name ? kinds_[kind].Find(attribute.name) : nullptr;
            if (variable == nullptr)
            {
                continue;
            }
            const uint32_t type = TypeOf(variable->type_word);
            // A new component's arrays are empty; struct and script code take no attribute value.
            if (IsArrayType(type) || type == VARIABLE_STRUCT || type == VARIABLE_SCRIPT_CODE ||
                type == VARIABLE_WORD || type == VARIABLE_NONE)
            {
                continue;
            }
            BuildRecord& value = Emit(TAG_COMPONENT_VALUE);
            value.name = attribute.name;
            value.type = static_cast<uint8_t>(type);
            XmlValue(attribute.value, variable->type_word, true, value.value);
        }
        // Child elements belong to the entity, not to the component. An Array among them can fill
        // this component because it is still the last one added.
        WalkChildren(element, entity, NONE);
    }

    // Looks for the name in the components first, in slot order, and then in the entity's
    // top-level attributes. The first match decides, even when it turns out to take no indexed
    // values, and a name found nowhere writes nothing.
    void FillArray(const XmlNode& element, int entity)
    {
        const std::string name = Attribute(element, "name", "Noname");
        // Text that is no number, zero and negative sizes all give 0, and 40000 is cut to 32767.
        // Elements are read from the attributes m0, m1 and so on, with "0" for each one absent.
        const long size_text = std::strtol(element.GetAttributeOr("size", "0"), nullptr, 10);
        const uint32_t size =
            size_text > 0 ? static_cast<uint32_t>(size_text > 0x7FFF ? 0x7FFF : size_text) : 0;
        auto element_text = [&element](uint32_t i)
        { return element.GetAttributeOr(("m" + std::to_string(i)).c_str(), "0"); };
        const ToolEntity& owner = entities_[entity];
        for (size_t slot = 0; slot < owner.components.size(); ++slot)
        {
            const KindVariable* variable = kinds_[owner.components[slot]].Find(name);
            if (variable == nullptr)
            {
                continue;
            }
            const uint32_t type = TypeOf(variable->type_word);
            if (IsArrayType(type))
            {
                const std::pair<int, int> component(entity, static_cast<int>(slot));
                // A component array record carries a name but no slot, so it is written only while
                // the matched component is the last one added. filled_ remembers each array
                // already written, and a second filling is refused.
                if (stream_component_ != component || filled_.count({entity, static_cast<int>(slot), name}))
                {
                    Warn("array '" + name + "' of entity '" + owner.path +
                         "' is not the last component's first filling; left out");
                    return;
                }
                filled_.insert({entity, static_cast<int>(slot), name});
                Target(entity);
                BuildRecord& array = Emit(TAG_COMPONENT_ARRAY);
                array.name = name;
                array.type = static_cast<uint8_t>(type);
                array.number = size;
                for (uint32_t i = 0; i < size; ++i)
                {
                    array.elements.emplace_back();
                    XmlValue(element_text(i), ElementTypeOf(type), false, array.elements.back());
                }
            }
            else if (IsVectorType(type))
            {
                // Indices on a vector variable address its floats.
                for (uint32_t i = 0; i < size && i < VectorLength(type); ++i)
                {
                    EmitElementValue(entity, name, i, VARIABLE_FLOAT, element_text(i));
                }
            }
            return;
        }
        for (const KindVariable& attribute : owner.attributes)
        {
            if (attribute.name != name)
            {
                continue;
            }
            const uint32_t type = TypeOf(attribute.type_word);
            const uint32_t element_type = IsArrayType(type)    ? ElementTypeOf(type)
                                          : IsVectorType(type) ? VARIABLE_FLOAT
                                                               : type;
            // An array attribute takes as many elements as the XML gives, a vector at most its
            // length and a plain value just m0. With size 4 on a plain value the loop therefore
            // runs once.
            const uint32_t count = IsArrayType(type) ? size : IsVectorType(type) ? VectorLength(type) : 1;
            if (element_type == VARIABLE_STRUCT)
            {
                return;
            }
            for (uint32_t i = 0; i < size && i < count; ++i)
            {
                EmitElementValue(entity, name, i, element_type, element_text(i));
            }
            return;
        }
    }

    // The index travels inside the name, so element 2 of "points" is addressed as "points[2]". The
    // type is that of the element, not of the variable holding it.
    void EmitElementValue(int entity, const std::string& name, uint32_t index, uint32_t type,
                          const char* text)
    {
        Target(entity);
        BuildRecord& value = Emit(TAG_ENTITY_VALUE);
        value.name = name + "[" + std::to_string(index) + "]";
        value.type = static_cast<uint8_t>(type);
        XmlValue(text, type, false, value.value);
    }

    // Elements with no known type write nothing. A container writes its attribute without a value
    // and then its children between a begin and an end record.
    void EntityVariable(const XmlNode& element, int entity)
    {
        const std::string name = Attribute(element, "name", "Noname");
        const uint32_t type = XmlVariableType(element.GetAttributeOr("type", "none"));
        if (type == VARIABLE_NONE)
        {
            return;
        }
        Target(entity);
        // Only variables outside any container are remembered, because FillArray looks names up in
        // that flat list.
        if (variable_depth_ == 0)
        {
            entities_[entity].attributes.push_back({name, type});
        }
        BuildRecord& attribute = Emit(TAG_ENTITY_ATTRIBUTE);
        attribute.name = name;
        attribute.type = static_cast<uint8_t>(type);
        if (IsContainerType(type))
        {
            Emit(TAG_BEGIN_NESTED);
            ++variable_depth_;
            WalkChildren(element, entity, NONE);
            --variable_depth_;
            // The nested walk may have ended on another entity, so the stream is brought back
            // before the container is closed.
            Target(entity);
            Emit(TAG_END_NESTED);
            return;
        }
        XmlValue(element.GetAttributeOr("value", "0"), type, false, attribute.value);
    }

    // Declares a variable of a script kind, with its default value unless it is an array, which is
    // declared without elements. Struct variables are left out, so components of the kind do not
    // know them either.
    void KindVariableElement(const XmlNode& element, int kind)
    {
        const std::string name = Attribute(element, "name", "Noname");
        const uint32_t type = XmlVariableType(element.GetAttributeOr("type", "none"));
        if (type == VARIABLE_NONE || type == VARIABLE_STRUCT)
        {
            return;
        }
        AddKindVariable(kind, name, type);
        BuildRecord& variable = Emit(TAG_SCRIPT_KIND_VARIABLE);
        variable.name = name;
        variable.type = static_cast<uint8_t>(type);
        if (!IsArrayType(type))
        {
            XmlValue(element.GetAttributeOr("value", "0"), type, false, variable.value);
        }
    }

    // Registers the variable so that later components of the kind can match their attributes
    // against it. This writes no record: the caller does that.
    void AddKindVariable(int kind, const std::string& name, uint32_t type)
    {
        kinds_[kind].variables.push_back({name, type});
        // A kind variable record also writes the current component's variable of that name.
        if (stream_component_.first != NONE)
        {
            const ToolEntity& owner = entities_[stream_component_.first];
            if (kinds_[owner.components[stream_component_.second]].Find(name) != nullptr)
            {
                Warn("kind variable '" + name + "' also writes the variable of the last component added");
            }
        }
    }

    // The same element makes an attribute of an entity or a variable of a kind, depending on where
    // it stands. A script with missing or empty bytecode still gets its record, with no bytes in
    // it.
    void Script(const XmlNode& element, int entity, int kind)
    {
        const std::string name = Attribute(element, "name", "Noname");
        std::vector<uint8_t> code;
        const char* text = element.GetAttribute("bytecode");
        if (text != nullptr && text[0] != '\0')
        {
            const int size = XmlBase64::DecodeSize(text);
            if (size > 0)
            {
                code.resize(static_cast<size_t>(size));
                XmlBase64::Decode(text, code.data(), size);
            }
        }
        if (entity != NONE)
        {
            if (variable_depth_ > 0)
            {
                Warn("script '" + name + "' inside a container lands in the container");
            }
            Target(entity);
            BuildRecord& attribute = Emit(TAG_ENTITY_ATTRIBUTE);
            attribute.name = name;
            attribute.type = VARIABLE_SCRIPT_CODE;
            attribute.value.bytes = code;
            return;
        }
        AddKindVariable(kind, name, VARIABLE_SCRIPT_CODE);
        BuildRecord& variable = Emit(TAG_SCRIPT_KIND_VARIABLE);
        variable.name = name;
        variable.type = VARIABLE_SCRIPT_CODE;
        variable.value.bytes = code;
    }

    void Resource(const XmlNode& element)
    {
        const XmlResourceType type = XmlResourceTypeOf(element.GetAttributeOr("type", "none"));
        if (type.resource_type == 0)
        {
            return;
        }
        // The packs are resolved before the resource record is emitted, because a new pack writes
        // a record of its own. Emitting the resource first would leave its reference dangling and
        // put the pack behind its user.
        std::vector<uint8_t> ids;
        for (const std::string& pack : XmlPackNames(element.GetAttributeOr("packs", "")))
        {
            const int pack_id = PackId(pack, true);
            if (pack_id != NONE && std::find(ids.begin(), ids.end(), pack_id) == ids.end())
            {
                ids.push_back(static_cast<uint8_t>(pack_id));
            }
        }
        BuildRecord& resource = Emit(TAG_RESOURCE);
        resource.name = Attribute(element, "name", "Noname");
        resource.byte = static_cast<uint8_t>(type.resource_type);
        resource.type = static_cast<uint8_t>(type.pack_type);
        resource.ids = ids;
    }

    // Defines a kind and walks its content with no entity set. A name already taken, by the
    // built-in table or an earlier System, is refused with its whole content, so kind names stay
    // unique.
    void System(const XmlNode& element)
    {
        const std::string name = Attribute(element, "name", "Noname");
        if (FindKind(name) != NONE)
        {
            Warn("kind '" + name + "' is defined already; a binary build cannot change it");
            return;
        }
        uint8_t flags = NEW_SCRIPT_KIND_FLAGS;
        const std::pair<const char*, int> bits[] = {{"event_update", EVENT_FLAG_FRAME},
                                                    {"event_key", EVENT_FLAG_KEY},
                                                    {"event_motion", EVENT_FLAG_MOUSE},
                                                    {"event_message", EVENT_FLAG_MESSAGE}};
        for (const auto& bit : bits)
        {
            if (XmlBoolean(element.GetAttributeOr(bit.first, "false")))
            {
                flags |= static_cast<uint8_t>(1 << bit.second);
            }
        }
        BuildRecord& kind = Emit(TAG_SCRIPT_KIND);
        kind.name = name;
        kind.byte = flags;
        // The priority is kept as 32 unsigned bits, so -5 is stored as 4294967291.
        kind.number =
            static_cast<uint32_t>(std::strtol(element.GetAttributeOr("system_priority", "30"), nullptr, 10));
        KindInfo info;
        info.name = name;
        kinds_.push_back(info);
        // The kind is passed on as an index because a System nested inside it can make kinds_ grow
        // and move.
        WalkChildren(element, NONE, static_cast<int>(kinds_.size() - 1));
    }

    // Adds packs to an entity made earlier. Unlike the packs of an Entity or Resource element,
    // unknown names are not created here but skipped, and memberships the entity already has are
    // not written again.
    void EntityPacks(const XmlNode& element)
    {
        const int entity = FindEntity(Attribute(element, "path", "###_###"));
        if (entity == NONE)
        {
            return;
        }
        std::vector<uint8_t> ids;
        for (const std::string& pack : XmlPackNames(element.GetAttributeOr("packs", "")))
        {
            const int pack_id = PackId(pack, false);
            if (pack_id != NONE && std::find(ids.begin(), ids.end(), pack_id) == ids.end() &&
                !HasPack(entity, static_cast<uint8_t>(pack_id)))
            {
                ids.push_back(static_cast<uint8_t>(pack_id));
            }
        }
        if (entity == 0 && !ids.empty())
        {
            Warn("packs given to the root by EntityPacks are loaded by the XML build at once, not by the "
                 "twin");
        }
        EmitPacks(entity, ids);
    }

    bool HasPack(int entity, uint8_t id) const { return memberships_.count({entity, id}) != 0; }

    // The one place where memberships are written, so the record and the set that HasPack reads
    // stay in step. An empty list writes nothing, not even a select.
    void EmitPacks(int entity, const std::vector<uint8_t>& ids)
    {
        if (ids.empty())
        {
            return;
        }
        Target(entity);
        Emit(TAG_ENTITY_PACKS).ids = ids;
        for (uint8_t id : ids)
        {
            memberships_.insert({entity, id});
        }
    }

    XmlBuildConversion& out_;
    std::map<std::string, bool>& pack_use_;
    bool final_pass_;
    std::vector<KindInfo> kinds_;
    std::vector<ToolEntity> entities_;
    std::vector<std::string> packs_;
    std::set<std::pair<int, uint8_t>> memberships_;
    std::set<std::tuple<int, int, std::string>> filled_;
    // These four follow the stream rather than the XML. stream_entity_ is where value records
    // land, while the top of stream_stack_ is the parent new entities go under, and the two often
    // differ. stream_component_ pairs an entity with a slot and outlasts a change of entity.
    int stream_entity_ = NONE;
    std::vector<int> stream_stack_;
    std::pair<int, int> stream_component_{NONE, NONE};
    int variable_depth_ = 0;
};

} // namespace

// The target is cleared first, so after a failure it is empty and holds nothing of an earlier
// conversion.
bool ConvertXmlBuild(const char* xml_text, XmlBuildConversion& conversion)
{
    conversion = XmlBuildConversion();
    XmlResults results = {};
    const XmlNode document = XmlNode::ParseString(xml_text, nullptr, &results);
    if (document.IsEmpty() || results.error == XML_WARNING_NO_XML_TAG)
    {
        return false;
    }
    // The first pass learns each pack's final "use_pack" (the last Pack element of a name wins), which
    // the second writes into the pack's one record.
    std::map<std::string, bool> pack_use;
    XmlBuildConversion first;
    // Each pass needs a fresh Converter, since the packs, entities and kinds gathered by the first
    // would be taken as already defined. Its records are thrown away and only the map is kept.
    Converter(first, pack_use, false).Run(document);
    Converter(conversion, pack_use, true).Run(document);
    return true;
}

// Runs the same records through a counting writer and a real one, so the buffer is sized once.
// Both loops must write alike, with the same editor_mode, or the count would not fit.
std::vector<uint8_t> EncodeBuild(const std::vector<BuildRecord>& records, uint8_t editor_mode)
{
    BuildWriter counter;
    counter.StartCounting();
    for (const BuildRecord& record : records)
    {
        counter.WriteRecord(record, editor_mode);
    }
    BuildWriter writer;
    // The extra byte is for the end tag: records of 40 bytes take a buffer of 41.
    writer.StartMemory(counter.GetPosition() + 1);
    for (const BuildRecord& record : records)
    {
        writer.WriteRecord(record, editor_mode);
    }
    writer.WriteU8(TAG_END);
    return writer.GetMemory();
}
