/*
 * Puts a node's text behind a byte-order mark, hands the bytes to ReplaceFile and turns its result
 * into an XmlError code.
 */
#include "launcher/xml_file_writer.h"

#include "common/xml/xml_writer.h"
#include "platform/replace_file.h"

#include <string>

namespace Setup
{

int WriteXmlFile(const XmlNode& node, const char* fileName, signed char format)
{
    if (node.IsEmpty())
    {
        return XML_NO_ERROR;
    }
    int length = 0;
    char* text = node.CreateXmlString(format != 0, &length);
    std::string bytes = "\xEF\xBB\xBF";
    if (text != nullptr)
    {
        bytes.append(text, static_cast<size_t>(length));
    }
    // The bytes were copied above, so the text is freed before the write and the returns below
    // need no clean-up.
    XmlFree(text);
    switch (platform::ReplaceFile(fileName, bytes.data(), bytes.size()))
    {
    case platform::ReplaceFileResult::kDone:
        return XML_NO_ERROR;
    case platform::ReplaceFileResult::kCannotCreate:
        return XML_ERROR_CANNOT_OPEN_FOR_WRITE;
    case platform::ReplaceFileResult::kWriteFailed:
        break;
    }
    return XML_ERROR_CANNOT_WRITE_FILE;
}

} // namespace Setup
