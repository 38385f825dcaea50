// Turning a tree into text: the same walk runs twice, once to count the bytes and once to write them into one
// buffer of exactly that size. The walk keeps its own stack, so a deep built tree cannot exhaust the machine
// stack.

#include "common/xml/xml_writer.h"

#include "common/xml/xml_chars.h"
#include "common/xml/xml_entities.h"
#include "common/xml/xml_node_data.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// A node whose name is null or empty gets no tags of its own, yet Write still walks its content,
// so its children appear as if they stood one level higher.
bool HasName(const XmlNodeData* node)
{
    return node->name != nullptr && node->name[0] != '\0';
}

// Attributes do not count as content. Opening and Closing both ask this question and must get the
// same answer, or a tag left open as "<a" would be closed by "</a>". An empty text still counts,
// so unformatted output then gives "<a></a>" and not "<a/>".
bool HasContent(const XmlNodeData* node)
{
    return node->childCount + XmlTextCount(node) + XmlClearCount(node) > 0;
}

// With a null out the writer only counts. Nothing checks the buffer's end, so the counting and the
// writing pass must make the same Put calls in the same order.
class Writer
{
  public:
    Writer(char* out, bool formatted) : out_(out), size_(0), formatted_(formatted) {}

    void Write(const XmlNodeData* root);
    size_t Size() const { return size_; }

  private:
    struct Open
    {
        const XmlNodeData* node;
        int level;
        int32_t next; // next entry of the node's order list
    };

    // size_ is both the byte count and the offset of the next write, which keeps the two passes in
    // step. No terminator is added here.
    void Put(const char* bytes, size_t n)
    {
        if (out_ != nullptr)
            std::memcpy(out_ + size_, bytes, n);
        size_ += n;
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Tabs(int level)
    {
        if (!formatted_)
            return;
        for (int i = 0; i < level; ++i)
            Put("\t", 1);
    }
    void Newline()
    {
        if (formatted_)
            Put("\n", 1);
    }
    void Escaped(const char* text);
    void Opening(const XmlNodeData* node, int level);
    void Closing(const XmlNodeData* node, int level);

    char* out_;
    size_t size_;
    bool formatted_;
};

// Copies the text character by character and puts an entity in place of each character that has
// one: "a&b" becomes "a&amp;b", 7 bytes for 3, which is why the size cannot be taken from strlen.
void Writer::Escaped(const char* text)
{
    const char* p = text;
    while (*p != '\0')
    {
        const XmlEntity* entity = XmlEntityFor(*p);
        if (entity != nullptr)
        {
            Put(entity->text, entity->length);
            ++p;
            continue;
        }
        const char* next = xml_chars::NextChar(p);
        Put(p, static_cast<size_t>(next - p));
        p = next;
    }
}

// An element without content is left unfinished as "<a", and Closing completes it with "/>".
// Attributes without a name are dropped together with their value.
void Writer::Opening(const XmlNodeData* node, int level)
{
    if (!HasName(node))
        return;
    Tabs(level);
    Put("<", 1);
    if (node->declaration)
        Put("?", 1);
    Put(node->name);
    for (int32_t i = 0; i < node->attributeCount; ++i)
    {
        const XmlAttribute attribute = XmlAttributeOf(node->attributes[i]);
        if (attribute.name == nullptr || attribute.name[0] == '\0')
            continue;
        Put(" ", 1);
        Put(attribute.name);
        // A null value leaves the bare attribute name, while an empty one is written as name="".
        if (attribute.value != nullptr)
        {
            Put("=\"", 2);
            Escaped(attribute.value);
            Put("\"", 1);
        }
    }
    // A declaration is finished here even when it has content; Closing writes nothing for it.
    if (node->declaration)
    {
        Put("?>", 2);
        Newline();
    }
    else if (HasContent(node))
    {
        Put(">", 1);
        Newline();
    }
}

void Writer::Closing(const XmlNodeData* node, int level)
{
    if (!HasName(node) || node->declaration)
        return;
    if (HasContent(node))
    {
        Tabs(level);
        Put("</", 2);
        Put(node->name);
        Put(">", 1);
    }
    else
        Put("/>", 2);
    Newline();
}

// Walks depth first: each turn either takes the next entry of the node on top of the stack or,
// when none is left, closes that node and returns to its parent.
void Writer::Write(const XmlNodeData* root)
{
    std::vector<Open> stack;
    Opening(root, 0);
    stack.push_back(Open{root, 0, 0});
    while (!stack.empty())
    {
        Open& top = stack.back();
        const XmlNodeData* node = top.node;
        const int32_t entries = node->childCount + XmlTextCount(node) + XmlClearCount(node);
        if (top.next >= entries)
        {
            Closing(node, top.level);
            stack.pop_back();
            continue;
        }
        // next moves on before a child is pushed, so the walk resumes behind that child once it is
        // popped. push_back may also move the stack's storage and leave top dangling.
        const int32_t entry = XmlOrderAt(node, top.next++);
        // An order entry packs the kind into its low two bits and the index into the rest: 13 is
        // kind 1 at index 3.
        const int32_t index = entry >> 2;
        const int level = top.level;
        switch (entry & 3)
        {
        case XML_ORDER_CHILD:
        {
            const XmlNodeData* child = node->children[index];
            // Only a parent that wraps its children in tags adds a level; below a nameless node or
            // a declaration they keep the parent's level.
            const int childLevel = HasName(node) && !node->declaration ? level + 1 : level;
            Opening(child, childLevel);
            stack.push_back(Open{child, childLevel, 0}); // top is not used past this point
            break;
        }
        case XML_ORDER_TEXT:
        {
            const char* text = node->content->texts[index];
            if (text[0] == '\0')
                break;
            Tabs(level + 1);
            Escaped(text);
            Newline();
            break;
        }
        case XML_ORDER_CLEAR:
        {
            const XmlClear& clear = node->content->clears[index];
            if (clear.openTag != nullptr && clear.openTag[0] != '\0')
            {
                Tabs(level + 1);
                Put(clear.openTag);
            }
            if (clear.value != nullptr)
                Put(clear.value);
            if (clear.closeTag != nullptr)
                Put(clear.closeTag);
            Newline();
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

// The caller owns the returned text and gives it back through XmlFree. A node without data gives
// null and a length of 0.
char* XmlNode::CreateXmlString(bool formatted, int* length) const
{
    if (length != nullptr)
        *length = 0;
    if (data_ == nullptr)
        return nullptr;
    Writer counter(nullptr, formatted);
    counter.Write(data_);
    const size_t size = counter.Size();
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (text == nullptr)
        std::abort(); // out of memory is not recoverable for the tree's users
    // The second pass needs the same formatted flag and an unchanged tree, since the buffer has
    // room for the counted bytes and the terminator alone.
    Writer writer(text, formatted);
    writer.Write(data_);
    text[size] = '\0';
    // The reported length excludes the terminator and stops at INT_MAX; the text itself stays
    // whole.
    if (length != nullptr)
        *length = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    return text;
}

void XmlFree(void* pointer)
{
    std::free(pointer);
}
