/*
 * Turns a result code into fixed English text by using the code itself as the index into a table.
 */
#include "common/xml/xml_node.h"

const char* XmlNode::GetErrorText(int code)
{
    // Position alone ties a text to its XmlError value: entry 16 must stay the Base64 length
    // warning, and a text inserted midway would shift those after it.
    static const char* const kTexts[] = {
        "No error",
        "Warning: Unmatched end tag",
        "Warning: No XML tag found",
        "Error: No XML data",
        "Error: Missing start tag name",
        "Error: Missing end tag name",
        "Error: Unmatched end tag",
        "Error: Unmatched clear tag end",
        "Error: Unexpected token found",
        "Error: No elements found",
        "Error: File not found",
        "Error: First Tag not found",
        "Error: Unknown character entity",
        "Error: unable to convert between WideChar and MultiByte chars",
        "Error: unable to open file for writing",
        "Error: cannot write into file",
        "Warning: Base64-string length is not a multiple of 4",
        "Error: Base64-string contains an illegal character",
        "Warning: Base64-string is truncated",
        "Error: Base64 decode output buffer is too small",
    };
    // Counted from the table: with 20 texts, 19 is the last code found, while -1 and 20 give
    // "Unknown".
    const int count = static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]));
    return code >= 0 && code < count ? kTexts[code] : "Unknown";
}
