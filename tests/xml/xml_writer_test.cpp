/*
 * Checks the text written for a tree, both formatted and on one line, and that parsing this text
 * gives the same tree again. Write turns a tree into a string and checks the reported length on
 * the way. The first tests compare that string with exact expected text, while the last one sends
 * documents through parse, write and parse, and compares the trees node by node with
 * ExpectSameTree.
 */
#include "common/xml/xml_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

std::string Write(const XmlNode& node, bool formatted)
{
    // Starts at -1, which becomes a huge size_t in the comparison below, so a length that was
    // never set fails the test. The length does not count the closing zero byte.
    int length = -1;
    char* text = node.CreateXmlString(formatted, &length);
    EXPECT_NE(text, nullptr);
    // EXPECT_NE records a failure but goes on, so null must be caught here before strlen reads it.
    if (text == nullptr)
        return std::string();
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(text));
    std::string copy(text);
    XmlFree(text);
    return copy;
}

XmlNode MaterialDocument()
{
    XmlNode material = XmlNode::CreateTopNode("Material");
    material.AddChild("Shader").AddAttribute("source", "overlay.esh");
    XmlNode sampler = material.AddChild("Sampler");
    sampler.AddAttribute("name", "albedoMap");
    sampler.AddAttribute("map", "[T]font");
    return material;
}

TEST(XmlWriter, MaterialFormattedAndUnformatted)
{
    XmlNode material = MaterialDocument();
    EXPECT_EQ(Write(material, true), "<Material>\n"
                                     "\t<Shader source=\"overlay.esh\"/>\n"
                                     "\t<Sampler name=\"albedoMap\" map=\"[T]font\"/>\n"
                                     "</Material>\n");
    EXPECT_EQ(
        Write(material, false),
        "<Material><Shader source=\"overlay.esh\"/><Sampler name=\"albedoMap\" map=\"[T]font\"/></Material>");
}

TEST(XmlWriter, AttributesAndEscaping)
{
    XmlNode top = XmlNode::CreateTopNode("x");
    EXPECT_EQ(Write(top, true), "<x/>\n");
    EXPECT_EQ(Write(top, false), "<x/>");
    top.AddAttribute("bare", nullptr);
    top.AddAttribute("empty", "");
    // The five characters with a predefined XML entity are escaped, both kinds of quote included,
    // while the bytes of the multi-byte character pass through as they are.
    top.AddAttribute("v", "a<b&c>\"d'\xE2\x82\xAC");
    top.AddAttribute("", "unnamed attributes are not written");
    EXPECT_EQ(Write(top, false), "<x bare empty=\"\" v=\"a&lt;b&amp;c&gt;&quot;d&apos;\xE2\x82\xAC\"/>");
}

TEST(XmlWriter, TextsClearsAndOrder)
{
    // Text is decoded on reading and escaped again on writing, but the insides of comments and
    // CDATA are kept raw, so "<&>" must come back without entities. Formatted output gives each
    // text, comment, CDATA section and child a line of its own.
    XmlNode a = XmlNode::ParseString("<a>a&lt;b<!--raw <&> --><b/>t2<![CDATA[<c>]]></a>");
    EXPECT_EQ(Write(a, false), "<a>a&lt;b<!--raw <&> --><b/>t2<![CDATA[<c>]]></a>");
    EXPECT_EQ(Write(a, true), "<a>\n"
                              "\ta&lt;b\n"
                              "\t<!--raw <&> -->\n"
                              "\t<b/>\n"
                              "\tt2\n"
                              "\t<![CDATA[<c>]]>\n"
                              "</a>\n");
}

TEST(XmlWriter, DeclarationsAndDocumentNode)
{
    XmlNode declaration = XmlNode::ParseString("<?xml version=\"1.0\"?><Config a=\"1\"><b/></Config>");
    // A declaration has no end; what follows it stays at its level.
    EXPECT_EQ(Write(declaration, true), "<?xml version=\"1.0\"?>\n"
                                        "<Config a=\"1\">\n"
                                        "\t<b/>\n"
                                        "</Config>\n");
    EXPECT_EQ(Write(declaration, false), "<?xml version=\"1.0\"?><Config a=\"1\"><b/></Config>");

    XmlNode document = XmlNode::ParseString("\xEF\xBB\xBF<a><b/></a>");
    ASSERT_EQ(document.GetName(), nullptr);
    // The byte order mark is kept as a text beside <a>, which is why the parse returns a node
    // without a name to hold both. That node writes no tag, and <a> starts at the margin, but its
    // text is still indented by one tab.
    EXPECT_EQ(Write(document, true), "\t\xEF\xBB\xBF\n<a>\n\t<b/>\n</a>\n");
}

TEST(XmlWriter, EmptyNodeGivesNull)
{
    // Any value but 0 would do: it shows that the call resets the length even when there is no
    // text.
    int length = 7;
    EXPECT_EQ(XmlNode().CreateXmlString(true, &length), nullptr);
    EXPECT_EQ(length, 0);
    XmlFree(nullptr);
}

// The ASSERTs on counts come before the loops, so an index is never past the end of the other
// tree; a failed one leaves only the current call. EXPECT_STREQ treats null and "" as different,
// which keeps a bare attribute apart from an empty one. Texts, clears and children are compared
// list by list, so their order among each other is not seen here.
void ExpectSameTree(const XmlNode& a, const XmlNode& b)
{
    ASSERT_EQ(a.IsEmpty(), b.IsEmpty());
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.IsDeclaration(), b.IsDeclaration());
    ASSERT_EQ(a.GetAttributeCount(), b.GetAttributeCount());
    for (int i = 0; i < a.GetAttributeCount(); ++i)
    {
        EXPECT_STREQ(a.GetAttributeAt(i).name, b.GetAttributeAt(i).name);
        EXPECT_STREQ(a.GetAttributeAt(i).value, b.GetAttributeAt(i).value);
    }
    ASSERT_EQ(a.GetTextCount(), b.GetTextCount());
    for (int i = 0; i < a.GetTextCount(); ++i)
        EXPECT_STREQ(a.GetText(i), b.GetText(i));
    ASSERT_EQ(a.GetClearCount(), b.GetClearCount());
    for (int i = 0; i < a.GetClearCount(); ++i)
    {
        EXPECT_STREQ(a.GetClear(i).value, b.GetClear(i).value);
        EXPECT_STREQ(a.GetClear(i).openTag, b.GetClear(i).openTag);
        EXPECT_STREQ(a.GetClear(i).closeTag, b.GetClear(i).closeTag);
    }
    ASSERT_EQ(a.GetChildCount(), b.GetChildCount());
    for (int i = 0; i < a.GetChildCount(); ++i)
        ExpectSameTree(a.GetChildNode(i), b.GetChildNode(i));
}

TEST(XmlWriter, FormattedTextReadsBackTheSame)
{
    const char* documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pipeline name='main'>\n  <Setup>\n"
        "    <RenderTarget id=\"GBUFFER\" depthBuf=\"true\" numColBufs=\"4\" format=\"RGBA16F\"/>\n"
        "  </Setup>\n  <CommandQueue>\n    <Stage id=\"Geometry\" enabled>\n"
        "      <!-- fill the buffers -->\n      <DrawGeometry context=\"ATTRIBPASS\" "
        "class=\"~Translucent\"/>\n"
        "    </Stage>\n    text &amp; more &lt;here&gt;\n  </CommandQueue>\n</Pipeline>\n",
        "<Shader><![CDATA[uniform sampler2D x; if (a < b && c > d) {}]]><Context id='A'><Shaders "
        "vertex=\"v\"/>"
        "</Context>\xE2\x82\xAC quoted \"text\" and 'more'</Shader>",
    };
    for (const char* text : documents)
    {
        SCOPED_TRACE(text);
        XmlResults results{};
        XmlNode first = XmlNode::ParseString(text, nullptr, &results);
        ASSERT_EQ(results.error, XML_NO_ERROR);
        std::string written = Write(first, true);
        XmlNode second = XmlNode::ParseString(written.c_str(), nullptr, &results);
        ASSERT_EQ(results.error, XML_NO_ERROR);
        ExpectSameTree(first, second);
        // Writing the second tree must give the same bytes, which also covers the order of texts
        // among children that ExpectSameTree does not compare.
        EXPECT_EQ(Write(second, true), written);
        // The written string is a temporary that is gone after this statement, so the comparison
        // below relies on the tree not pointing into the text it was parsed from.
        XmlNode third = XmlNode::ParseString(Write(first, false).c_str(), nullptr, &results);
        ExpectSameTree(first, third);
    }
}

} // namespace
