#pragma once

#include "common/xml/xml_node.h"

namespace Setup
{

// Writes the tree below and including node to a file: the UTF-8 byte-order mark, then the tree's text
// (formatted: one element per line, TAB indent, LF line ends), never an XML declaration. The text goes to a
// new file beside the old one, which replaces the old one only once it is complete, so that a failed write
// leaves the old file as it was. An XmlError code: 0 also for the empty node (no file is made), 14 when the
// file cannot be created or an existing one is read-only, 15 when a write, the close or the replacement
// fails.
int WriteXmlFile(const XmlNode& node, const char* fileName, signed char format);

} // namespace Setup
