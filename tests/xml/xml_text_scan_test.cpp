// Texts and values are scanned sixteen bytes at a time, and a multi-byte character may swallow a "<" or "&"
// that follows its lead byte. These cases put each kind of character at every position of a block, so that a
// lead byte at the end of one block and its swallowed bytes at the start of the next are met too, and a lead
// byte swallowed by a longer character before it is not taken for the start of a character.

#include "common/xml/xml_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Piece
{
    const char* label;
    const char* written;
    // What the text holds of it, and whether a child element b opens after it.
    const char* read;
    bool opensB;
};

const Piece kPieces[] = {
    {"two-byte letter before a tag", "\xC3\xA9<b/>", "\xC3\xA9", true},
    {"three-byte sign before an entity", "\xE2\x82\xAC&amp;<b/>", "\xE2\x82\xAC&", true},
    {"four-byte sign before a tag", "\xF0\x9F\x98\x80<b/>", "\xF0\x9F\x98\x80", true},
    {"two-byte lead swallowing a tag's <", "\xC3<b/>", "\xC3<b/>", false},
    {"three-byte lead swallowing a tag's <", "\xE2x<b/>", "\xE2x<b/>", false},
    {"four-byte lead swallowing a tag's <", "\xF0xx<b/>", "\xF0xx<b/>", false},
    {"three-byte lead swallowing an &", "\xE2&x;", "\xE2&x;", false},
    {"four-byte lead swallowing an &", "\xF0&amp;", "\xF0&amp;", false},
    {"bytes that are one character each", "\x80\xBF\xC0\xC1\xF5\xFF&lt;<b/>", "\x80\xBF\xC0\xC1\xF5\xFF<", true},
    // A lead byte among the bytes an earlier character swallows starts no character of its own.
    {"three-byte lead swallowing a four-byte lead", "\xE0q\xF0" "a<b/>", "\xE0q\xF0" "a", true},
    {"four-byte lead swallowing three leads", "\xF0\xC3\xC3\xC3<b/>", "\xF0\xC3\xC3\xC3", true},
    {"swallowed lead before an entity", "\xE0q\xF0&amp;<b/>", "\xE0q\xF0&", true},
    {"three-byte lead swallowing a lead and a <", "\xE2\xC3<b/>", "\xE2\xC3<b/>", false},
};

std::string Padding(size_t n)
{
    std::string pad;
    for (size_t i = 0; i < n; ++i)
        pad += static_cast<char>('a' + i % 26);
    return pad;
}

} // namespace

TEST(XmlTextScan, MultiByteCharactersAtEveryPlaceOfABlock)
{
    for (const Piece& piece : kPieces)
    {
        for (size_t offset = 0; offset < 40; ++offset)
        {
            // A long tail keeps sixteen-byte reads possible after the piece as well.
            const std::string pad = Padding(offset);
            const std::string tail = " " + Padding(40);
            const std::string text = "<a>" + pad + piece.written + tail + "</a>";
            SCOPED_TRACE(std::string(piece.label) + " after " + std::to_string(offset) + " bytes");
            XmlResults results{};
            XmlNode a = XmlNode::ParseString(text.c_str(), nullptr, &results);
            ASSERT_EQ(results.error, XML_NO_ERROR);
            EXPECT_EQ(a.GetChildNode("b").IsEmpty(), !piece.opensB);
            const std::string first = a.GetText(0) != nullptr ? a.GetText(0) : "";
            if (piece.opensB)
            {
                EXPECT_EQ(first, pad + piece.read);
                EXPECT_STREQ(a.GetText(1), tail.c_str() + 1);
            }
            else
                EXPECT_EQ(first, pad + piece.read + tail);
        }
    }
}

TEST(XmlTextScan, AttributeValuesDecodeAroundMultiByteCharacters)
{
    // An "&" in the value sends the whole value through the decoder; the swallowed one stays as written.
    for (size_t offset = 0; offset < 40; ++offset)
    {
        const std::string pad = Padding(offset);
        const std::string text = "<a v=\"&amp;" + pad + "\xE2&x; \xC3\xA9&lt;" + Padding(20) + "\"/>";
        SCOPED_TRACE(offset);
        XmlResults results{};
        XmlNode a = XmlNode::ParseString(text.c_str(), nullptr, &results);
        ASSERT_EQ(results.error, XML_NO_ERROR);
        EXPECT_EQ(std::string(a.GetAttributeOr("v", "")), "&" + pad + "\xE2&x; \xC3\xA9<" + Padding(20));
    }
}

TEST(XmlTextScan, ALeadByteSwallowingTheEndTagLeavesItOpen)
{
    // Wherever the lead byte falls, the "<" of "</a>" after it is part of the text, so a stays open.
    for (size_t offset = 0; offset < 40; ++offset)
    {
        const std::string text = "<a>" + Padding(offset) + "\xC3</a>" + Padding(30);
        SCOPED_TRACE(offset);
        XmlResults results{};
        XmlNode a = XmlNode::ParseString(text.c_str(), nullptr, &results);
        EXPECT_EQ(results.error, XML_WARNING_UNMATCHED_END_TAG);
        EXPECT_EQ(std::string(a.GetText(0)), Padding(offset) + "\xC3</a>" + Padding(30));
    }
}
