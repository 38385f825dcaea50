#pragma once

// Look-ups over the XML reader's tree that only the launcher needs.

#include "common/xml/xml_node.h"

namespace Setup
{

// The first child element named element, at or after *index (0 without an index), that carries an attribute
// named attribute whose value equals value without regard to ASCII letter case; with a null value, any such
// attribute matches. On a match *index becomes the match's position plus 1. The empty node when nothing
// matches.
XmlNode GetChildNodeWithAttribute(const XmlNode& node, const char* element, const char* attribute,
                                  const char* value, int* index = nullptr);

// The element a settings file is about, from what XmlNode::ParseString returned: its first child, or the
// first child of that one when it is the XML declaration. A file that starts with a byte-order mark or a
// declaration (or both) reaches its document element this way.
XmlNode GetDocumentElement(const XmlNode& parsed);

} // namespace Setup
