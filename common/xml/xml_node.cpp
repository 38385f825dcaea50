/*
 * Implements the counted handles to element records, with their look-ups and the building of
 * trees. Copying, assigning and destroying a handle keep the counts balanced, and methods that
 * hand out an element go through Share, which adds the count that the new handle later drops.
 * Look-ups scan the record's arrays in order and answer the empty handle with an empty result or
 * the caller's fallback. Additions first move a parsed record's exact arrays into growable room,
 * then append within the record's own arena.
 */
#include "common/xml/xml_chars.h"
#include "common/xml/xml_node_data.h"

#include <cstring>

using xml_chars::NamesEqual;

XmlNode::XmlNode(XmlNodeData* data) : data_(data) {}

XmlNode::XmlNode(const XmlNode& other) : data_(other.data_)
{
    if (data_ != nullptr)
        XmlNodeRetain(data_);
}

XmlNode& XmlNode::operator=(const XmlNode& other)
{
    // Covers self-assignment too: the same record on both sides leaves its count untouched.
    if (other.data_ == data_)
        return *this;
    // Share the new record first: releasing the old one may free the arena that other.data_ lives in.
    if (other.data_ != nullptr)
        XmlNodeRetain(other.data_);
    XmlNodeData* old = data_;
    data_ = other.data_;
    if (old != nullptr)
        XmlNodeRelease(old);
    return *this;
}

XmlNode::~XmlNode()
{
    if (data_ != nullptr)
        XmlNodeRelease(data_);
}

static XmlNode Share(XmlNodeData* data)
{
    if (data == nullptr)
        return XmlNode();
    // The constructor used next adds no count itself, so without this one the handle's destructor
    // would drop a reference that was never taken.
    XmlNodeRetain(data);
    return XmlNode(data);
}

const char* XmlNode::GetName() const
{
    return data_ != nullptr ? data_->name : nullptr;
}

bool XmlNode::IsDeclaration() const
{
    return data_ != nullptr && data_->declaration != 0;
}

XmlNode XmlNode::GetParent() const
{
    // The parent pointer is uncounted, yet its memory is readable because this handle keeps the
    // whole arena. The liveness test stops a dead parent from gaining a handle again.
    if (data_ == nullptr || data_->parent == nullptr || !XmlNodeIsAlive(data_->parent))
        return XmlNode();
    return Share(data_->parent);
}

int XmlNode::GetChildCount() const
{
    return data_ != nullptr ? data_->childCount : 0;
}

XmlNode XmlNode::GetChildNode(int i) const
{
    if (data_ == nullptr || i < 0 || i >= data_->childCount)
        return XmlNode();
    return Share(data_->children[i]);
}

XmlNode XmlNode::GetChildNode(const char* name, int i) const
{
    if (data_ == nullptr || name == nullptr)
        return XmlNode();
    int skip = i < 0 ? 0 : i;
    for (int32_t c = 0; c < data_->childCount; ++c)
    {
        XmlNodeData* child = data_->children[c];
        // skip drops only on a name match, since && stops earlier otherwise. With children a, b, A
        // and a search for "a" with i = 1, child 0 lowers skip to 0, b leaves it alone and child 2
        // is returned.
        if (NamesEqual(child->name, name) && skip-- == 0)
            return Share(child);
    }
    return XmlNode();
}

XmlNode XmlNode::GetChildNode(const char* name, int* index) const
{
    if (data_ == nullptr || name == nullptr)
        return XmlNode();
    int32_t start = index != nullptr && *index > 0 ? *index : 0;
    for (int32_t c = start; c < data_->childCount; ++c)
    {
        XmlNodeData* child = data_->children[c];
        if (NamesEqual(child->name, name))
        {
            // For children item, x, item, calls starting at 0 leave *index at 1, then 3. The next
            // call finds nothing and leaves it at 3.
            if (index != nullptr)
                *index = c + 1;
            return Share(child);
        }
    }
    return XmlNode();
}

int XmlNode::GetTextCount() const
{
    return data_ != nullptr ? XmlTextCount(data_) : 0;
}

const char* XmlNode::GetText(int i) const
{
    // A record without content counts 0 texts, so passing this test also proves that content is
    // not null.
    if (data_ == nullptr || i < 0 || i >= XmlTextCount(data_))
        return nullptr;
    return data_->content->texts[i];
}

int XmlNode::GetClearCount() const
{
    return data_ != nullptr ? XmlClearCount(data_) : 0;
}

XmlClear XmlNode::GetClear(int i) const
{
    if (data_ == nullptr || i < 0 || i >= XmlClearCount(data_))
        return XmlClear{nullptr, nullptr, nullptr};
    return data_->content->clears[i];
}

int XmlNode::GetAttributeCount() const
{
    return data_ != nullptr ? data_->attributeCount : 0;
}

XmlAttribute XmlNode::GetAttributeAt(int i) const
{
    if (data_ == nullptr || i < 0 || i >= data_->attributeCount)
        return XmlAttribute{nullptr, nullptr};
    return XmlAttributeOf(data_->attributes[i]);
}

const char* XmlNode::GetAttribute(const char* name, int* index) const
{
    if (data_ == nullptr || name == nullptr)
        return nullptr;
    int32_t start = index != nullptr && *index > 0 ? *index : 0;
    for (int32_t a = start; a < data_->attributeCount; ++a)
    {
        const char* value = nullptr;
        if (XmlAttributeNamed(data_->attributes[a], name, &value))
        {
            // A hit on a bare name returns null just as a miss does; only the moved index tells
            // the two apart.
            if (index != nullptr)
                *index = a + 1;
            return value;
        }
    }
    return nullptr;
}

const char* XmlNode::GetAttributeOr(const char* name, const char* fallback) const
{
    if (data_ == nullptr || name == nullptr)
        return fallback;
    // The first match decides: a bare name gives the fallback even if a later attribute of that
    // name has a value, while an empty value is returned as it is.
    for (int32_t a = 0; a < data_->attributeCount; ++a)
    {
        const char* value = nullptr;
        if (XmlAttributeNamed(data_->attributes[a], name, &value))
            return value != nullptr ? value : fallback;
    }
    return fallback;
}

// --- building ---

// Makes room for one more entry in a growable array of count entries (XmlGrowableRoom), so n additions cost
// O(n) bytes of the arena even though each old array stays behind in it.
template <typename T> static void Reserve(XmlArena* arena, T*& array, int32_t count)
{
    // Full exactly when count equals its room: 3 entries have room for 4 and return here, 4 are
    // full and grow to 8, and 0 entries get a first array of 4.
    if (count < XmlGrowableRoom(count))
        return;
    const int32_t grown = XmlGrowableRoom(count + 1);
    T* bigger = static_cast<T*>(XmlArenaAllocate(arena, sizeof(T) * static_cast<size_t>(grown)));
    const size_t bytes = sizeof(T) * static_cast<size_t>(count);
    XmlCopyBytes(reinterpret_cast<char*>(bigger), sizeof(T) * static_cast<size_t>(grown),
                 reinterpret_cast<const char*>(array), bytes, bytes);
    array = bigger;
}

// A parsed record's arrays are exact: before the first addition they move into growable room.
template <typename T> static void MakeGrowable(XmlArena* arena, T*& array, int32_t count)
{
    if (count == 0)
        return;
    const size_t room = sizeof(T) * static_cast<size_t>(XmlGrowableRoom(count));
    const size_t bytes = sizeof(T) * static_cast<size_t>(count);
    T* roomy = static_cast<T*>(XmlArenaAllocate(arena, room));
    XmlCopyBytes(reinterpret_cast<char*>(roomy), room, reinterpret_cast<const char*>(array), bytes, bytes);
    array = roomy;
}

// Must run before any Reserve on a parsed record. Reserve infers the room from the count, so it
// would take an exact array of 3 for one with room for 4, and the append would write past its end.
// Texts and clears stay exact, as nothing here appends to them.
static void EnsureGrowable(XmlNodeData* data)
{
    if (data->growable)
        return;
    XmlArena* arena = data->arena;
    MakeGrowable(arena, data->children, data->childCount);
    MakeGrowable(arena, data->attributes, data->attributeCount);
    if (data->content != nullptr)
        MakeGrowable(arena, data->content->order,
                     data->childCount + data->content->textCount + data->content->clearCount);
    data->growable = 1;
}

static XmlNodeData* CreateBuilt(XmlArena* arena, const char* name, bool declaration)
{
    XmlNodeData* data = XmlNodeCreate(arena, name, name != nullptr ? std::strlen(name) : 0, declaration);
    // Empty arrays already fit the growable rule, room 0 for count 0, so EnsureGrowable has
    // nothing to move later.
    data->growable = 1;
    return data;
}

XmlNode XmlNode::CreateTopNode(const char* name, bool declaration)
{
    // Each top node gets an arena of its own, and Share adds the first handle into it.
    return Share(CreateBuilt(XmlArenaCreate(0), name, declaration));
}

XmlNode XmlNode::AddChild(const char* name, bool declaration)
{
    if (data_ == nullptr || name == nullptr)
        return XmlNode();
    EnsureGrowable(data_);
    XmlArena* arena = data_->arena;
    XmlNodeData* child = CreateBuilt(arena, name, declaration);
    child->parent = data_;
    if (XmlContent* content = data_->content)
    {
        // Only an element with texts or clears keeps its order apart from its children.
        const int32_t orderCount = data_->childCount + content->textCount + content->clearCount;
        // Must precede the childCount increment below, which both the order's length and the new
        // entry depend on. With 2 children and 1 text, order[3] becomes 2 * 4 + 0 = 8, naming
        // child 2.
        Reserve(arena, content->order, orderCount);
        content->order[orderCount] = data_->childCount * 4 + XML_ORDER_CHILD;
    }
    Reserve(arena, data_->children, data_->childCount);
    data_->children[data_->childCount++] = child;
    return Share(child);
}

XmlAttribute XmlNode::AddAttribute(const char* name, const char* value)
{
    if (data_ == nullptr || name == nullptr)
        return XmlAttribute{nullptr, nullptr};
    EnsureGrowable(data_);
    XmlArena* arena = data_->arena;
    // Grown before the string is reserved, because nothing else may be taken from the arena
    // between XmlArenaReserveString and XmlArenaSettle.
    Reserve(arena, data_->attributes, data_->attributeCount);
    const size_t nameLength = std::strlen(name);
    const size_t valueLength = value != nullptr ? std::strlen(value) : 0;
    // name, NUL, mark, then the value and its NUL (XmlAttributeOf).
    char* stored = XmlArenaReserveString(arena, nameLength + valueLength + 3);
    const size_t room = nameLength + valueLength + 3;
    XmlCopyBytes(stored, room, name, nameLength + 1, nameLength + 1);
    // Counts the name, its NUL and the mark. For "id" with value "7", 6 bytes are reserved and
    // used; a bare "id" reserves 5 and settles at 4, its mark staying 0.
    size_t used = nameLength + 2;
    stored[nameLength + 1] = '\0';
    if (value != nullptr)
    {
        stored[nameLength + 1] = XML_VALUE_MARK;
        XmlCopyBytes(stored + used, room - used, value, valueLength + 1, valueLength + 1);
        used += valueLength + 1;
    }
    XmlArenaSettle(arena, stored, used);
    data_->attributes[data_->attributeCount++] = stored;
    return XmlAttributeOf(stored);
}
