#pragma once

// The engine's XML tree: a reference-counted handle to one element record. A failed look-up yields the empty
// node (a handle to nothing), on which every look-up is again safe, so look-ups chain without checks:
//     XmlNode::ParseString(text).GetChildNode("Graphics").GetAttributeOr("VSync", "0")
// Element and attribute names compare without regard to ASCII letter case. Strings handed out are borrowed
// from the record and stay valid while any handle reaches it (a record's own handle, its document's root, or
// a handle to any element of the same parsed document). Not thread-safe: one tree belongs to one thread.

#include "common/xml/xml_error.h"

#include <cstdint>

struct XmlNodeData;

// An attribute pair, owned by its record. value is null for a bare name written without "=".
struct XmlAttribute
{
    const char* name;
    const char* value;
};

// A section read without decoding (CDATA, DOCTYPE, comment, <PRE>, <Script>): the raw bytes between the two
// tags. openTag and closeTag are fixed strings of the reader, not copies.
struct XmlClear
{
    const char* value;
    const char* openTag;
    const char* closeTag;
};

class XmlNode
{
  public:
    XmlNode() : data_(nullptr) {} // the empty node
    XmlNode(const XmlNode& other);
    XmlNode& operator=(const XmlNode& other);
    ~XmlNode();

    // Reads a NUL-terminated text (not modified). With a non-empty tag, the element of that name is returned:
    // the root itself, or the first child of that name, looking inside declarations such as <?xml ...?>.
    // Failures come back through results (optional) and the empty node; the warnings 1 and 2 keep the tree.
    static XmlNode ParseString(const char* text, const char* tag = nullptr, XmlResults* results = nullptr);

    // The fixed text of a code; "Unknown" for a code outside the table.
    static const char* GetErrorText(int code);

    // --- look-ups: constant, safe on the empty node ---
    bool IsEmpty() const { return data_ == nullptr; }
    // null for the empty node and for the unnamed document node that parsing can return.
    const char* GetName() const;
    // Opened with "<?".
    bool IsDeclaration() const;
    // The empty node for a top node.
    XmlNode GetParent() const;

    int GetChildCount() const;
    // Child element i (texts and clears not counted); the empty node when out of range.
    XmlNode GetChildNode(int i) const;
    // The i-th child element named name (i <= 0 gives the first).
    XmlNode GetChildNode(const char* name, int i = 0) const;
    // Running search: the first child named name at or after position *index; on a hit *index becomes the
    // hit's position plus 1, so repeated calls walk every child of that name. A null index starts at 0.
    XmlNode GetChildNode(const char* name, int* index) const;

    int GetTextCount() const;
    // Decoded text item i, or null.
    const char* GetText(int i = 0) const;
    int GetClearCount() const;
    // Clear section i, or {null, null, null}.
    XmlClear GetClear(int i = 0) const;

    int GetAttributeCount() const;
    // Attribute pair i, or {null, null}.
    XmlAttribute GetAttributeAt(int i) const;
    // Running search over the attributes (same index rule as the running child search). The value of the hit
    // (null for a bare name), or null when none is left.
    const char* GetAttribute(const char* name, int* index = nullptr) const;
    // The value of the first attribute named name; fallback when there is none or it has no value.
    const char* GetAttributeOr(const char* name, const char* fallback) const;

    // --- building (a built node is indistinguishable from a parsed one) ---
    // A new top node; a null name stays null.
    static XmlNode CreateTopNode(const char* name, bool declaration = false);
    // Appends a child element after all existing content. A null name or the empty node adds nothing and
    // gives the empty node.
    XmlNode AddChild(const char* name, bool declaration = false);
    // Appends an attribute (a null value stays null) and returns the stored pair; a null name or the empty
    // node adds nothing and gives {null, null}.
    XmlAttribute AddAttribute(const char* name, const char* value);

    // --- writing (common/xml/xml_writer.h) ---
    // The subtree as a new NUL-terminated text, freed with XmlFree; length (optional) gets its byte count
    // without the NUL. Formatted output indents with TABs and ends lines with LF. The empty node gives null
    // and 0.
    char* CreateXmlString(bool formatted, int* length = nullptr) const;

    // For the reader's internals; not part of the interface.
    explicit XmlNode(XmlNodeData* data); // takes one counted reference that the caller already added
    XmlNodeData* Data() const { return data_; }

  private:
    XmlNodeData* data_;
};
