#include "common/xml/xml_node.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct ErrorCase
{
    const char* label;
    const char* text;
    const char* tag;
    XmlError error;
    int line;
    int column;
    bool empty; // the result is the empty node
};

// Line and column point just after what the reader last took in (for code 1: where the end tag was missed).
const ErrorCase kErrorCases[] = {
    {"well formed", "<a><b>x</b></a>", nullptr, XML_NO_ERROR, 0, 0, false},
    {"names ignore case", "<A><b>x</B></a>", nullptr, XML_NO_ERROR, 0, 0, false},
    {"end tag misses inner element", "<a><b></a>", nullptr, XML_WARNING_UNMATCHED_END_TAG, 1, 11, false},
    {"open at end of text", "<a><b>", nullptr, XML_WARNING_UNMATCHED_END_TAG, 1, 7, false},
    {"open inside a tag at end", "<a x", nullptr, XML_WARNING_UNMATCHED_END_TAG, 1, 5, false},
    {"stray end tag after root", "<a/></x><b/>", nullptr, XML_WARNING_UNMATCHED_END_TAG, 1, 9, false},
    {"empty text", "", nullptr, XML_WARNING_NO_XML_TAG, 1, 1, false},
    {"text only", "  hello  ", nullptr, XML_WARNING_NO_XML_TAG, 1, 10, false},
    {"bad entity without element", "&bogus;", nullptr, XML_WARNING_NO_XML_TAG, 1, 8, false},
    {"no start tag name", "<a><>", nullptr, XML_ERROR_MISSING_START_TAG_NAME, 1, 6, true},
    {"quoted start tag name", "<a><\"b\">", nullptr, XML_ERROR_MISSING_START_TAG_NAME, 1, 8, true},
    // Without any element the text counts as holding no tag, whatever went wrong first.
    {"error before any element", "<\"a\">", nullptr, XML_WARNING_NO_XML_TAG, 1, 5, false},
    {"no end tag name", "<a></>", nullptr, XML_ERROR_MISSING_END_TAG_NAME, 1, 7, true},
    {"end tag not closed", "<a></a", nullptr, XML_ERROR_MISSING_END_TAG_NAME, 1, 7, true},
    {"end tag names no open element", "<a></c>", nullptr, XML_ERROR_UNMATCHED_END_TAG, 1, 8, true},
    {"end tag longer than the name", "<a></ab>", nullptr, XML_ERROR_UNMATCHED_END_TAG, 1, 9, true},
    {"end tag shorter than the name", "<ab></a>", nullptr, XML_ERROR_UNMATCHED_END_TAG, 1, 9, true},
    {"end tag with a blank before >", "<a></a >", nullptr, XML_NO_ERROR, 0, 0, false},
    // Names whose end tag, written the same, is cut into other tokens: "/" before ">" closes the tag, and a
    // quote with a partner before the next "<" opens a quoted token.
    {"end tag of a name ending in /", "<a/ x></a/>", nullptr, XML_ERROR_MISSING_END_TAG_NAME, 1, 12, true},
    {"end tag of a name opening with a quote", "<r><\"a></\"a>\"</r>", nullptr,
     XML_ERROR_MISSING_END_TAG_NAME, 1, 14, true},
    {"unmatched across lines", "<a>\n<b>\n</c>", nullptr, XML_ERROR_UNMATCHED_END_TAG, 3, 5, true},
    {"columns count characters", "<a>\xC3\xA9\xE2\x82\xAC</c>", nullptr, XML_ERROR_UNMATCHED_END_TAG, 1, 10,
     true},
    {"comment without end", "<a><!-- x", nullptr, XML_ERROR_UNMATCHED_CLEAR_TAG_END, 1, 8, true},
    {"cdata without end", "<a><![CDATA[x]]", nullptr, XML_ERROR_UNMATCHED_CLEAR_TAG_END, 1, 13, true},
    {"doctype subset without end", "<a><!DOCTYPE a [<x>", nullptr, XML_ERROR_UNMATCHED_CLEAR_TAG_END, 1, 13,
     true},
    {"quoted value holding <", "<a b=\"<\"/>", nullptr, XML_ERROR_UNEXPECTED_TOKEN, 1, 8, true},
    {"equals without name", "<a =1/>", nullptr, XML_ERROR_UNEXPECTED_TOKEN, 1, 5, true},
    {"value missing", "<a b=>", nullptr, XML_ERROR_UNEXPECTED_TOKEN, 1, 7, true},
    {"null text", nullptr, nullptr, XML_ERROR_NO_ELEMENTS, 0, 0, true},
    {"tag not found", "<a><b/></a>", "c", XML_ERROR_FIRST_TAG_NOT_FOUND, 0, 0, true},
    {"tag asked of empty text", "", "a", XML_ERROR_FIRST_TAG_NOT_FOUND, 0, 0, true},
    {"unknown entity in text", "<a>&nbsp;</a>", nullptr, XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 12, true},
    {"unknown entity in value", "<a v='&bogus;'/>", nullptr, XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 15, true},
    // The text before a tag is added once the "<" is taken in, whichever way the tag is read.
    {"unknown entity before a start tag", "<a>&nbsp;<b/></a>", nullptr, XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1,
     11, true},
    {"unknown entity before a blank start tag", "<a>&nbsp;< b/></a>", nullptr,
     XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 11, true},
    {"entity cut by range end", "<a>&am</a>", nullptr, XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 9, true},
    {"reference without semicolon", "<a>&#65</a>", nullptr, XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 10, true},
    {"decimal reference with letter", "<a>&#6a;</a>", nullptr, XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 11,
     true},
    {"hex reference with G", "<a>&#x4G;</a>", nullptr, XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 12, true},
    // A failed parse keeps its own code even when a tag is asked for.
    {"error wins over tag", "<a></c>", "a", XML_ERROR_UNMATCHED_END_TAG, 1, 8, true},
};

class XmlErrorCodes : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(XmlErrorCodes, ReportCodeLineColumnAndResult)
{
    const ErrorCase& c = GetParam();
    XmlResults results{XML_ERROR_NO_XML_DATA, -7, -7};
    XmlNode node = XmlNode::ParseString(c.text, c.tag, &results);
    EXPECT_EQ(results.error, c.error) << XmlNode::GetErrorText(results.error);
    EXPECT_EQ(results.line, c.line);
    EXPECT_EQ(results.column, c.column);
    EXPECT_EQ(node.IsEmpty(), c.empty);
}

INSTANTIATE_TEST_SUITE_P(Table, XmlErrorCodes, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info)
                         {
                             std::string name;
                             for (const char* p = info.param.label; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(XmlReader, ResultsAreOptional)
{
    EXPECT_TRUE(XmlNode::ParseString(nullptr).IsEmpty());
    EXPECT_STREQ(XmlNode::ParseString("<a/>").GetName(), "a");
}

TEST(XmlReader, ErrorTexts)
{
    EXPECT_STREQ(XmlNode::GetErrorText(0), "No error");
    EXPECT_STREQ(XmlNode::GetErrorText(1), "Warning: Unmatched end tag");
    EXPECT_STREQ(XmlNode::GetErrorText(6), "Error: Unmatched end tag");
    EXPECT_STREQ(XmlNode::GetErrorText(11), "Error: First Tag not found");
    EXPECT_STREQ(XmlNode::GetErrorText(13), "Error: unable to convert between WideChar and MultiByte chars");
    EXPECT_STREQ(XmlNode::GetErrorText(19), "Error: Base64 decode output buffer is too small");
    EXPECT_STREQ(XmlNode::GetErrorText(20), "Unknown");
    EXPECT_STREQ(XmlNode::GetErrorText(-1), "Unknown");
}

TEST(XmlReader, WarningsKeepTheTree)
{
    XmlResults results{};
    XmlNode a = XmlNode::ParseString("<a><b></a>", nullptr, &results);
    EXPECT_EQ(results.error, XML_WARNING_UNMATCHED_END_TAG);
    EXPECT_STREQ(a.GetName(), "a");
    EXPECT_STREQ(a.GetChildNode(0).GetName(), "b");
    EXPECT_TRUE(a.GetParent().IsEmpty());

    // The end tag closes elements until one matches; parsing then goes on.
    XmlNode r = XmlNode::ParseString("<r><a><b></a><c/></r>", nullptr, &results);
    EXPECT_EQ(results.error, XML_WARNING_UNMATCHED_END_TAG);
    EXPECT_EQ(results.column, 14);
    ASSERT_EQ(r.GetChildCount(), 2);
    EXPECT_STREQ(r.GetChildNode(0).GetChildNode(0).GetName(), "b");
    EXPECT_STREQ(r.GetChildNode(1).GetName(), "c");

    XmlNode open = XmlNode::ParseString("<a x=1><b>", nullptr, &results);
    EXPECT_EQ(results.error, XML_WARNING_UNMATCHED_END_TAG);
    EXPECT_STREQ(open.GetAttribute("x"), "1");
    EXPECT_STREQ(open.GetChildNode("b").GetName(), "b");

    // Nothing after a stray end tag is read.
    XmlNode stray = XmlNode::ParseString("<a/></x><b/>", nullptr, &results);
    EXPECT_EQ(results.error, XML_WARNING_UNMATCHED_END_TAG);
    EXPECT_STREQ(stray.GetName(), "a");

    XmlNode empty = XmlNode::ParseString("", nullptr, &results);
    EXPECT_EQ(results.error, XML_WARNING_NO_XML_TAG);
    EXPECT_FALSE(empty.IsEmpty());
    EXPECT_EQ(empty.GetName(), nullptr);
    EXPECT_EQ(empty.GetChildCount(), 0);
}

TEST(XmlReader, DeclarationHoldsWhatFollows)
{
    const char* text = "<?xml version=\"1.0\"?><Config/>";
    XmlNode declaration = XmlNode::ParseString(text);
    EXPECT_STREQ(declaration.GetName(), "xml");
    EXPECT_TRUE(declaration.IsDeclaration());
    EXPECT_STREQ(declaration.GetAttribute("version"), "1.0");
    EXPECT_EQ(declaration.GetAttributeCount(), 1);
    EXPECT_STREQ(declaration.GetChildNode(0).GetName(), "Config");

    XmlResults results{};
    XmlNode config = XmlNode::ParseString(text, "config", &results);
    EXPECT_EQ(results.error, XML_NO_ERROR);
    EXPECT_STREQ(config.GetName(), "Config");
    EXPECT_FALSE(config.IsDeclaration());
    EXPECT_TRUE(config.GetParent().IsEmpty());

    // Unquoted values lose the "?" of the declaration's end.
    EXPECT_STREQ(XmlNode::ParseString("<?xml version=1.0?><a/>").GetAttribute("version"), "1.0");
    // A bare name ending in "?" loses it as well.
    XmlNode bare = XmlNode::ParseString("<?xml standalone?><a/>");
    EXPECT_STREQ(bare.GetAttributeAt(0).name, "standalone");
    EXPECT_EQ(bare.GetAttributeAt(0).value, nullptr);
}

TEST(XmlReader, TagSearchLooksInsideDeclarationsAndSiblings)
{
    XmlNode second = XmlNode::ParseString("<?xml?><a/><?p?><b/>", "b");
    EXPECT_STREQ(second.GetName(), "b");
    XmlNode first = XmlNode::ParseString("<x/><y/>", "Y");
    EXPECT_STREQ(first.GetName(), "y");
    // Only one level: grandchildren are not searched.
    EXPECT_TRUE(XmlNode::ParseString("<r><a><b/></a></r>", "b").IsEmpty());
}

TEST(XmlReader, ByteOrderMarkBecomesDocumentText)
{
    XmlNode document = XmlNode::ParseString("\xEF\xBB\xBF<root/>");
    EXPECT_EQ(document.GetName(), nullptr);
    EXPECT_STREQ(document.GetText(0), "\xEF\xBB\xBF");
    EXPECT_STREQ(document.GetChildNode(0).GetName(), "root");
    EXPECT_STREQ(XmlNode::ParseString("\xEF\xBB\xBF<root/>", "root").GetName(), "root");
}

TEST(XmlReader, Attributes)
{
    XmlNode a = XmlNode::ParseString("<a x=1 y='2' z Q=\"a b\" e=\"\"/>");
    ASSERT_EQ(a.GetAttributeCount(), 5);
    const char* names[] = {"x", "y", "z", "Q", "e"};
    const char* values[] = {"1", "2", nullptr, "a b", ""};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(a.GetAttributeAt(i).name, names[i]);
        EXPECT_STREQ(a.GetAttributeAt(i).value, values[i]);
    }
    EXPECT_EQ(a.GetAttributeAt(5).name, nullptr);
    EXPECT_EQ(a.GetAttributeAt(-1).value, nullptr);
    EXPECT_STREQ(a.GetAttribute("X"), "1");
    EXPECT_STREQ(a.GetAttribute("q"), "a b");
    EXPECT_EQ(a.GetAttribute("missing"), nullptr);

    EXPECT_STREQ(a.GetAttributeOr("e", "d"), "");
    EXPECT_STREQ(a.GetAttributeOr("z", "d"), "d");
    EXPECT_STREQ(a.GetAttributeOr("w", "d"), "d");
    EXPECT_STREQ(a.GetAttributeOr("Y", "d"), "2");
}

// Plain name="value" pairs are copied name and value together; values of every length, with and without
// entities, and tags that leave that shape half-way must read as the token rules read them.
TEST(XmlReader, AttributePairsOfEveryLength)
{
    for (size_t length = 0; length <= 40; ++length)
    {
        SCOPED_TRACE(length);
        const std::string plain(length, 'v');
        const std::string withEntity = plain + "&amp;";
        const std::string text =
            "<a first=\"" + plain + "\" second='" + withEntity + "' n" + plain + "=\"" + plain + "\"/>";
        // Exactly as long as its allocation, so that a read past the NUL is a fault.
        std::vector<char> exact(text.begin(), text.end());
        exact.push_back('\0');
        std::vector<char>(exact).swap(exact);
        XmlResults results{};
        XmlNode a = XmlNode::ParseString(exact.data(), nullptr, &results);
        EXPECT_EQ(results.error, XML_NO_ERROR);
        ASSERT_EQ(a.GetAttributeCount(), 3);
        EXPECT_STREQ(a.GetAttributeAt(0).name, "first");
        EXPECT_EQ(a.GetAttributeAt(0).value, plain);
        EXPECT_STREQ(a.GetAttributeAt(1).name, "second");
        EXPECT_EQ(a.GetAttributeAt(1).value, plain + "&");
        EXPECT_EQ(a.GetAttributeAt(2).name, "n" + plain);
        EXPECT_EQ(a.GetAttributeAt(2).value, plain);
    }

    // Each tag leaves the plain shape at its third attribute; what follows is read by the general rules.
    const char* mixed[] = {
        "<a p=\"1\" q='2' r = \"3\" s=4 t u=\"5\"/>",
        "<a p=\"1\" q='2' r= \"3\" s=4 t u=\"5\"></a>",
        "<a p=\"1\" q='2' r =\"3\" s=4 t u=\"5\" >",
    };
    for (const char* text : mixed)
    {
        SCOPED_TRACE(text);
        XmlNode a = XmlNode::ParseString(text);
        ASSERT_EQ(a.GetAttributeCount(), 6);
        const char* names[] = {"p", "q", "r", "s", "t", "u"};
        const char* values[] = {"1", "2", "3", "4", nullptr, "5"};
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_STREQ(a.GetAttributeAt(i).name, names[i]);
            EXPECT_STREQ(a.GetAttributeAt(i).value, values[i]);
        }
    }
}

TEST(XmlReader, RunningSearches)
{
    XmlNode r = XmlNode::ParseString("<r><p n=1/><q/><P n=2/></r>");
    int index = 0;
    XmlNode p = r.GetChildNode("p", &index);
    EXPECT_STREQ(p.GetAttribute("n"), "1");
    EXPECT_EQ(index, 1);
    p = r.GetChildNode("p", &index);
    EXPECT_STREQ(p.GetAttribute("n"), "2");
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(r.GetChildNode("p", &index).IsEmpty());
    EXPECT_EQ(index, 3);
    EXPECT_STREQ(r.GetChildNode("p", static_cast<int*>(nullptr)).GetAttribute("n"), "1");

    EXPECT_STREQ(r.GetChildNode("P", 1).GetAttribute("n"), "2");
    EXPECT_STREQ(r.GetChildNode("p", -3).GetAttribute("n"), "1");
    EXPECT_TRUE(r.GetChildNode("p", 2).IsEmpty());
    EXPECT_STREQ(r.GetChildNode(1).GetName(), "q");
    EXPECT_TRUE(r.GetChildNode(3).IsEmpty());
    EXPECT_TRUE(r.GetChildNode(-1).IsEmpty());

    XmlNode k = XmlNode::ParseString("<a k=1 j=0 K=2/>");
    int at = 0;
    EXPECT_STREQ(k.GetAttribute("k", &at), "1");
    EXPECT_STREQ(k.GetAttribute("k", &at), "2");
    EXPECT_EQ(at, 3);
    EXPECT_EQ(k.GetAttribute("k", &at), nullptr);
    // Only the first of a name counts for the default.
    EXPECT_STREQ(XmlNode::ParseString("<a k k=2/>").GetAttributeOr("k", "d"), "d");
}

TEST(XmlReader, EmptyNodeLookupsChain)
{
    XmlNode missing = XmlNode::ParseString("<a/>").GetChildNode("x").GetChildNode(3).GetChildNode("y", 2);
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_EQ(missing.GetName(), nullptr);
    EXPECT_FALSE(missing.IsDeclaration());
    EXPECT_TRUE(missing.GetParent().IsEmpty());
    EXPECT_EQ(missing.GetChildCount(), 0);
    EXPECT_EQ(missing.GetTextCount(), 0);
    EXPECT_EQ(missing.GetText(0), nullptr);
    EXPECT_EQ(missing.GetClearCount(), 0);
    EXPECT_EQ(missing.GetClear(0).value, nullptr);
    EXPECT_EQ(missing.GetAttributeCount(), 0);
    EXPECT_EQ(missing.GetAttributeAt(0).name, nullptr);
    EXPECT_EQ(missing.GetAttribute("k"), nullptr);
    int index = 5;
    EXPECT_TRUE(missing.GetChildNode("k", &index).IsEmpty());
    EXPECT_EQ(index, 5);
    EXPECT_STREQ(missing.GetAttributeOr("k", "fallback"), "fallback");
    EXPECT_EQ(missing.GetAttributeOr(nullptr, nullptr), nullptr);
    EXPECT_TRUE(XmlNode::ParseString("<a><b/></a>").GetChildNode(nullptr).IsEmpty());
}

TEST(XmlReader, Texts)
{
    XmlNode a = XmlNode::ParseString("<a> two words <b/>\t\n <c/> x > y = \"z\" /> </a>");
    ASSERT_EQ(a.GetTextCount(), 2);
    EXPECT_STREQ(a.GetText(0), "two words");
    // Tokens that mean nothing between tags stay part of the text.
    EXPECT_STREQ(a.GetText(1), "x > y = \"z\" />");
    EXPECT_EQ(a.GetText(2), nullptr);
}

struct EntityCase
{
    const char* text;
    const char* decoded;
    size_t length;
};

TEST(XmlReader, Entities)
{
    const EntityCase cases[] = {
        {"<a>&#65;&#x42;&lt;&AMP;</a>", "AB<&", 4},
        {"<a>&#233;</a>", "\xE9", 1},
        {"<a>&#321;</a>", "A", 1}, // only the low 8 bits
        {"<a>&#X4a;&#x4A;</a>", "JJ", 2},
        {"<a>&gt;&quot;&apos;&Lt;</a>", ">\"'<", 4},
        {"<a>x&#;y</a>", "x\0y", 3}, // no digits: a zero byte
        {"<a>&#999999999999999999999;</a>", "\xFF", 1},
        {"<a>\xE2\x82\xAC&amp;</a>", "\xE2\x82\xAC&", 4},
    };
    for (const EntityCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        XmlResults results{};
        XmlNode a = XmlNode::ParseString(c.text, nullptr, &results);
        EXPECT_EQ(results.error, XML_NO_ERROR);
        ASSERT_NE(a.GetText(0), nullptr);
        EXPECT_EQ(std::memcmp(a.GetText(0), c.decoded, c.length + 1), 0);
    }
    EXPECT_STREQ(XmlNode::ParseString("<a v=\"x&amp;y&#33;\" w=&lt;/>").GetAttribute("v"), "x&y!");
    EXPECT_STREQ(XmlNode::ParseString("<a w=&lt;/>").GetAttribute("w"), "<");
    // An "&" that a malformed multi-byte character swallows is not an entity.
    EXPECT_STREQ(XmlNode::ParseString("<a>\xE2&x</a>").GetText(0), "\xE2&x");
}

// Texts that fit the current arena block are decoded while they are scanned; longer ones take a second pass.
// Both must give the same text, trimmed the same way, and fail at the same place.
TEST(XmlReader, LongTextsDecodeLikeShortOnes)
{
    const std::string piece = "caf\xC3\xA9 &amp; t&#233;a &LT;b&gt; \xE2\x82\xAC\t";
    const std::string decoded = "caf\xC3\xA9 & t\xE9"
                                "a <b> \xE2\x82\xAC\t";
    for (size_t repeats : {size_t(1), size_t(3), size_t(20000)})
    {
        SCOPED_TRACE(repeats);
        std::string raw;
        std::string expected;
        for (size_t i = 0; i < repeats; ++i)
        {
            raw += piece;
            expected += decoded;
        }
        expected.pop_back(); // the last TAB is trailing white space
        XmlResults results{};
        XmlNode a = XmlNode::ParseString(("<a>\n " + raw + "&#32; \r\n</a>").c_str(), nullptr, &results);
        EXPECT_EQ(results.error, XML_NO_ERROR);
        ASSERT_NE(a.GetText(0), nullptr);
        // A blank written as a reference is not white space of the text.
        EXPECT_EQ(std::string(a.GetText(0)), raw.empty() ? "" : std::string(expected + "\t "));

        XmlNode bad = XmlNode::ParseString(("<a>" + raw + "&bogus;</a>").c_str(), nullptr, &results);
        EXPECT_TRUE(bad.IsEmpty());
        EXPECT_EQ(results.error, XML_ERROR_UNKNOWN_CHARACTER_ENTITY);
        EXPECT_EQ(results.column, static_cast<int>(3 + (piece.size() - 3) * repeats + 7 + 3));
    }
}

TEST(XmlReader, ClearSections)
{
    XmlNode a = XmlNode::ParseString(
        "<a><!-- c --><![CDATA[<b>&amp;]]><PRE> <i>x</i> </PRE><Script>if (a<b) x();</Script></a>");
    ASSERT_EQ(a.GetClearCount(), 4);
    EXPECT_EQ(a.GetChildCount(), 0);
    EXPECT_EQ(a.GetTextCount(), 0);
    struct Expected
    {
        const char* value;
        const char* open;
        const char* close;
    };
    const Expected expected[] = {{" c ", "<!--", "-->"},
                                 {"<b>&amp;", "<![CDATA[", "]]>"},
                                 {" <i>x</i> ", "<PRE>", "</PRE>"},
                                 {"if (a<b) x();", "<Script>", "</Script>"}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(a.GetClear(i).value, expected[i].value);
        EXPECT_STREQ(a.GetClear(i).openTag, expected[i].open);
        EXPECT_STREQ(a.GetClear(i).closeTag, expected[i].close);
    }
    EXPECT_EQ(a.GetClear(4).value, nullptr);

    // Openings compare with their case, and only exactly as written.
    XmlNode script = XmlNode::ParseString("<r><Script name=\"x\">y</Script><script>z</script><pre/></r>");
    EXPECT_EQ(script.GetClearCount(), 0);
    EXPECT_STREQ(script.GetChildNode("script", 0).GetText(0), "y");
    EXPECT_STREQ(script.GetChildNode("script", 1).GetText(0), "z");
    EXPECT_STREQ(script.GetChildNode("pre").GetName(), "pre");
}

TEST(XmlReader, Doctype)
{
    XmlNode simple = XmlNode::ParseString("<!DOCTYPE html><html/>");
    EXPECT_EQ(simple.GetName(), nullptr); // a clear and an element: the document node
    EXPECT_STREQ(simple.GetClear(0).value, " html");
    EXPECT_STREQ(simple.GetClear(0).closeTag, ">");
    EXPECT_STREQ(simple.GetChildNode(0).GetName(), "html");

    XmlNode subset = XmlNode::ParseString("<!DOCTYPE a [<!ENTITY x \"y\">]><a/>", "a");
    EXPECT_STREQ(subset.GetName(), "a");
    XmlNode document = XmlNode::ParseString("<!DOCTYPE a [<!ENTITY x \"y\">]><a/>");
    EXPECT_STREQ(document.GetClear(0).value, " a [<!ENTITY x \"y\">");
    EXPECT_STREQ(document.GetClear(0).closeTag, "]>");
}

// A text whose last character is a multi-byte sequence cut short by the NUL: bytes after the NUL must never
// be read as part of the document.
TEST(XmlReader, NeverStepsOverTheTerminatingNul)
{
    const char* prefixes[] = {
        "<a>x",       // in text between tags
        "<a v='",     // in a quoted value
        "<a v=",      // in an unquoted value
        "<a ",        // in an attribute name
        "<",          // in an element name
        "<a></",      // in an end-tag name
        "<!DOCTYPE ", // in a DOCTYPE
        "<a>\t",      // after white space
    };
    const char* cut[] = {"\xC3", "\xE2", "\xE2\x82", "\xF0", "\xF0\x9F\x98"};
    for (const char* prefix : prefixes)
    {
        for (const char* tail : cut)
        {
            std::string text = std::string(prefix) + tail;
            SCOPED_TRACE(text);
            // Behind the NUL, a document that would parse cleanly if the reader ran into it.
            std::string buffer = text + std::string(1, '\0') + "'><b/></a></a>";
            XmlResults results{};
            XmlNode node = XmlNode::ParseString(buffer.c_str(), nullptr, &results);
            EXPECT_NE(results.error, XML_NO_ERROR);
            // Whatever survives of the tree holds nothing from behind the NUL.
            EXPECT_TRUE(node.GetChildNode("b").IsEmpty());
            EXPECT_EQ(results.line, results.error == XML_ERROR_FIRST_TAG_NOT_FOUND ? 0 : 1);

            // The same text ending exactly at the end of its allocation: a read past the NUL is a fault here.
            std::vector<char> exact(text.begin(), text.end());
            exact.push_back('\0');
            std::vector<char>(exact).swap(exact);
            XmlResults exactResults{};
            XmlNode::ParseString(exact.data(), nullptr, &exactResults);
            EXPECT_EQ(exactResults.error, results.error);
            EXPECT_EQ(exactResults.column, results.column);
        }
    }
}

TEST(XmlReader, MalformedMultiByteCharactersPassThroughWhole)
{
    // The lead byte claims the next two bytes, "<b" among them, so no element b opens.
    XmlNode a = XmlNode::ParseString("<a>\xE2<b/></a>");
    EXPECT_EQ(a.GetChildCount(), 0);
    EXPECT_STREQ(a.GetText(0), "\xE2<b/>");
}

std::string Nested(const char* open, const char* close, int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(XmlReader, NestingIsLimited)
{
    XmlResults results{};
    XmlNode deepest = XmlNode::ParseString(Nested("<a>", "</a>", XML_MAX_DEPTH).c_str(), nullptr, &results);
    EXPECT_EQ(results.error, XML_NO_ERROR);
    int depth = 0;
    for (XmlNode n = deepest; !n.IsEmpty(); n = n.GetChildNode(0))
        ++depth;
    EXPECT_EQ(depth, XML_MAX_DEPTH);

    std::string tooDeep = Nested("<a>", "</a>", XML_MAX_DEPTH + 1);
    EXPECT_TRUE(XmlNode::ParseString(tooDeep.c_str(), nullptr, &results).IsEmpty());
    EXPECT_EQ(results.error, XML_ERROR_UNEXPECTED_TOKEN);
    EXPECT_EQ(results.column, 3 * XML_MAX_DEPTH + 3); // just after the name of the tag one level too deep

    // Declarations stay open, so each one nests.
    XmlNode::ParseString(Nested("<?x?>", "", XML_MAX_DEPTH + 1).c_str(), nullptr, &results);
    EXPECT_EQ(results.error, XML_ERROR_UNEXPECTED_TOKEN);

    // Far deeper than any machine stack would allow for one frame per level.
    XmlNode::ParseString(Nested("<a>", "", 200000).c_str(), nullptr, &results);
    EXPECT_EQ(results.error, XML_ERROR_UNEXPECTED_TOKEN);
}

} // namespace
