/*
 * Turns the words and attribute texts of an XML build into type codes and values. The word lookups
 * scan small constant tables and fall back to a zero or none result, so an unknown word is no
 * error here. XmlNumber does the numeric conversion and XmlValue builds on it, adding only the
 * types kept as text, so both give the same numbers for the same input. Nothing here keeps state
 * between calls.
 */
#include "engine/world/xml_build_values.h"

#include "engine/host/base/engine_string.h"
#include "engine/world/decimal_text.h"
#include "engine/world/enum_names.h"
#include "engine/world/variable_type.h"

#include <cstring>

namespace
{

struct NamedType
{
    const char* word;
    uint32_t type;
};

// Words must match in full and in case. Note the uneven spelling: "boolean" but "array_bool", so
// "array_boolean" gives VARIABLE_NONE.
const NamedType VARIABLE_TYPE_WORDS[] = {
    {"integer", VARIABLE_INTEGER},
    {"boolean", VARIABLE_BOOLEAN},
    {"float", VARIABLE_FLOAT},
    {"vector2", VARIABLE_VECTOR2},
    {"vector3", VARIABLE_VECTOR3},
    {"vector4", VARIABLE_VECTOR4},
    {"struct", VARIABLE_STRUCT},
    {"string", VARIABLE_STRING},
    {"entity_id", VARIABLE_ENTITY_ID},
    {"resource_id", VARIABLE_RESOURCE_ID},
    {"array_integer", VARIABLE_ARRAY_OF_INTEGER},
    {"array_bool", VARIABLE_ARRAY_OF_BOOLEAN},
    {"array_float", VARIABLE_ARRAY_OF_FLOAT},
    {"array_vector2", VARIABLE_ARRAY_OF_VECTOR2},
    {"array_vector3", VARIABLE_ARRAY_OF_VECTOR3},
    {"array_vector4", VARIABLE_ARRAY_OF_VECTOR4},
    {"array_struct", VARIABLE_ARRAY_OF_STRUCT},
    {"array_string", VARIABLE_ARRAY_OF_STRING},
    {"array_entity_id", VARIABLE_ARRAY_OF_ENTITY_ID},
    {"array_resource_id", VARIABLE_ARRAY_OF_RESOURCE_ID},
};

struct NamedResource
{
    const char* word;
    XmlResourceType type;
};

// Each pair is resource type, then pack type. Neither number alone identifies a word: "emo" and
// "epa" share resource type 1, and seven words share pack type 17.
const NamedResource RESOURCE_TYPE_WORDS[] = {
    {"eim", {7, 10}},  {"eia", {11, 10}}, {"emo", {1, 12}},  {"ean", {3, 13}},
    {"esa", {14, 14}}, {"epa", {1, 17}},  {"efo", {16, 17}}, {"epi", {9, 17}},
    {"ema", {4, 17}},  {"efi", {19, 17}}, {"ete", {18, 17}},
};

const uint32_t FIRST_ENUM_HINT = 2;
const uint32_t LAST_ENUM_HINT = 14;

} // namespace

uint32_t XmlVariableType(const char* word)
{
    if (word == nullptr)
    {
        return VARIABLE_NONE;
    }
    // Every "Variable" element passes here: the first letter rules out most words before a comparison.
    for (const NamedType& entry : VARIABLE_TYPE_WORDS)
    {
        if (entry.word[0] == word[0] && std::strcmp(word, entry.word) == 0)
        {
            return entry.type;
        }
    }
    return VARIABLE_NONE;
}

XmlResourceType XmlResourceTypeOf(const char* word)
{
    for (const NamedResource& entry : RESOURCE_TYPE_WORDS)
    {
        if (word != nullptr && std::strcmp(word, entry.word) == 0)
        {
            return entry.type;
        }
    }
    return {0, 0};
}

bool XmlBoolean(const char* text)
{
    // Byte by byte, each stopping at a NUL: every entity's three flags pass here, where a library call costs
    // more than the compare.
    return text != nullptr && text[0] == 't' && text[1] == 'r' && text[2] == 'u' && text[3] == 'e' &&
           text[4] == '\0';
}

bool XmlNumber(const char* text, uint32_t type_word, bool enum_names, int32_t& integer, float (&floats)[4])
{
    // Cleared before the switch, so a type without a number leaves zeros rather than the caller's
    // old values.
    integer = 0;
    floats[0] = floats[1] = floats[2] = floats[3] = 0;
    const char* t = text != nullptr ? text : "";
    const uint32_t type = type_word & VARIABLE_TYPE_MASK;
    // The hint sits above the low byte: a type word with 0x0300 in its hint bits gives 3, which is
    // inside the enumeration range.
    const uint32_t hint = (type_word & VARIABLE_HINT_MASK) >> 8;
    switch (type)
    {
    case VARIABLE_INTEGER:
    {
        // Only enumeration-typed variables look their text up as a name.
        integer = DecimalInteger(t);
        if (enum_names && hint >= FIRST_ENUM_HINT && hint <= LAST_ENUM_HINT)
        {
            int32_t named = 0;
            // A failed lookup keeps the decimal value, so an enumeration variable may also be
            // written as a plain number such as "3".
            if (LookupEnumText(t, named))
            {
                integer = named;
            }
        }
        return true;
    }
    case VARIABLE_BOOLEAN:
        integer = XmlBoolean(t) ? 1 : 0;
        return true;
    case VARIABLE_FLOAT:
        floats[0] = DecimalFloat(t);
        return true;
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        // The component count comes from the type code: VARIABLE_VECTOR3 gives 1 + 2 = 3. This
        // relies on the three vector codes being consecutive.
        DecimalFloats(t, floats, static_cast<int>(type - VARIABLE_VECTOR2) + 2);
        return true;
    default:
        return false;
    }
}

void XmlValue(const char* text, uint32_t type_word, bool enum_names, BuildValue& value)
{
    value.Clear();
    // True means the type is numeric, not that the text held digits.
    if (XmlNumber(text, type_word, enum_names, value.integer, value.floats))
    {
        return;
    }
    switch (type_word & VARIABLE_TYPE_MASK)
    {
    case VARIABLE_STRING:
    case VARIABLE_ENTITY_ID:
    case VARIABLE_RESOURCE_ID:
        value.text = text != nullptr ? text : "";
        break;
    // Structs, arrays and unknown types keep the cleared value.
    default:
        break;
    }
}

std::vector<std::string> XmlPackNames(const char* list)
{
    std::vector<std::string> names;
    // The name lies in a buffer that the next piece overwrites, so each one is copied into its own
    // string. "a;;b" gives "a" and "b".
    ForEachXmlPackName(list, [&names](const char* name) { names.emplace_back(name); });
    return names;
}
