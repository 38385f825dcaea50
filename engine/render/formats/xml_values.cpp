#include "engine/render/formats/xml_values.h"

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

bool equalsNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b)
    {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

const char* attributeValue(const XmlNode& node, const char* name)
{
    return node.GetAttribute(name);
}

bool switchDefaultOn(const XmlNode& node, const char* name)
{
    const char* value = attributeValue(node, name);
    return !(equalsNoCase(value, "false") || equalsNoCase(value, "0"));
}

bool switchTrueOr1(const XmlNode& node, const char* name)
{
    const char* value = attributeValue(node, name);
    return equalsNoCase(value, "true") || equalsNoCase(value, "1");
}

bool switchTrueOnly(const XmlNode& node, const char* name)
{
    return equalsNoCase(attributeValue(node, name), "true");
}

float floatValue(const XmlNode& node, const char* name, const char* fallback)
{
    return std::strtof(node.GetAttributeOr(name, fallback), nullptr);
}

int intValue(const XmlNode& node, const char* name, const char* fallback)
{
    const long value = std::strtol(node.GetAttributeOr(name, fallback), nullptr, 10);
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
        if (ignoreCase ? equalsNoCase(text, table[i].name) : std::strcmp(text, table[i].name) == 0)
            return table[i].value;
    }
    return fallback;
}

} // namespace formats
