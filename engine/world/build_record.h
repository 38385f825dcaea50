#pragma once

// The tagged binary record format of builds (".ebr", ".ebb" with editor texts), save games, node files and
// binary texts: a stream of records, each a tag byte and that tag's fields, ended by tag 0. There is no
// record length, so the reader and the writer share one decoded form of a record (BuildRecord) and each knows
// every tag's fields.
//
// Primitive forms: little-endian integers, IEEE single floats, Str16 (u16 byte count, the bytes, no NUL),
// Str32 (u32 byte count, the bytes; script code only).

#include "engine/world/variable_type.h"

#include <cstdint>
#include <string>
#include <vector>

enum BuildTag : uint8_t
{
    TAG_END = 0,
    TAG_ENTITY_BEGIN = 1,          // Str16 name; editor: Str16 text; u8 flag byte
    TAG_SELECT_ENTITY = 2,         // Str16 dotted path from the root
    TAG_ENTITY_PACKS = 3,          // u8 n; n pack ids
    TAG_ENTITY_VALUE = 4,          // Str16 variable path; u8 type; value
    TAG_ENTITY_FLAGS = 5,          // u8 flag byte
    TAG_ADD_COMPONENT = 6,         // Str16 kind name
    TAG_COMPONENT_VALUE = 7,       // Str16 variable name; u8 type; value
    TAG_COMPONENT_ARRAY = 8,       // Str16 variable name; u16 n; u8 type; n elements
    TAG_ENTITY_ATTRIBUTE = 9,      // Str16 name; u8 type; value
    TAG_SCRIPT_KIND = 11,          // Str16 name; u8 kind flags; u32 update order; editor: u8, Str16
    TAG_SCRIPT_KIND_VARIABLE = 12, // Str16 name; u8 type; value
    TAG_PACK = 14,                 // Str16 name; u8 use-pack-file switch; editor: u8, Str16
    TAG_RESOURCE = 15,             // Str16 name; u8 ResourceType; u8 PackType; u8 n; n pack ids
    TAG_TEXT = 16,                 // Str16 key; u32 value; u16 L; L bytes (twelve NUL-terminated columns)
    TAG_BEGIN_CHILDREN = 17,
    TAG_END_CHILDREN = 18,
    TAG_BEGIN_NESTED = 19,
    TAG_END_NESTED = 20,
    TAG_TEXTS_FILE = 24,        // Str16 file name
    TAG_SAVE_HEADER = 25,       // Str16 title; u16 W; u16 H; W x H x 4 RGBA bytes
    TAG_IGNORE_PACK_FILES = 26, // u8 switch
};

// Bits of an entity's flag byte.
const uint8_t FLAG_BYTE_PRESENT = 0x01; // flag 0
const uint8_t FLAG_BYTE_SHOW = 0x02;    // flag 4
const uint8_t FLAG_BYTE_ACTIVE = 0x04;  // flag 2

// The size of the header that binary texts carry before their records.
const uint32_t BUILD_HEADER_SIZE = 12;

// One value as the stream holds it, by the record's value type: integer (also boolean 0/1 and the 4-byte
// type 11), up to four floats, text (string, resource name, entity path), or bytes (script code; the odd
// raw element blocks of types 7 and 12).
struct BuildValue
{
    int32_t integer = 0;
    float floats[4] = {0, 0, 0, 0};
    std::string text;
    std::vector<uint8_t> bytes;

    void Clear();
};

// One decoded record; only the fields of its tag are meaningful.
struct BuildRecord
{
    uint8_t tag = TAG_END;
    std::string name;        // entity name, path, kind, variable, pack, resource, text key, title, texts file
    std::string editor_text; // the ".ebb" text of EntityBegin, ScriptKind and PackRecord
    uint8_t editor_byte = 0; // the ".ebb" byte of ScriptKind and PackRecord
    uint8_t byte = 0;        // flag byte, kind flags, switch, ResourceType
    uint8_t type = 0;        // value type byte; PackType of a resource
    uint32_t number = 0;     // update order; text value; element count of an array
    uint16_t width = 0, height = 0;
    std::vector<uint8_t> ids;  // pack ids
    std::vector<uint8_t> data; // text columns; thumbnail pixels
    BuildValue value;
    std::vector<BuildValue> elements;

    void Clear();
};

// Whether the format defines the tag (tags 10, 13, 21 to 23 and above 26 carry nothing and mean nothing).
bool IsKnownTag(uint8_t tag);
// Whether a value of this type byte follows its header (false for none, struct, arrays and 13 to 15). Inline:
// the reader asks for every value record.
inline bool HasStreamValue(uint8_t type)
{
    const uint32_t t = type & VARIABLE_TYPE_MASK;
    return (t >= VARIABLE_INTEGER && t <= VARIABLE_VECTOR4) ||
           (t >= VARIABLE_STRING && t <= VARIABLE_SCRIPT_CODE);
}
// The byte count of a fixed-size value or array element of the type in the stream; 0 for Str16/Str32 types
// and for types without a value.
uint32_t FixedValueSize(uint8_t type);
uint32_t FixedElementSize(uint8_t element_type);
bool IsTextType(uint8_t type); // string, entity_id, resource_id: Str16
