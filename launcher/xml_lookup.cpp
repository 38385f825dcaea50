/*
 * Walks an XML tree for two look-ups: a child chosen by element name and attribute, and the
 * document element with or without a declaration above it. GetChildNodeWithAttribute steps through
 * the children of that name and lets CarriesAttribute judge each one.
 */
#include "launcher/xml_lookup.h"

#include "platform/text_case.h"

namespace Setup
{
namespace
{

bool CarriesAttribute(const XmlNode& child, const char* attribute, const char* value)
{
    int attributeIndex = 0;
    for (;;)
    {
        int before = attributeIndex;
        const char* found = child.GetAttribute(attribute, &attributeIndex);
        // The unmoved index ends the loop, not a null found, which is merely passed over when a
        // value is wanted.
        if (attributeIndex == before)
        {
            return false; // no further attribute of that name
        }
        if (value == nullptr)
        {
            return true;
        }
        if (found != nullptr && platform::EqualsIgnoringAsciiCase(found, value))
        {
            return true;
        }
    }
}

} // namespace

XmlNode GetChildNodeWithAttribute(const XmlNode& node, const char* element, const char* attribute,
                                  const char* value, int* index)
{
    int position = index != nullptr ? *index : 0;
    for (;;)
    {
        XmlNode child = node.GetChildNode(element, &position);
        if (child.IsEmpty())
        {
            return XmlNode();
        }
        if (CarriesAttribute(child, attribute, value))
        {
            // Without a match *index keeps its old value, so a caller's loop has to stop on the
            // empty node.
            if (index != nullptr)
            {
                *index = position;
            }
            return child;
        }
    }
}

XmlNode GetDocumentElement(const XmlNode& parsed)
{
    XmlNode element = parsed.GetChildNode(0);
    if (element.IsDeclaration())
    {
        element = element.GetChildNode(0);
    }
    return element;
}

} // namespace Setup
