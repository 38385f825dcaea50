#include "common/xml/xml_node.h"
#include "common/xml/xml_pull_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::string Describe(const char* name, bool declaration, const XmlAttribute* attributes, int count)
{
    std::string line = std::string(declaration ? "?" : "<") + (name != nullptr ? name : "(null)");
    for (int i = 0; i < count; ++i)
    {
        line += std::string(" ") + attributes[i].name + "=" +
                (attributes[i].value ? attributes[i].value : "(bare)");
    }
    return line;
}

void TreeEvents(const XmlNode& node, std::vector<std::string>& events)
{
    std::vector<XmlAttribute> attributes;
    for (int i = 0; i < node.GetAttributeCount(); ++i)
    {
        attributes.push_back(node.GetAttributeAt(i));
    }
    events.push_back(Describe(node.GetName(), node.IsDeclaration(), attributes.data(),
                              static_cast<int>(attributes.size())));
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        TreeEvents(node.GetChildNode(i), events);
    }
    events.push_back("/");
}

// The elements of the tree parser's result in document order, each followed by its end.
std::vector<std::string> TreeOf(const char* text, XmlError* error)
{
    XmlResults results{};
    const XmlNode root = XmlNode::ParseString(text, nullptr, &results);
    *error = results.error;
    std::vector<std::string> events;
    if (root.GetName() != nullptr)
    {
        TreeEvents(root, events);
    }
    else
    {
        for (int i = 0; i < root.GetChildCount(); ++i)
        {
            TreeEvents(root.GetChildNode(i), events);
        }
    }
    return events;
}

struct Pulled
{
    std::vector<std::string> events;
    XmlPullEvent last;
    XmlError error;
    bool cut;
};

Pulled PullFrom(XmlPullReader& reader);

Pulled Pull(const char* text, XmlPullReader::Keeping keeping = XmlPullReader::KEEP_CURRENT)
{
    XmlPullReader reader(text, keeping);
    return PullFrom(reader);
}

Pulled PullFrom(XmlPullReader& reader)
{
    Pulled pulled{{}, XML_PULL_DONE, XML_NO_ERROR, false};
    for (;;)
    {
        const XmlPullEvent event = reader.Next();
        if (event == XML_PULL_ELEMENT)
        {
            pulled.events.push_back(Describe(reader.Name(), reader.IsDeclaration(), reader.Attributes(),
                                             reader.AttributeCount()));
        }
        else if (event == XML_PULL_END)
        {
            pulled.events.push_back("/");
        }
        else
        {
            pulled.last = event;
            pulled.error = reader.Error();
            pulled.cut = reader.EndedInsideElement();
            return pulled;
        }
    }
}

// Texts the pull reader reads to their end: it hands out exactly the tree's elements, and tells a text cut
// short inside an element where the tree warns of the unmatched end.
const char* const kStreamed[] = {
    "<a><b x=\"1\" y='2'/><c>text</c></a>",
    "<?xml version=\"1.0\"?>\n<Root><Entity name=\"e\"/></Root>\n",
    "<?xml?><a/>",
    "<A x=\"&amp;&lt;&GT;&quot;&apos;&#65;&#x42;&#x142;\"></A>",
    "<a v=\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC &amp; a long value past sixteen bytes\"/>",
    "<a v='say \"hi\"' w=\"it's\"/>",
    "<a><!-- <b/> --><![CDATA[<c/>]]><d/></a>",
    "  lead <a> some text </a> trail  ",
    "<a/><b/><c/>",
    "<Pack name=\"P\"/><Script name=\"s\" bytecode=\"AQID\"/><System name=\"S\"/><!x/>",
    "<a><b><c x=\"1\">",                                 // cut short between tags: every open element ends
    "<?xml version=\"1.0\"?><Root><Entity name=\"e\"/>", // cut inside the element in the declaration
    "<?xml version=\"1.0\"?>",                           // the declaration alone stays open: not cut
    "<a>\n\t<b/>\n\t<b/>\n</a>",
    // More attributes than a tag's first room holds, values of every quote and length.
    ("<m a=\"1\" b='2' c=\"3\" d=\"\" e=\"a value past sixteen bytes\" f='6' g=\"&lt;7\" h=\"8\" i=\"9\""
     " j=\"10\" k='11' l=\"12\" m=\"13\" n=\"14\" o=\"15\" p=\"16\" q=\"17\" r=\"18\"><n x=\"1\"/></m>"),
    "",
    "just text",
};

TEST(XmlPullReader, StreamedTextsGiveTheTreesElementsInOrder)
{
    for (const char* text : kStreamed)
    {
        XmlError error = XML_NO_ERROR;
        const std::vector<std::string> tree = TreeOf(text, &error);
        for (XmlPullReader::Keeping keeping : {XmlPullReader::KEEP_CURRENT, XmlPullReader::KEEP_ALL})
        {
            const Pulled pulled = Pull(text, keeping);
            EXPECT_EQ(pulled.last, XML_PULL_DONE) << text;
            EXPECT_EQ(pulled.events, tree) << text;
            EXPECT_EQ(pulled.cut, error == XML_WARNING_UNMATCHED_END_TAG) << text;
        }
        EXPECT_TRUE(error == XML_NO_ERROR || error == XML_WARNING_UNMATCHED_END_TAG ||
                    error == XML_WARNING_NO_XML_TAG)
            << text;
        EXPECT_EQ(Pull(text, XmlPullReader::KEEP_CHECK_ONLY).last, XML_PULL_DONE) << text;
    }
}

TEST(XmlPullReader, KeptElementsStayValidUntilTheReaderEnds)
{
    // Enough elements to fill several blocks of storage, some with more attributes than a tag's first room.
    std::string text = "<r>";
    for (int i = 0; i < 2000; ++i)
    {
        text += "<e n=\"" + std::to_string(i) + "\" v=\"&amp;" +
                std::string(static_cast<size_t>(i % 40), 'x') + "\"";
        for (int extra = 0; extra < i % 20; ++extra)
        {
            text += " x" + std::to_string(extra) + "=\"" + std::to_string(i + extra) + "\"";
        }
        text += "/>";
    }
    text += "</r>";
    XmlPullReader reader(text.c_str(), XmlPullReader::KEEP_ALL);
    std::vector<const XmlAttribute*> kept;
    std::vector<int> counts;
    while (reader.Next() != XML_PULL_DONE)
    {
        // Only an element's start leaves two elements open.
        if (reader.Depth() == 2)
        {
            kept.push_back(reader.Attributes());
            counts.push_back(reader.AttributeCount());
        }
    }
    ASSERT_EQ(kept.size(), 2000u);
    for (size_t i = 0; i < kept.size(); ++i)
    {
        ASSERT_EQ(counts[i], 2 + static_cast<int>(i % 20));
        EXPECT_EQ(std::string(kept[i][0].value), std::to_string(i));
        EXPECT_EQ(std::string(kept[i][1].value), "&" + std::string(i % 40, 'x'));
        for (int extra = 0; extra < counts[i] - 2; ++extra)
        {
            EXPECT_EQ(std::string(kept[i][2 + extra].name), "x" + std::to_string(extra));
            EXPECT_EQ(std::string(kept[i][2 + extra].value), std::to_string(i + extra));
        }
    }
}

struct StopCase
{
    XmlError error; // the reader's own report; XML_NO_ERROR for a shape left to the tree parser
    const char* label;
    const char* text;
};

// Texts the pull reader leaves to the tree parser, after handing out what comes before.
const StopCase kStops[] = {
    // Attributes and end tags that the token rules read.
    {XML_NO_ERROR, "bare attribute", "<a x/>"},
    {XML_NO_ERROR, "unquoted value", "<a x=1/>"},
    {XML_NO_ERROR, "blank around equals", "<a x = \"1\"/>"},
    // An end tag only counts written exactly as its start tag's name.
    {XML_NO_ERROR, "end tag of another element", "<a><b></a>"},
    {XML_NO_ERROR, "end tag with a blank", "<a></a >"},
    {XML_NO_ERROR, "end tag in another case", "<a></A>"},
    {XML_NO_ERROR, "stray end tag", "<a/></x>"},
    // Sections and texts that the tree parser reads by rules of their own.
    {XML_NO_ERROR, "doctype", "<!DOCTYPE a><a/>"},
    {XML_NO_ERROR, "pre section", "<a><PRE>x</PRE></a>"},
    {XML_NO_ERROR, "script section", "<a><Script>x</Script></a>"},
    {XML_NO_ERROR, "entity in text", "<a>&amp;</a>"},
    // Malformed or cut tags.
    {XML_NO_ERROR, "no start tag name", "<a><></a>"},
    {XML_NO_ERROR, "cut inside a tag", "<a><b x=\"1"},
    {XML_NO_ERROR, "cut after a name", "<a><b"},
    {XML_NO_ERROR, "question mark in an element", "<a x=\"1\"?>"},
    // Errors the reader finds itself.
    {XML_ERROR_UNKNOWN_CHARACTER_ENTITY, "unknown entity", "<a x=\"&bogus;\"/>"},
    {XML_ERROR_UNKNOWN_CHARACTER_ENTITY, "reference without end", "<a x=\"&#12\"/>"},
    {XML_ERROR_UNMATCHED_CLEAR_TAG_END, "comment without end", "<a><!-- x"},
};

// Every name and value handed out may be read kReadablePastEnd bytes past its NUL, wherever it lies: in the
// copy of the text up to its very end, or copied or decoded apart, at any place of a block of storage. Under
// AddressSanitizer a read past what the reader holds fails here.
TEST(XmlPullReader, EveryTextHandedOutMayBeReadPastItsEnd)
{
    std::string text = "<r>";
    for (size_t length = 1; length < 70; ++length)
    {
        const std::string name(length, 'n');
        // A name directly closed is copied apart, a value with an entity decoded apart; the others end in
        // place.
        text += "<" + name + "/><" + name + " a=\"" + std::string(length, 'v') + "&amp;\" " + name + "=\"" +
                std::string(length % 7, 'w') + "\">";
        text += "</" + name + ">";
    }
    text += "</r><z a=\"e\"/><" + std::string(40, 'l') + "/>";
    for (const XmlPullReader::Keeping keeping : {XmlPullReader::KEEP_CURRENT, XmlPullReader::KEEP_ALL})
    {
        XmlPullReader reader(text.c_str(), keeping);
        size_t texts = 0;
        unsigned sum = 0;
        auto read_past = [&](const char* t)
        {
            ASSERT_NE(t, nullptr);
            const size_t length = std::strlen(t);
            for (size_t i = 0; i <= length + XmlPullReader::kReadablePastEnd - 1; ++i)
            {
                sum += static_cast<unsigned char>(t[i]);
            }
            ++texts;
        };
        for (XmlPullEvent event = reader.Next(); event != XML_PULL_DONE; event = reader.Next())
        {
            ASSERT_NE(event, XML_PULL_STOPPED);
            if (event != XML_PULL_ELEMENT)
            {
                continue;
            }
            read_past(reader.Name());
            for (int i = 0; i < reader.AttributeCount(); ++i)
            {
                read_past(reader.Attributes()[i].name);
                read_past(reader.Attributes()[i].value);
            }
        }
        EXPECT_EQ(texts, 1u + 69u * 6u + 3u + 1u) << sum;
    }
}

TEST(XmlPullReader, ShapesOfTheForgivingRulesAreLeftToTheTree)
{
    for (const StopCase& stop : kStops)
    {
        const Pulled pulled = Pull(stop.text);
        EXPECT_EQ(pulled.last, XML_PULL_STOPPED) << stop.label;
        EXPECT_EQ(pulled.error, stop.error) << stop.label;
        // What was handed out before the stop is the start of the tree's elements.
        XmlError error = XML_NO_ERROR;
        const std::vector<std::string> tree = TreeOf(stop.text, &error);
        std::vector<std::string> starts;
        for (const std::string& event : pulled.events)
        {
            if (event != "/")
            {
                starts.push_back(event);
            }
        }
        std::vector<std::string> tree_starts;
        for (const std::string& event : tree)
        {
            if (event != "/" && tree_starts.size() < starts.size())
            {
                tree_starts.push_back(event);
            }
        }
        if (error == XML_NO_ERROR || error == XML_WARNING_UNMATCHED_END_TAG)
        {
            EXPECT_EQ(starts, tree_starts) << stop.label;
        }
        EXPECT_EQ(Pull(stop.text, XmlPullReader::KEEP_CHECK_ONLY).last, XML_PULL_STOPPED) << stop.label;
    }
}

TEST(XmlPullReader, NestingStopsOneLevelPastTheTreesLimit)
{
    for (const int depth : {XML_MAX_DEPTH, XML_MAX_DEPTH + 1})
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
        {
            text += "<e>";
        }
        XmlError error = XML_NO_ERROR;
        TreeOf(text.c_str(), &error);
        const Pulled pulled = Pull(text.c_str());
        if (depth <= XML_MAX_DEPTH)
        {
            EXPECT_EQ(pulled.last, XML_PULL_DONE);
            EXPECT_EQ(error, XML_WARNING_UNMATCHED_END_TAG);
        }
        else
        {
            EXPECT_EQ(pulled.last, XML_PULL_STOPPED);
            EXPECT_EQ(pulled.error, XML_ERROR_UNEXPECTED_TOKEN);
            EXPECT_EQ(error, XML_ERROR_UNEXPECTED_TOKEN);
        }
    }
}

// A buffer as the build loader reads a file: the bytes, a NUL, and the reader's zeroed tail.
std::unique_ptr<char[]> FileBuffer(const std::string& bytes)
{
    std::unique_ptr<char[]> buffer(new char[bytes.size() + 1 + XmlPullReader::kReadablePastEnd]());
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return buffer;
}

// A text read in place hands out what its copy does, and RestoreText gives back the very text, wherever the
// reader stopped: NULs were written on the white space after names (each kind of it), on "=" and on closing
// quotes of both kinds, not on values decoded apart.
TEST(XmlPullReader, TextReadInPlaceReadsAsItsCopyAndIsRestored)
{
    std::vector<std::string> texts(std::begin(kStreamed), std::end(kStreamed));
    for (const StopCase& stop : kStops)
    {
        texts.push_back(stop.text);
    }
    texts.push_back("<a\tx=\"1\"\ny='2'\r\n><b\rz=\"&amp;\"v=\"3\"/></a>");
    texts.push_back("<a x=\"1\"y=\"&lt;\"z='\"'/><b x=\"&bogus;\"/>"); // stops on the second tag
    texts.push_back("<a x=\"1\" ");                                    // cut inside the first tag
    texts.push_back("<a><b \"x\"/></a>");                              // a quote after the name's blank
    texts.push_back("<a><b\t'x'/></a>");
    // A lead byte takes the quote after it into its character: the value ends at a later quote.
    texts.push_back("<a v=\"x\xC2\"1\" w=\"&amp;\xC2\"2\"/><b/>");
    for (const std::string& text : texts)
    {
        for (const XmlPullReader::Keeping keeping :
             {XmlPullReader::KEEP_CHECK_ONLY, XmlPullReader::KEEP_CURRENT, XmlPullReader::KEEP_ALL})
        {
            XmlPullReader reader(FileBuffer(text), text.size(), keeping);
            const Pulled in_place = PullFrom(reader);
            const Pulled copied = Pull(text.c_str(), keeping);
            EXPECT_EQ(in_place.events, copied.events) << text;
            EXPECT_EQ(in_place.last, copied.last) << text;
            EXPECT_EQ(in_place.error, copied.error) << text;
            EXPECT_EQ(in_place.cut, copied.cut) << text;
            reader.RestoreText();
            EXPECT_EQ(std::string(reader.CopyBegin(), reader.CopyEnd()), text) << keeping;
            EXPECT_EQ(*reader.CopyEnd(), '\0');
        }
    }
}

// The first NUL of a buffer ends its text, as it ends a text handed in by address; no buffer reads as "".
TEST(XmlPullReader, TextReadInPlaceEndsAtItsFirstNul)
{
    const std::string bytes("<a x=\"1\"/>\0<b/>", 15);
    XmlPullReader reader(FileBuffer(bytes), bytes.size());
    const Pulled pulled = PullFrom(reader);
    EXPECT_EQ(pulled.events, (std::vector<std::string>{"<a x=1", "/"}));
    EXPECT_EQ(pulled.last, XML_PULL_DONE);
    reader.RestoreText();
    EXPECT_STREQ(reader.CopyBegin(), "<a x=\"1\"/>");
    XmlPullReader none(nullptr, 0);
    EXPECT_EQ(none.Next(), XML_PULL_DONE);
}

} // namespace
