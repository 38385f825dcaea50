#pragma once

// The five named entities, shared by the reader (decoding) and the writer (escaping).

#include <cstddef>

struct XmlEntity
{
    const char* text; // "&amp;" ...
    size_t length;
    char character;
};

const int XML_ENTITY_COUNT = 5;
extern const XmlEntity kXmlEntities[XML_ENTITY_COUNT];

// The entity that stands for c, or null when c is written as it is.
inline const XmlEntity* XmlEntityFor(char c)
{
    switch (c)
    {
    case '&':
        return &kXmlEntities[0];
    case '<':
        return &kXmlEntities[1];
    case '>':
        return &kXmlEntities[2];
    case '"':
        return &kXmlEntities[3];
    case '\'':
        return &kXmlEntities[4];
    default:
        return nullptr;
    }
}
