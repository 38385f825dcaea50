#pragma once

// The words and values of XML builds: "Variable" type names, "Resource" type names, boolean and numeric
// attribute texts, and ";"-separated pack lists. The engine's XML build reader and the build writer tool
// both convert through these, so an XML build and its binary twin hold the same values.

#include "engine/world/build_record.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The VariableType of a "Variable" element's type word; 0 for "none" and every unknown word.
uint32_t XmlVariableType(const char* word);

// The ResourceType and PackType of a "Resource" element's type word; both 0 for unknown words.
struct XmlResourceType
{
    int resource_type;
    int pack_type;
};
XmlResourceType XmlResourceTypeOf(const char* word);

// Only the exact word "true" is true.
bool XmlBoolean(const char* text);

// text converted by the value type (low five bits of type_word): decimal integers and floats (0 without
// digits), blank-separated vector floats (missing ones 0), texts as they stand. With enum_names, an integer
// whose type word carries an enumeration hint (2 to 14) may be given by its enumeration name.
void XmlValue(const char* text, uint32_t type_word, bool enum_names, BuildValue& value);

// The numbers alone, as XmlValue reads them: integer for the integer and boolean types (1 for "true"),
// floats[0..3] for float and the vectors; both are cleared first. False for the other types, which hold no
// number (texts, containers, script code). Readers that convert every attribute of a build take the value
// from here without a BuildValue's text and bytes.
bool XmlNumber(const char* text, uint32_t type_word, bool enum_names, int32_t& integer, float (&floats)[4]);

// The pack names of a ";" list, empty pieces skipped, each cut at 127 bytes.
std::vector<std::string> XmlPackNames(const char* list);

// The same names handed one by one to visit(const char* name), without building the list: every entity of a
// build names its packs.
template <typename Visit> void ForEachXmlPackName(const char* list, Visit visit)
{
    const size_t MAX_PACK_NAME = 127;
    char name[MAX_PACK_NAME + 1];
    const char* piece = list != nullptr ? list : "";
    while (*piece != '\0')
    {
        size_t length = 0;
        while (piece[length] != '\0' && piece[length] != ';')
        {
            ++length;
        }
        if (length > 0)
        {
            const size_t kept = length < MAX_PACK_NAME ? length : MAX_PACK_NAME;
            std::memcpy(name, piece, kept);
            name[kept] = '\0';
            visit(static_cast<const char*>(name));
        }
        piece += length;
        if (*piece == ';')
        {
            ++piece;
        }
    }
}
