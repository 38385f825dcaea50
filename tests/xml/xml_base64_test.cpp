/*
 * Checks the Base64 decoder of the XML code: the size forecast, the decoding with its result
 * codes, and the record that owns a decoded buffer. The normal order is DecodeSize, then a buffer
 * of that size, then Decode. RoundTrips follows that path with text made by a separate encoder in
 * this test, while the tables pin the answers for padding, white space, bad characters and buffers
 * of the wrong size.
 */
#include "common/xml/xml_base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct SizeCase
{
    const char* text;
    int size;
    XmlError error;
};

TEST(XmlBase64, DecodeSize)
{
    // White space is skipped, but padding is recognised only at the very end of the text. So
    // "QQ==" gives 1, while with a line feed after it the four characters count as a full group
    // and give 3.
    const SizeCase cases[] = {
        {"QUJD", 3, XML_NO_ERROR},
        {"QUI=", 2, XML_NO_ERROR},
        {"QQ==", 1, XML_NO_ERROR},
        {"QQ", 1, XML_WARNING_BASE64_LENGTH},
        {"Q!==", 0, XML_ERROR_BASE64_ILLEGAL_CHARACTER},
        {"QQ==\n", 3, XML_NO_ERROR}, // the LF is the last byte, so no "=" ends the text
        {" QU\tJD\r\nQUJD", 6, XML_NO_ERROR},
        {"QUJDRA==", 4, XML_NO_ERROR},
        {"", 0, XML_NO_ERROR},
        {"  \n", 0, XML_NO_ERROR},
        {"====", 0, XML_NO_ERROR},
        {"=", 0, XML_WARNING_BASE64_LENGTH},
        {"QUJD\x80", 0, XML_ERROR_BASE64_ILLEGAL_CHARACTER},
        {nullptr, 0, XML_NO_ERROR},
    };
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        // Starts from a code that no case expects, so even XML_NO_ERROR has to be written by the
        // call.
        XmlError error = XML_ERROR_NO_XML_DATA;
        EXPECT_EQ(XmlBase64::DecodeSize(c.text, &error), c.size);
        EXPECT_EQ(error, c.error);
        // The error argument may be left out without changing the size.
        EXPECT_EQ(XmlBase64::DecodeSize(c.text), c.size);
    }
}

struct DecodeCase
{
    const char* text;
    int bufferLength;
    // 2 means decoded in full, 1 decoded with a warning, 0 failed.
    int result;
    XmlError error;
    const char* bytes; // what the buffer holds afterwards
};

TEST(XmlBase64, Decode)
{
    // Bytes decoded before a failure stay in the buffer: "QU!D" fails but leaves "A". Padding met
    // while the buffer still has room is a warning, so "QQ==" into 1 byte gives 2 and into 2 bytes
    // gives 1. The text behind a full buffer is still checked, as "QUJD!" into 3 shows.
    const DecodeCase cases[] = {
        {"QQ==", 1, 2, XML_NO_ERROR, "A"},
        {"QQ==", 2, 1, XML_WARNING_BASE64_TRUNCATED, "A"},
        {"QUI=", 2, 2, XML_NO_ERROR, "AB"},
        {"QUJD", 3, 2, XML_NO_ERROR, "ABC"},
        {"QUJD", 4, 2, XML_NO_ERROR, "ABC"},
        {"QUJD", 2, 0, XML_ERROR_BASE64_BUFFER_TOO_SMALL, "AB"},
        {"QUJD", 0, 0, XML_ERROR_BASE64_BUFFER_TOO_SMALL, ""},
        {"QQ==\n", 3, 1, XML_WARNING_BASE64_TRUNCATED, "A"},
        {"QUJD RA==", 4, 2, XML_NO_ERROR, "ABCD"},
        {"QUJDRA", 4, 1, XML_WARNING_BASE64_TRUNCATED, "ABCD"},
        {"Q", 4, 1, XML_WARNING_BASE64_TRUNCATED, ""},
        {"QUJDR", 4, 1, XML_WARNING_BASE64_TRUNCATED, "ABC"},
        {"QU!D", 3, 0, XML_ERROR_BASE64_ILLEGAL_CHARACTER, "A"},
        {"QUJD!", 3, 0, XML_ERROR_BASE64_ILLEGAL_CHARACTER, "ABC"},
        {"=", 0, 2, XML_NO_ERROR, ""},
        {"=", 1, 1, XML_WARNING_BASE64_TRUNCATED, ""},
        {"", 0, 2, XML_NO_ERROR, ""},
    };
    for (const DecodeCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " into " + std::to_string(c.bufferLength));
        // The extra zero byte ends the string for the comparison below, whatever Decode fills, and
        // keeps the buffer from being empty when the length is 0.
        std::vector<unsigned char> buffer(static_cast<size_t>(c.bufferLength) + 1, 0);
        XmlError error = XML_ERROR_NO_XML_DATA;
        EXPECT_EQ(XmlBase64::Decode(c.text, buffer.data(), c.bufferLength, &error), c.result);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), c.bytes);
    }
}

// lineLength counts groups of four symbols, not characters: 4 breaks the text after every 16
// symbols, and 0 keeps it on one line.
std::string Encode(const std::vector<unsigned char>& bytes, size_t lineLength)
{
    static const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        // Packs three bytes into 24 bits, with missing ones as zero, and cuts them into four 6-bit
        // indices. A lone 'A' is 0x410000, whose first two indices are both 16, giving "QQ==".
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        out += kSymbols[group >> 18 & 63];
        out += kSymbols[group >> 12 & 63];
        out += i + 1 < bytes.size() ? kSymbols[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kSymbols[group & 63] : '=';
        // No break follows the last group. A line end after the padding would hide it from
        // DecodeSize, and the size would come out too large.
        if (lineLength != 0 && (i / 3 + 1) % lineLength == 0 && i + 3 < bytes.size())
            out += "\r\n";
    }
    return out;
}

TEST(XmlBase64, RoundTrips)
{
    // A fixed seed repeats the same bytes on each run of one C library. Lengths 0 to 69 cover
    // every remainder by three, and so each form of padding.
    std::srand(5);
    for (size_t n = 0; n < 70; ++n)
    {
        std::vector<unsigned char> bytes(n);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(std::rand());
        for (size_t lineLength : {size_t(0), size_t(4)})
        {
            std::string text = Encode(bytes, lineLength);
            SCOPED_TRACE(text);
            XmlError error = XML_ERROR_NO_XML_DATA;
            const int size = XmlBase64::DecodeSize(text.c_str(), &error);
            // Asserted because size is handed to Decode as the length of a buffer that holds n
            // bytes.
            ASSERT_EQ(size, static_cast<int>(n));
            EXPECT_EQ(error, XML_NO_ERROR);
            std::vector<unsigned char> decoded(n);
            EXPECT_EQ(XmlBase64::Decode(text.c_str(), decoded.data(), size, &error), 2);
            EXPECT_EQ(error, XML_NO_ERROR);
            EXPECT_EQ(decoded, bytes);
        }
    }
}

TEST(XmlBase64, RecordOwnsItsBuffer)
{
    XmlBase64 record;
    EXPECT_EQ(record.buffer, nullptr);
    EXPECT_EQ(record.bufferLength, 0);
    // The caller sets both fields: the static functions know nothing of the record, so the length
    // must be in place before the allocation that uses it.
    record.bufferLength = XmlBase64::DecodeSize("QUJD");
    record.buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(record.bufferLength)));
    EXPECT_EQ(XmlBase64::Decode("QUJD", record.buffer, record.bufferLength), 2);
    EXPECT_EQ(record.buffer[2], 'C');
    // The destructor frees it: the leak checker would see it otherwise.
}

} // namespace
