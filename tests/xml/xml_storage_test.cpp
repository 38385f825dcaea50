// How the reader stores what it reads: element names that repeat share one copy, attributes are kept as one
// piece each, and elements without texts keep no order of their own. None of it may show through the
// interface: each case reads back exactly what the text holds, and building onto a parsed tree still works.

#include "common/xml/xml_node.h"
#include "common/xml/xml_writer.h"
#include "xml/xml_unformatted_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> ChildNames(const XmlNode& node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.GetChildCount(); ++i)
        names.push_back(node.GetChildNode(i).GetName());
    return names;
}

TEST(XmlStorage, RepeatedElementNamesKeepTheirOwnBytes)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // Same length and first byte, other case or other last byte.
        {"<r><Item/><item/><ITEM/><Item/><Itex/></r>", {"Item", "item", "ITEM", "Item", "Itex"}},
        // Around the sixteen bytes that a remembered name can hold.
        {"<r><abcdefghijklmn/><abcdefghijklmno/><abcdefghijklmnop/><abcdefghijklmnopq/><abcdefghijklmno/>"
         "<abcdefghijklmnoX/></r>",
         {"abcdefghijklmn", "abcdefghijklmno", "abcdefghijklmnop", "abcdefghijklmnopq", "abcdefghijklmno",
          "abcdefghijklmnoX"}},
        // Names that differ only after a byte that the key would cut.
        {"<r><a\xC3\xA9/><a\xC3\xA8/><a\xC3\xA9/></r>", {"a\xC3\xA9", "a\xC3\xA8", "a\xC3\xA9"}},
        // The last elements lie within sixteen bytes of the end of the text.
        {"<r><p/><q/><p/></r>", {"p", "q", "p"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        XmlNode root = XmlNode::ParseString(c.text);
        EXPECT_EQ(ChildNames(root), c.names);
        EXPECT_EQ(Text(root), c.text);
    }
}

TEST(XmlStorage, AttributesReadBackWhateverWayTheyWereRead)
{
    // Plain pairs, pairs with entities, unquoted values, bare names and a declaration's trailing "?".
    XmlNode root =
        XmlNode::ParseString("<?xml version=\"1.0\"?><a k=\"v\" e='&lt;&amp;x' u=1 bare "
                             "empty=\"\" long=\"0123456789012345678901234567890123456789012345678\"/>");
    XmlNode a = root.GetChildNode("a");
    ASSERT_EQ(a.GetAttributeCount(), 6);
    const struct
    {
        const char* name;
        const char* value;
    } expected[] = {{"k", "v"},    {"e", "<&x"},
                    {"u", "1"},    {"bare", nullptr},
                    {"empty", ""}, {"long", "0123456789012345678901234567890123456789012345678"}};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const XmlAttribute pair = a.GetAttributeAt(i);
        EXPECT_STREQ(pair.name, expected[i].name);
        if (expected[i].value == nullptr)
            EXPECT_EQ(pair.value, nullptr);
        else
            EXPECT_STREQ(pair.value, expected[i].value);
        EXPECT_EQ(a.GetAttribute(expected[i].name), pair.value);
    }
    EXPECT_STREQ(a.GetAttributeOr("BARE", "fallback"), "fallback");
    EXPECT_STREQ(a.GetAttributeOr("Empty", "fallback"), "");
    EXPECT_STREQ(root.GetAttribute("version"), "1.0");
    // A name that is only the start of a stored one, or longer than one, does not match it.
    EXPECT_EQ(a.GetAttribute("lon"), nullptr);
    EXPECT_EQ(a.GetAttribute("longer"), nullptr);
}

TEST(XmlStorage, BuildingOntoParsedArraysGrowsThemPastEveryPowerOfTwo)
{
    // Five parsed children and attributes fill their exact arrays; additions move them into room that
    // doubles, and every entry stays in place.
    XmlNode a = XmlNode::ParseString("<a p0=0 p1=1 p2=2 p3=3 p4=4><c0/><c1/><c2/><c3/><c4/></a>");
    for (int i = 5; i < 40; ++i)
    {
        const std::string n = std::to_string(i);
        a.AddChild(("c" + n).c_str());
        const XmlAttribute added = a.AddAttribute(("p" + n).c_str(), n.c_str());
        EXPECT_STREQ(added.value, n.c_str());
    }
    ASSERT_EQ(a.GetChildCount(), 40);
    ASSERT_EQ(a.GetAttributeCount(), 40);
    for (int i = 0; i < 40; ++i)
    {
        const std::string n = std::to_string(i);
        EXPECT_STREQ(a.GetChildNode(i).GetName(), ("c" + n).c_str());
        EXPECT_STREQ(a.GetAttribute(("p" + n).c_str()), n.c_str());
    }
    // An element with texts keeps its document order while children are added after them.
    XmlNode t = XmlNode::ParseString("<t>one<x/>two</t>");
    for (int i = 0; i < 5; ++i)
        t.AddChild("y");
    EXPECT_EQ(Text(t), "<t>one<x/>two<y/><y/><y/><y/><y/></t>");
}

} // namespace
