#pragma once

// Fixed offsets of the entity record header and the markers of its lists.

#include <cstdint>

namespace entity_layout
{

const int FLAGS = 0;
const int PARENT = 3;
const int HANDLE = 5;
const int LENGTH = 9;
const int COMPONENT_COUNT = 11;
const int COMPONENTS = 12;
const int HEADER_SIZE = 14; // the header of an entity without components and name: 12 + length byte + NUL

const uint8_t LIST_END_BIT = 0x80;   // a byte with this bit ends a list
const uint8_t NESTED_LIST = 0x80;    // precedes a nested list
const uint16_t CHILD_COUNT_BIT = 0x8000;
const uint8_t MODIFIED_BIT = 0x40;   // of an attribute entry's type byte
const uint8_t ENTRY_TYPE_MASK = 0x1F;

const uint32_t MAX_RECORD_LENGTH = 0xFFFF;
const uint32_t MAX_NAME_LENGTH = 255;
const uint32_t MAX_CHILDREN = 0x7FFF;
const uint32_t MAX_COMPONENTS = 255;
const int MAX_LIST_DEPTH = 32; // nesting deeper than this is read as the list's end

} // namespace entity_layout
