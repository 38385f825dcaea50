#pragma once

// The result codes shared by the XML reader and the Base64 decoder. 1, 2, 16 and 18 are warnings: the reader
// still returns its tree, the decoder still wrote what it could. Their texts come from XmlNode::GetErrorText.

#include <cstdint>

enum XmlError : int32_t
{
    XML_NO_ERROR = 0,
    XML_WARNING_UNMATCHED_END_TAG = 1,
    XML_WARNING_NO_XML_TAG = 2,
    XML_ERROR_NO_XML_DATA = 3, // not raised by this reader
    XML_ERROR_MISSING_START_TAG_NAME = 4,
    XML_ERROR_MISSING_END_TAG_NAME = 5,
    XML_ERROR_UNMATCHED_END_TAG = 6,
    XML_ERROR_UNMATCHED_CLEAR_TAG_END = 7,
    // Also raised for elements nested deeper than XML_MAX_DEPTH.
    XML_ERROR_UNEXPECTED_TOKEN = 8,
    XML_ERROR_NO_ELEMENTS = 9,
    XML_ERROR_FILE_NOT_FOUND = 10, // not raised by this reader
    XML_ERROR_FIRST_TAG_NOT_FOUND = 11,
    XML_ERROR_UNKNOWN_CHARACTER_ENTITY = 12,
    XML_ERROR_CHAR_CONVERSION = 13,       // not raised by this reader
    XML_ERROR_CANNOT_OPEN_FOR_WRITE = 14, // not raised by this reader
    XML_ERROR_CANNOT_WRITE_FILE = 15,     // not raised by this reader
    XML_WARNING_BASE64_LENGTH = 16,
    XML_ERROR_BASE64_ILLEGAL_CHARACTER = 17,
    XML_WARNING_BASE64_TRUNCATED = 18,
    XML_ERROR_BASE64_BUFFER_TOO_SMALL = 19,
};

// Deepest element nesting the reader accepts (the unnamed document node not counted, declarations counted:
// they stay open). One more level fails the parse with XML_ERROR_UNEXPECTED_TOKEN at the tag that goes too
// deep.
const int XML_MAX_DEPTH = 1000;

struct XmlResults
{
    XmlError error;
    int32_t line;   // from 1
    int32_t column; // from 1, in characters
};
