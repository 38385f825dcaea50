// Feeds arbitrary bytes to the XML reader, walks the tree with every look-up, writes it back in both forms
// and reads that again; keeps a subtree alive past its document to exercise detached records.

#include "common/xml/xml_node.h"
#include "common/xml/xml_writer.h"
#include "tests/fuzz/exact_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

size_t Walk(const XmlNode& node, int depth)
{
    size_t visited = 1;
    Check(node.GetName() == nullptr || node.GetName()[0] != '\0' || !node.IsEmpty());
    // One pass by index: a look-up by name per attribute would make a tag of many attributes quadratic.
    // The look-ups by name are tried once per element, with its last attribute's name.
    const int attributes = node.GetAttributeCount();
    for (int i = 0; i < attributes; ++i)
        Check(node.GetAttributeAt(i).name != nullptr);
    if (attributes > 0)
    {
        const char* last = node.GetAttributeAt(attributes - 1).name;
        int index = -1;
        node.GetAttribute(last, &index);
        Check(index >= 1 && index <= attributes);
        Check(node.GetAttributeOr(last, "") != nullptr);
    }
    for (int i = 0; i < node.GetTextCount(); ++i)
        Check(node.GetText(i) != nullptr);
    for (int i = 0; i < node.GetClearCount(); ++i)
        Check(node.GetClear(i).value != nullptr && node.GetClear(i).closeTag != nullptr);
    int index = 0;
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        XmlNode child = node.GetChildNode(i);
        Check(!child.IsEmpty());
        Check(child.GetParent().Data() == node.Data());
        if (child.GetName() != nullptr)
            Check(!node.GetChildNode(child.GetName(), &index).IsEmpty());
        visited += Walk(child, depth + 1);
    }
    Check(depth <= XML_MAX_DEPTH);
    return visited;
}

void WriteAndReread(const XmlNode& node, bool formatted)
{
    int length = -1;
    char* text = node.CreateXmlString(formatted, &length);
    if (node.IsEmpty())
    {
        Check(text == nullptr && length == 0);
        return;
    }
    Check(text != nullptr && length >= 0);
    // A decoded "&#0;" puts a NUL inside a text, so the written length may run past the first NUL.
    Check(std::strlen(text) <= static_cast<size_t>(length));
    XmlResults results{};
    XmlNode again = XmlNode::ParseString(text, nullptr, &results);
    Walk(again, 0);
    XmlFree(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput text = ExactInput::Text(data, size);

    XmlResults results{};
    XmlNode root = XmlNode::ParseString(text.data(), nullptr, &results);
    Check(results.error >= XML_NO_ERROR && results.error <= XML_ERROR_UNKNOWN_CHARACTER_ENTITY);
    Check(root.IsEmpty() == (results.error > XML_WARNING_NO_XML_TAG));
    Check(results.error == XML_NO_ERROR || results.error == XML_ERROR_FIRST_TAG_NOT_FOUND ||
          (results.line >= 1 && results.column >= 1));
    Check(root.GetParent().IsEmpty());
    Walk(root, 0);
    WriteAndReread(root, true);
    WriteAndReread(root, false);

    XmlNode tagged = XmlNode::ParseString(text.data(), "a", &results);
    XmlNode kept = root.GetChildNode(0).GetChildNode(0);
    root = XmlNode();
    tagged = XmlNode();
    if (!kept.IsEmpty())
    {
        Walk(kept, 0);
        kept.AddChild("added").AddAttribute("k", "v&<");
        WriteAndReread(kept, true);
    }
    return 0;
}
