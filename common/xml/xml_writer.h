#pragma once

// Turning an XmlNode tree into text: XmlNode::CreateXmlString (declared with the node) and XmlFree for the
// text it hands out.
//
// Formatted output puts each element on its own line, indented by one TAB per level, and ends every line with
// LF; unformatted output has no TABs and no line breaks. Texts and attribute values are escaped (&amp; &lt;
// &gt; &quot; &apos;); names and clear sections are written as they are.

#include "common/xml/xml_node.h"

// Frees a buffer that the XML code handed out (a null pointer is fine).
void XmlFree(void* pointer);
