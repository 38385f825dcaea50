/*
 * Parses XML text into an XmlNode tree and reads switches, numbers and table names from its
 * attributes. parseXmlBlock checks the terminator and passes on to parseXmlText, which splits the
 * parser's codes into usable trees and errors. The switch readers all go through attributeValue,
 * so an absent attribute reaches their comparisons as null.
 */
#include "engine/render/formats/xml_values.h"

#include "platform/text_case.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace formats
{

bool parseXmlText(const char* text, const char* tag, XmlNode& root, FormatError& error)
{
    XmlResults results = {XML_NO_ERROR, 0, 0};
    root = XmlNode::ParseString(text, tag, &results);
    const bool warning =
        results.error == XML_WARNING_UNMATCHED_END_TAG || results.error == XML_WARNING_NO_XML_TAG;
    // An empty tree fails even without an error code; the first-tag code then stands in, as a
    // warning text would mislead.
    if ((results.error != XML_NO_ERROR && !warning) || root.IsEmpty())
    {
        root = XmlNode();
        const XmlError code =
            results.error == XML_NO_ERROR || warning ? XML_ERROR_FIRST_TAG_NOT_FOUND : results.error;
        return error.set(XmlNode::GetErrorText(code), results.line);
    }
    return true;
}

bool parseXmlBlock(const char* data, uint64_t size, const char* tag, XmlNode& root, FormatError& error)
{
    root = XmlNode();
    if (!data || size == 0 || data[size - 1] != '\0')
        return error.set("Data block not NULL-terminated");
    return parseXmlText(data, tag, root, error);
}

const char* attributeValue(const XmlNode& node, const char* name)
{
    return node.GetAttribute(name);
}

bool switchDefaultOn(const XmlNode& node, const char* name)
{
    // Null must match neither word, or an absent switch would turn off.
    const char* value = attributeValue(node, name);
    return !(platform::EqualsIgnoringAsciiCase(value, "false") ||
             platform::EqualsIgnoringAsciiCase(value, "0"));
}

bool isTrueOr1(const char* value)
{
    return platform::EqualsIgnoringAsciiCase(value, "true") || platform::EqualsIgnoringAsciiCase(value, "1");
}

bool switchTrueOr1(const XmlNode& node, const char* name)
{
    return isTrueOr1(attributeValue(node, name));
}

bool switchTrueOnly(const XmlNode& node, const char* name)
{
    return platform::EqualsIgnoringAsciiCase(attributeValue(node, name), "true");
}

float floatValue(const XmlNode& node, const char* name, const char* fallback)
{
    return std::strtof(node.GetAttributeOr(name, fallback), nullptr);
}

int intValue(const XmlNode& node, const char* name, const char* fallback)
{
    return intFromText(node.GetAttributeOr(name, fallback));
}

int intFromText(const char* text)
{
    // With a 64-bit long, "3000000000" becomes 2147483647 below; with a 32-bit long, strtol has
    // already stopped at that same end.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int lookupNamedValue(const char* text, const NamedValue* table, size_t count, bool ignoreCase, int fallback)
{
    if (!text)
        return fallback;
    for (size_t i = 0; i < count; ++i)
    {
        // The first match wins, so a later entry with an equal name is unreachable.
        if (ignoreCase ? platform::EqualsIgnoringAsciiCase(text, table[i].name)
                       : std::strcmp(text, table[i].name) == 0)
            return table[i].value;
    }
    return fallback;
}

} // namespace formats
