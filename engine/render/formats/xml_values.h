#pragma once

// Reading the values of the render core's XML files: the parse with the loaders' error rule, switches with
// their three spellings of "on", numbers, and names from tables. Texts compared without case go through
// platform::EqualsIgnoringAsciiCase.

#include "common/xml/xml_node.h"
#include "engine/render/formats/format_error.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats
{

// The block must end with its NUL ("Data block not NULL-terminated"); its text is parsed starting at the
// element tag. The reader's warnings keep the tree; any other code fails with the reader's text and line.
bool parseXmlBlock(const char* data, uint64_t size, const char* tag, XmlNode& root, FormatError& error);
// The same for a text that is already NUL-terminated.
bool parseXmlText(const char* text, const char* tag, XmlNode& root, FormatError& error);

// The value of an attribute, or null when it is absent or written without a value.
const char* attributeValue(const XmlNode& node, const char* name);

// Whether a value is "true" or "1" (any case); false for null.
bool isTrueOr1(const char* value);

// On unless the value is "false" or "0" (any case); absent is on.
bool switchDefaultOn(const XmlNode& node, const char* name);
// On only for "true" or "1" (any case); absent is off.
bool switchTrueOr1(const XmlNode& node, const char* name);
// On only for "true" (any case); absent is off.
bool switchTrueOnly(const XmlNode& node, const char* name);

// Numbers as the C library reads them from the start of the text (so "12px" is 12 and "x" is 0); absent gives
// the fallback text's value. Integers beyond the int range are held at its ends.
float floatValue(const XmlNode& node, const char* name, const char* fallback);
int intValue(const XmlNode& node, const char* name, const char* fallback);
// The same integer rule for a text at hand.
int intFromText(const char* text);

struct NamedValue
{
    const char* name;
    int value;
};

// For every child element of that name, in order, appends an item and fills it with read(child, item); stops
// at and returns the first false, keeping the items read before the failed one.
template <typename Item, typename Read>
bool readChildren(const XmlNode& parent, const char* name, std::vector<Item>& items, Read read)
{
    int index = 0;
    for (XmlNode child = parent.GetChildNode(name, &index); !child.IsEmpty();
         child = parent.GetChildNode(name, &index))
    {
        items.emplace_back();
        if (!read(child, items.back()))
        {
            items.pop_back();
            return false;
        }
    }
    return true;
}

// The value of the entry whose name equals text (with or without case), else fallback; a null text gives
// fallback.
int lookupNamedValue(const char* text, const NamedValue* table, size_t count, bool ignoreCase, int fallback);

} // namespace formats
