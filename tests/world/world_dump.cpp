/*
 * Writes the state of a World as plain text, in a fixed order of sections, so that two worlds can
 * be compared as strings. DumpWorld walks the entity tree first, where DumpEntity prints an
 * entity's flags, packs, components and attributes before its children, and then lists packs,
 * resources, chosen texts and component kinds. Values take one path: ReadText picks a buffer that
 * fits the type, a getter passed by the caller fills it, and ValueText formats it.
 */
#include "world/world_dump.h"

#include "world/build_test_text.h"

#include "engine/host/services/core_render.h"
#include "engine/render/api/render_api.h"
#include "engine/world/component_type.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace
{

// Kinds with an index below this are left out of the kind list at the end of the dump; their
// instances still appear under their entities.
const uint32_t BUILT_IN_KINDS = 35;

// value holds one value of type in its buffer form.
std::string ValueText(World& world, uint32_t type, const void* value)
{
    // A new type needs a case here and in ReadText: without one there, ReadText answers "-" and
    // never gets this far.
    switch (type)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
        return std::to_string(*static_cast<const int32_t*>(value));
    case VARIABLE_BOOLEAN:
        return *static_cast<const uint8_t*>(value) ? "true" : "false";
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        return "(" +
               FloatsText(static_cast<const float*>(value), type == VARIABLE_FLOAT ? 1 : VectorLength(type)) +
               ")";
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
        return "\"" + std::string(static_cast<const EngineString*>(value)->CStr()) + "\"";
    case VARIABLE_ENTITY_ID:
    {
        // Both the stored path and the path of the entity the handle reaches now are printed, so a
        // handle that names nothing shows as: entity 'Thing' -> none.
        const EntityIdValue* id = static_cast<const EntityIdValue*>(value);
        Entity* target = world.GetEntity(id->handle);
        return "entity '" + std::string(id->path.CStr()) + "' -> " +
               (target ? "'" + std::string(world.BuildEntityPath(target).CStr()) + "'" : "none");
    }
    case VARIABLE_SCRIPT_CODE:
    {
        const ScriptCodeValue* code = static_cast<const ScriptCodeValue*>(value);
        std::string bytes = "code[";
        const uint8_t* data = world.GetValuePool().BlockData(code->code);
        // A null block gives "code[]" whatever the size says; three bytes 1, 2 and 3 give
        // "code[1,2,3]".
        for (uint32_t i = 0; data != nullptr && i < code->size; ++i)
        {
            bytes += std::to_string(data[i]) + (i + 1 < code->size ? "," : "");
        }
        return bytes + "]";
    }
    default:
        return "?";
    }
}

// One value read by a getter into the buffer of its type.
template <typename Get> std::string ReadText(World& world, uint32_t type, Get get)
{
    // One local for each buffer form, of which a call uses one. They stay alive until ValueText
    // has made its string, so the getter may fill them in place. Four floats are enough for the
    // longest vector.
    int32_t integer = 0;
    uint8_t boolean = 0;
    float floats[4] = {0, 0, 0, 0};
    EngineString text;
    EntityIdValue id;
    ScriptCodeValue code;
    void* buffer = nullptr;
    switch (type)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
        buffer = &integer;
        break;
    case VARIABLE_BOOLEAN:
        buffer = &boolean;
        break;
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        buffer = floats;
        break;
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
        buffer = &text;
        break;
    case VARIABLE_ENTITY_ID:
        buffer = &id;
        break;
    case VARIABLE_SCRIPT_CODE:
        buffer = &code;
        break;
    default:
        return "-";
    }
    get(buffer);
    return ValueText(world, type, buffer);
}

// Prints the entries of one attribute list; list 0 is the entity's outermost one. Structs and
// arrays are printed by calling this again with their own code as the list.
void DumpAttributes(World& world, Entity& entity, VariableCode list, const std::string& indent,
                    std::ostream& out)
{
    const uint32_t count = entity.GetElementCount(list);
    for (uint32_t i = 0; i < count; ++i)
    {
        const VariableCode code = entity.GetElementCode(list, i);
        // The type number starts at bit 26: a code that begins with 0x0E shifts down to 3, and the
        // two bits below the type drop out.
        const uint32_t type = (code >> 26) & VARIABLE_TYPE_MASK;
        const char* name = entity.GetVariableName(code);
        out << indent << "attribute '" << (name ? name : "") << "' type " << type;
        // A container has no single value to read, so its line ends after the type and its entries
        // follow, two spaces deeper. An empty one leaves just its own line.
        if (IsContainerType(type))
        {
            out << "\n";
            DumpAttributes(world, entity, code, indent + "  ", out);
            continue;
        }
        out << " = " << ReadText(world, type, [&](void* buffer) { entity.GetValue(code, buffer); }) << "\n";
    }
}

void DumpComponent(World& world, ComponentHandle handle, const std::string& indent, std::ostream& out)
{
    // The upper 16 bits of the handle give the kind and the lower 16 the instance: 0x00040002 is
    // instance 2 of kind 4.
    ComponentType* kind = world.GetComponentType(handle >> 16);
    if (kind == nullptr)
    {
        out << indent << "component of no kind\n";
        return;
    }
    const uint32_t instance = handle & 0xFFFF;
    out << indent << "component " << kind->GetName().CStr() << "\n";
    for (uint32_t v = 0; v < kind->GetVariableCount(); ++v)
    {
        const VariableDescriptor* variable = kind->GetVariable(v);
        const uint32_t type = variable->Type();
        out << indent << "  " << variable->name.CStr() << " = ";
        // Arrays are read one element at a time with the element's type, since ReadText has
        // buffers for single values only. An array without elements prints as [].
        if (IsArrayType(type))
        {
            const uint32_t elements = kind->GetArrayCount(instance, v);
            out << "[";
            for (uint32_t e = 0; e < elements; ++e)
            {
                out << (e ? ", " : "")
                    << ReadText(world, ElementTypeOf(type),
                                [&](void* buffer) { kind->GetInstanceValue(instance, v, buffer, e); });
            }
            out << "]\n";
            continue;
        }
        // The first eight characters decide, so every non-array variable whose name starts this
        // way is reduced to "handle" or "none".
        if (std::strncmp(variable->name.CStr(), "@render_", 8) == 0)
        {
            // A render handle's number follows the order in which the render core made its objects, which
            // differs between equal worlds built along different roads: only whether there is one counts.
            int32_t render_handle = 0;
            kind->GetInstanceValue(instance, v, &render_handle, 0);
            out << (render_handle != 0 ? "handle" : "none") << "\n";
            continue;
        }
        out << ReadText(world, type, [&](void* buffer) { kind->GetInstanceValue(instance, v, buffer, 0); })
            << "\n";
    }
}

// Depth first: everything of this entity is written before its first child, and each level is
// indented by two more spaces.
void DumpEntity(World& world, Entity& entity, const std::string& indent, std::ostream& out)
{
    out << indent << "entity '" << world.BuildEntityPath(&entity).CStr() << "' flags";
    for (int flag = 0; flag < 24; ++flag)
    {
        // Flags come in groups of eight, each closed by a space, so the last group already
        // separates itself from the word that follows.
        out << (entity.GetFlag(flag) ? "1" : "0") << (flag % 8 == 7 ? " " : "");
    }
    uint8_t packs[255];
    const int pack_count = entity.GetPacks(packs, 255);
    out << "packs";
    for (int i = 0; i < pack_count; ++i)
    {
        Pack* pack = world.GetCore()->GetPack(packs[i]);
        out << " " << (pack ? pack->name.CStr() : "?");
    }
    out << "\n";
    for (uint32_t slot = 0; slot < entity.GetComponentCount(); ++slot)
    {
        DumpComponent(world, entity.GetComponentHandle(slot), indent + "  ", out);
    }
    DumpAttributes(world, entity, 0, indent + "  ", out);
    const EntityHandle handle = entity.GetHandle();
    for (uint32_t i = 0;; ++i)
    {
        // The entity is looked up by its handle again on every pass, and the child count is read
        // afresh. The loop ends when the handle no longer names an entity as well as when the
        // children run out.
        Entity* self = world.GetEntity(handle);
        Entity* child = self != nullptr && i < self->GetChildCount() ? self->GetChild(i) : nullptr;
        if (child == nullptr)
        {
            break;
        }
        DumpEntity(world, *child, indent + "  ", out);
    }
}

} // namespace

// Texts are dumped only for the keys the caller passes, in that order, so two dumps are comparable
// only when made with the same keys. The world must have a core; without a root the entity section
// is simply absent.
std::string DumpWorld(World& world, const std::vector<std::string>& text_keys)
{
    std::ostringstream out;
    if (Entity* root = world.GetRoot())
    {
        DumpEntity(world, *root, "", out);
    }
    CoreRender& core = *world.GetCore();
    for (uint32_t i = 0; i < core.GetPackCount(); ++i)
    {
        Pack* pack = core.GetPack(i);
        out << "pack " << i << " '" << pack->name.CStr() << "' from file " << int(pack->from_file)
            << " requests " << pack->requests << " loaded " << int(pack->loaded) << "\n";
    }
    for (int pack_type = 10; pack_type <= 17; ++pack_type)
    {
        // Handle 0 both starts the walk and marks its end; in between, each handle leads to the
        // next resource of the same pack type.
        for (ResourceHandle res = getNextResourceOfPackType(pack_type, 0); res != 0;
             res = getNextResourceOfPackType(pack_type, res))
        {
            out << "resource '" << getResourceName(res) << "' type " << getResourceType(res) << " pack type "
                << pack_type << " packs";
            for (int p = 0; p < getResourcePackCount(res); ++p)
            {
                out << " " << getResourcePack(res, p);
            }
            out << "\n";
        }
    }
    for (const std::string& key : text_keys)
    {
        const TextEntry* entry = core.FindText(HashName(key.c_str()));
        out << "text '" << key << "'";
        if (entry == nullptr)
        {
            out << " none\n";
            continue;
        }
        out << " value " << entry->GetValue() << " packs " << entry->GetPackCount();
        // Empty columns are printed too, as [], so a text that moved to another column changes the
        // dump.
        for (int c = 0; c < TextEntry::COLUMN_COUNT; ++c)
        {
            out << " [" << entry->GetColumn(c) << "]";
        }
        out << "\n";
    }
    // Nothing is listed when the world has no more than the first 35 kinds.
    for (uint32_t k = BUILT_IN_KINDS; k < world.GetComponentTypeCount(); ++k)
    {
        ComponentType* kind = world.GetComponentType(k);
        out << "kind " << k << " '" << kind->GetName().CStr() << "' code " << kind->GetKindCode() << " order "
            << kind->GetUpdateOrder() << " flags " << int(kind->GetEventFlags()) << " instances "
            << kind->GetInstanceCount() << "\n";
        for (uint32_t v = 0; v < kind->GetVariableCount(); ++v)
        {
            const VariableDescriptor* variable = kind->GetVariable(v);
            const uint32_t type = variable->Type();
            // The whole type word is printed here, while the masked type only chooses how the
            // default is read. Arrays show [] without a read, as ReadText has no buffer for them.
            out << "  " << variable->name.CStr() << " type " << variable->type_word << " default "
                << (IsArrayType(type)
                        ? std::string("[]")
                        : ReadText(world, type, [&](void* buffer) { kind->GetVariableDefault(v, buffer); }))
                << "\n";
        }
    }
    out << "texts file '" << world.GetTextsFile().CStr() << "'\n";
    return out.str();
}
