#pragma once

// Reads a NUL-terminated XML text element by element, without building the tree: each call hands out the
// next start of an element (its name and its attributes, decoded as the tree parser decodes them) or the end
// of the innermost open one. It reads the shapes that documents written by tools have: start tags of plain
// name="value" pairs, "/>" and ">", end tags written as their start tag's name, declarations "<?...?>" (which
// stay open, as in the tree), comments, CDATA and text between tags. Wherever the tree parser's forgiving
// token rules would come into play (a bare or unquoted attribute, an end tag that closes several elements,
// a DOCTYPE, an "&" in text and the like) it stops with XML_PULL_STOPPED and leaves the document to the
// tree parser, which then reads it exactly as always. A document cut short between tags ends its open
// elements one by one, as the tree keeps them.

#include "common/xml/xml_error.h"
#include "common/xml/xml_node.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

enum XmlPullEvent
{
    XML_PULL_ELEMENT, // a start tag: Name(), Attributes()
    XML_PULL_END,     // the end of the innermost open element
    XML_PULL_DONE,    // the end of the text, every open element ended
    XML_PULL_STOPPED, // see Error(): a parse error, or a shape left to the tree parser
};

// Storage for the names and values handed out: blocks that never move, so that what was handed out stays
// where it is while more is added. Each block has kTail entries more than it hands out, so that an entry
// may be read that far past the block's last one.
template <typename T, size_t kTail = 0> class XmlPullBlocks
{
  public:
    // Room for n entries, contiguous; Settle then takes the ones used.
    T* Reserve(size_t n)
    {
        if (left_ < n)
            AddBlock(n);
        return cursor_;
    }
    // Entries that may be written at the last Reserve's result (at least the n reserved).
    size_t Room() const { return left_; }
    void Settle(size_t used)
    {
        cursor_ += used;
        left_ -= used;
    }
    // Everything handed out is given up; the largest block is kept for what comes next.
    void Rewind()
    {
        if (blocks_.empty())
            return;
        if (blocks_.size() > 1)
        {
            std::unique_ptr<T[]> last = std::move(blocks_.back());
            blocks_.clear();
            blocks_.push_back(std::move(last));
        }
        cursor_ = blocks_.back().get();
        left_ = lastSize_;
    }

  private:
    void AddBlock(size_t n)
    {
        const size_t size = n > lastSize_ * 2 ? n : (lastSize_ * 2 > 256 ? lastSize_ * 2 : 256);
        blocks_.push_back(std::unique_ptr<T[]>(new T[size + kTail]));
        for (size_t i = size; i < size + kTail; ++i)
            blocks_.back()[i] = T();
        cursor_ = blocks_.back().get();
        left_ = size;
        lastSize_ = size;
    }

    std::vector<std::unique_ptr<T[]>> blocks_;
    T* cursor_ = nullptr;
    size_t left_ = 0;
    size_t lastSize_ = 0;
};

class XmlPullReader
{
  public:
    // What the reader keeps of the elements it hands out.
    enum Keeping
    {
        KEEP_CHECK_ONLY, // names and values are only checked (an unknown entity still stops the reader)
        KEEP_CURRENT,    // the current element's, until the next call
        KEEP_ALL,        // every element's, for the reader's life: its events can be replayed
    };
    explicit XmlPullReader(const char* text, Keeping keeping = KEEP_CURRENT);
    // Reads text in place instead of a copy of it: length bytes, then a NUL and kReadablePastEnd zero bytes
    // (as platform::ReadWholeFile gives them when asked for that tail). Its first NUL ends the text, as it
    // ends one handed in by address. The reader writes NULs into it as it goes: RestoreText puts it back.
    XmlPullReader(std::unique_ptr<char[]> text, size_t length, Keeping keeping = KEEP_CURRENT);

    XmlPullEvent Next();

    // The element just handed out (null and none with KEEP_CHECK_ONLY).
    const char* Name() const { return name_; }
    bool IsDeclaration() const { return declaration_; }
    int AttributeCount() const { return attributeCount_; }
    const XmlAttribute* Attributes() const { return attributes_; }
    // Open elements, the one just handed out counted.
    size_t Depth() const { return open_.size(); }
    // The reader's copy of the text, from its first byte to its NUL: the names and values handed out lie in
    // it where they stand (but for names and values that had to be copied or decoded apart), with the rest
    // of the text after them, so that a reader of them may look further than their ends there.
    const char* CopyBegin() const { return copy_.get(); }
    const char* CopyEnd() const { return end_; }
    // Undoes what the reader wrote into its text (the NULs that end names and values in place), so that
    // CopyBegin() is again the text it was given, for a reader that must start over on it. The names and
    // values handed out are no longer NUL-terminated afterwards.
    void RestoreText();
    // Every name and value handed out, wherever it lies, may be read this many bytes past its NUL: whoever
    // compares them with names of its own may do so a word at a time.
    static const size_t kReadablePastEnd = 32;

    // After XML_PULL_STOPPED: the tree parser's error where the reader knows it (an unknown entity, a clear
    // section without its end, nesting beyond XML_MAX_DEPTH), else XML_NO_ERROR for a shape left to the tree
    // parser.
    XmlError Error() const { return error_; }
    // Whether the text ended while an element other than a declaration was still open: a document cut
    // short, whose open elements the reader then ended one by one (the tree parser's unmatched end tag).
    bool EndedInsideElement() const { return endedInside_; }

  private:
    struct Open
    {
        const char* name; // as written in the text (the byte after it may have become a NUL)
        size_t length;
        // Whether an end tag written exactly like the name and directly followed by ">" ends it, as the tree
        // parser's quick match takes it (not for a name that opens with a quote or ends in "/").
        bool plainEnd;
        bool declaration; // stays open to the end of the text
    };

    // A name ended in place where RestoreText cannot tell the byte by itself: an element name's white space,
    // or the "=" of an attribute whose value was decoded apart.
    struct NameEnd
    {
        size_t at;
        char byte;
    };

    XmlPullEvent Stop(XmlError error);
    // The place p of the reader's copy, for writing.
    char* Mutable(const char* p) const { return copy_.get() + (p - copy_.get()); }
    // The bytes that may be read at p: the text up to its NUL.
    size_t TextRoom(const char* p) const { return static_cast<size_t>(end_ - p) + 1; }
    XmlPullEvent StartElement(char* name, bool declaration);
    // Appends the attribute [name, name + nameLength)="[value, close)"; false for an unknown entity.
    bool KeepAttribute(char* name, size_t nameLength, char* value, char* close, bool ampersand);

    std::unique_ptr<char[]> copy_; // of the text: names and values without entities end in place
    char* cur_ = nullptr;
    char* end_ = nullptr; // the text's NUL
    Keeping keeping_;
    bool pendingEnd_ = false; // the element just handed out was closed by "/>"
    bool stopped_ = false;
    bool endedInside_ = false;
    XmlError error_ = XML_NO_ERROR;
    const char* name_ = nullptr;
    bool declaration_ = false;
    std::vector<Open> open_;
    std::vector<NameEnd> nameEnds_; // the ones RestoreText cannot tell, in text order
    const XmlAttribute* attributes_ = nullptr;
    int attributeCount_ = 0;
    static const size_t kUsualAttributes = 8;
    XmlAttribute* reading_ = nullptr; // the attributes of the tag being read, in lists_ (not yet settled)
    size_t attributeRoom_ = 0;        // how many reading_ holds
    XmlPullBlocks<char, kReadablePastEnd> strings_; // names and values, NUL-terminated
    XmlPullBlocks<XmlAttribute> lists_;             // the elements' attribute lists
};
