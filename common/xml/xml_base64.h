#pragma once

// The Base64 decoder of XML attribute values (builds carry compiled script code that way). Symbols A-Z a-z
// 0-9 + /,
// "=" pads, TAB LF CR and space are skipped anywhere, the NUL ends the text, every other byte is illegal.
// Results use the XmlError codes 16 to 19.

#include "common/xml/xml_error.h"

#include <cstdint>

class XmlBase64
{
  public:
    XmlBase64() : buffer(nullptr), bufferLength(0) {}
    ~XmlBase64();
    XmlBase64(const XmlBase64&) = delete;
    XmlBase64& operator=(const XmlBase64&) = delete;

    // The number of bytes text decodes to (exact for well-formed text), or 0. error (optional) gets
    // XML_NO_ERROR, XML_WARNING_BASE64_LENGTH (length not a multiple of 4; the size is still given) or
    // XML_ERROR_BASE64_ILLEGAL_CHARACTER (size 0). A null text gives 0.
    static int DecodeSize(const char* text, XmlError* error = nullptr);

    // Decodes text into buffer. Returns 2 when the text was decoded completely, 1 when it ended early
    // (XML_WARNING_BASE64_TRUNCATED; the bytes up to there are written), 0 on failure
    // (XML_ERROR_BASE64_ILLEGAL_CHARACTER or XML_ERROR_BASE64_BUFFER_TOO_SMALL). A padded text decodes
    // completely only into a buffer of exactly DecodeSize bytes. error (optional) is set to XML_NO_ERROR
    // first.
    static int Decode(const char* text, unsigned char* buffer, int bufferLength, XmlError* error = nullptr);

    // Owned by the record (freed with free() by the destructor); this decoder never fills it itself.
    unsigned char* buffer;
    int bufferLength;
};
