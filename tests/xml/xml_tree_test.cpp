/*
 * Checks what keeps an XML tree alive and how a tree is built by hand. XmlNode is a counted
 * handle: an element lives while a handle or its parent holds it, and a child still held when its
 * parent goes becomes the root of its own tree. Trees come from parsing or from CreateTopNode,
 * grow through their handles, and are read back through getters or as unformatted text.
 */
#include "common/xml/xml_node.h"
#include "common/xml/xml_writer.h"
#include "xml/xml_unformatted_text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(XmlTree, ChildOutlivesReleasedDocument)
{
    XmlNode child;
    XmlNode grandchild;
    {
        XmlNode root = XmlNode::ParseString("<r><a k=v>t<b/></a><c/></r>");
        child = root.GetChildNode("a");
        // Index 0 counts child elements only, so the text "t" before b does not shift it.
        grandchild = child.GetChildNode(0);
        EXPECT_STREQ(child.GetParent().GetName(), "r");
    }
    // The parent is gone: the child is a detached tree of its own.
    EXPECT_TRUE(child.GetParent().IsEmpty());
    EXPECT_STREQ(child.GetName(), "a");
    EXPECT_STREQ(child.GetAttribute("k"), "v");
    EXPECT_STREQ(child.GetText(0), "t");
    EXPECT_STREQ(grandchild.GetParent().GetName(), "a");
    // This was the last handle on a, so a is released here, and b, still held by grandchild, is
    // left without a parent.
    child = XmlNode();
    EXPECT_TRUE(grandchild.GetParent().IsEmpty());
    EXPECT_STREQ(grandchild.GetName(), "b");
}

TEST(XmlTree, HandlesShareAndReassign)
{
    XmlNode a = XmlNode::ParseString("<a><b/></a>");
    XmlNode b = a.GetChildNode(0);
    XmlNode copy(a);
    XmlNode& same = copy;
    copy = same; // assignment to itself changes nothing
    EXPECT_STREQ(copy.GetName(), "a");
    a = b; // drops one reference of the root; the copy still holds it
    EXPECT_STREQ(copy.GetChildNode(0).GetName(), "b");
    EXPECT_STREQ(b.GetParent().GetName(), "a");
    // Assigning a child over the last handle of its own root releases the root first.
    copy = copy.GetChildNode(0);
    a = XmlNode();
    EXPECT_TRUE(copy.GetParent().IsEmpty());
    EXPECT_STREQ(copy.GetName(), "b");
}

TEST(XmlTree, BuildingAppendsInDocumentOrder)
{
    XmlNode top = XmlNode::CreateTopNode("Material");
    EXPECT_TRUE(top.GetParent().IsEmpty());
    XmlNode shader = top.AddChild("Shader");
    XmlAttribute source = shader.AddAttribute("source", "a.esh");
    EXPECT_STREQ(source.name, "source");
    EXPECT_STREQ(source.value, "a.esh");
    EXPECT_STREQ(shader.GetParent().GetName(), "Material");
    for (int i = 0; i < 40; ++i)
        top.AddChild("Sampler").AddAttribute("name", std::to_string(i).c_str());
    EXPECT_EQ(top.GetChildCount(), 41);
    // Names match whatever their case, and the index counts only children of that name: 39 is the
    // last of the 40 samplers, although Shader comes before them all.
    EXPECT_STREQ(top.GetChildNode("sampler", 39).GetAttribute("NAME"), "39");
    EXPECT_EQ(top.AddAttribute("bare", nullptr).value, nullptr);
    EXPECT_STREQ(top.GetAttributeAt(0).name, "bare");

    // Built children survive their top node like parsed ones.
    top = XmlNode();
    EXPECT_STREQ(shader.GetAttribute("source"), "a.esh");
    EXPECT_TRUE(shader.GetParent().IsEmpty());
}

TEST(XmlTree, BuildingOntoAParsedNodeKeepsItsContent)
{
    XmlNode a = XmlNode::ParseString("<a x=1>t<b/><!--c--></a>");
    a.AddChild("d").AddAttribute("k", "v");
    a.AddAttribute("y", "2");
    EXPECT_EQ(Text(a), "<a x=\"1\" y=\"2\">t<b/><!--c--><d k=\"v\"/></a>");
}

TEST(XmlTree, RefusedAdditions)
{
    XmlNode empty;
    EXPECT_TRUE(empty.AddChild("x").IsEmpty());
    // A null name marks the refusal. A null value alone would not, since an accepted bare
    // attribute has one too.
    EXPECT_EQ(empty.AddAttribute("k", "v").name, nullptr);
    XmlNode top = XmlNode::CreateTopNode("t");
    EXPECT_TRUE(top.AddChild(nullptr).IsEmpty());
    XmlAttribute none = top.AddAttribute(nullptr, "v");
    EXPECT_EQ(none.name, nullptr);
    EXPECT_EQ(none.value, nullptr);
    EXPECT_EQ(top.GetChildCount(), 0);
    EXPECT_EQ(top.GetAttributeCount(), 0);

    XmlNode unnamed = XmlNode::CreateTopNode(nullptr, false);
    EXPECT_FALSE(unnamed.IsEmpty());
    EXPECT_EQ(unnamed.GetName(), nullptr);
    EXPECT_TRUE(XmlNode::CreateTopNode("xml", true).IsDeclaration());
}

TEST(XmlTree, DeepBuiltTreeWritesAndReleases)
{
    XmlNode top = XmlNode::CreateTopNode("n");
    XmlNode at = top;
    for (int i = 0; i < 200000; ++i)
        at = at.AddChild("n");
    // Leaves top as the only handle, so clearing it at the end releases the whole chain at once.
    at = XmlNode();
    // Writing and releasing would exhaust the stack if they recursed.
    int length = 0;
    char* text = top.CreateXmlString(false, &length);
    // Each of the 200000 outer nodes writes "<n>" and "</n>", 3 and 4 bytes, and the innermost
    // writes "<n/>", 4 bytes: 1400004 in all.
    EXPECT_EQ(length, 200000 * 3 + 4 + 200000 * 4);
    XmlFree(text);
    top = XmlNode();
}

} // namespace
