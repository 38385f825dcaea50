// Feeds arbitrary bytes to the XML reader, walks the tree with every look-up, writes it back in both forms
// and reads that again; keeps a subtree alive past its document to exercise detached records. The pull
// reader reads the same bytes: where it reads to the end, it must hand out exactly the tree's elements.

#include "common/xml/xml_node.h"
#include "common/xml/xml_pull_reader.h"
#include "common/xml/xml_writer.h"
#include "tests/fuzz/exact_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

void Describe(std::string& out, const char* name, bool declaration, const XmlAttribute* attributes, int count)
{
    out += declaration ? '?' : '<';
    out += name != nullptr ? name : "";
    for (int i = 0; i < count; ++i)
    {
        Check(attributes[i].name != nullptr && attributes[i].value != nullptr);
        out.append(1, '\0').append(attributes[i].name).append(1, '=').append(attributes[i].value);
    }
    out.append(1, '\n');
}

void TreeEvents(const XmlNode& node, std::string& out)
{
    std::vector<XmlAttribute> attributes;
    for (int i = 0; i < node.GetAttributeCount(); ++i)
        attributes.push_back(node.GetAttributeAt(i));
    Describe(out, node.GetName(), node.IsDeclaration(), attributes.data(),
             static_cast<int>(attributes.size()));
    for (int i = 0; i < node.GetChildCount(); ++i)
        TreeEvents(node.GetChildNode(i), out);
    out += "/\n";
}

// Pulls every event the reader gives, described as the tree's walk describes its elements; returns the event
// that ended the walk.
XmlPullEvent PullAll(XmlPullReader& reader, std::string& pulled)
{
    XmlPullEvent event;
    while ((event = reader.Next()) == XML_PULL_ELEMENT || event == XML_PULL_END)
    {
        if (event == XML_PULL_END)
            pulled += "/\n";
        else
            Describe(pulled, reader.Name(), reader.IsDeclaration(), reader.Attributes(),
                     reader.AttributeCount());
    }
    return event;
}

void CompareWithPullReader(const char* text, const XmlNode& root, const XmlResults& results)
{
    XmlPullReader reader(text);
    std::string pulled;
    const XmlPullEvent event = PullAll(reader, pulled);
    XmlPullReader check(text, XmlPullReader::KEEP_CHECK_ONLY);
    XmlPullEvent checked;
    while ((checked = check.Next()) == XML_PULL_ELEMENT || checked == XML_PULL_END)
    {
    }
    Check(checked == event);
    // Read in place, as the build loader reads a file: the same events, and the text given back whole.
    const size_t length = std::strlen(text);
    std::unique_ptr<char[]> buffer(new char[length + 1 + XmlPullReader::kReadablePastEnd]());
    std::memcpy(buffer.get(), text, length);
    XmlPullReader in_place(std::move(buffer), length);
    std::string pulled_in_place;
    const XmlPullEvent in_place_event = PullAll(in_place, pulled_in_place);
    Check(in_place_event == event && pulled_in_place == pulled);
    in_place.RestoreText();
    Check(std::strcmp(in_place.CopyBegin(), text) == 0);
    if (event != XML_PULL_DONE)
        return;
    Check(results.error == XML_NO_ERROR || results.error == XML_WARNING_UNMATCHED_END_TAG ||
          results.error == XML_WARNING_NO_XML_TAG);
    std::string tree;
    if (root.GetName() != nullptr)
        TreeEvents(root, tree);
    else
        for (int i = 0; i < root.GetChildCount(); ++i)
            TreeEvents(root.GetChildNode(i), tree);
    Check(pulled == tree);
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
    CompareWithPullReader(text.data(), root, results);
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
