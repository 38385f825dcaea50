#pragma once

// The unformatted text of a tree, for comparing trees by what they write.

#include "common/xml/xml_node.h"
#include "common/xml/xml_writer.h"

#include <string>

inline std::string Text(const XmlNode& node)
{
    char* text = node.CreateXmlString(false);
    std::string copy = text != nullptr ? text : "";
    XmlFree(text);
    return copy;
}
