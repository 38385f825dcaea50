#include "launcher/xml_lookup.h"

namespace Setup
{
namespace
{

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
        {
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z')
        {
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        if (ca != cb)
        {
            return false;
        }
        if (ca == 0)
        {
            return true;
        }
    }
}

bool CarriesAttribute(const XmlNode& child, const char* attribute, const char* value)
{
    int attributeIndex = 0;
    for (;;)
    {
        int before = attributeIndex;
        const char* found = child.GetAttribute(attribute, &attributeIndex);
        if (attributeIndex == before)
        {
            return false; // no further attribute of that name
        }
        if (value == nullptr)
        {
            return true;
        }
        if (found != nullptr && EqualsIgnoringAsciiCase(found, value))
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
