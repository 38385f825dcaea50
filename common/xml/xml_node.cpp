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
            if (index != nullptr)
                *index = c + 1;
            return Share(child);
        }
    }
    return XmlNode();
}

int XmlNode::GetTextCount() const
{
    return data_ != nullptr ? data_->textCount : 0;
}

const char* XmlNode::GetText(int i) const
{
    if (data_ == nullptr || i < 0 || i >= data_->textCount)
        return nullptr;
    return data_->texts[i];
}

int XmlNode::GetClearCount() const
{
    return data_ != nullptr ? data_->clearCount : 0;
}

XmlClear XmlNode::GetClear(int i) const
{
    if (data_ == nullptr || i < 0 || i >= data_->clearCount)
        return XmlClear{nullptr, nullptr, nullptr};
    return data_->clears[i];
}

int XmlNode::GetAttributeCount() const
{
    return data_ != nullptr ? data_->attributeCount : 0;
}

XmlAttribute XmlNode::GetAttributeAt(int i) const
{
    if (data_ == nullptr || i < 0 || i >= data_->attributeCount)
        return XmlAttribute{nullptr, nullptr};
    return data_->attributes[i];
}

const char* XmlNode::GetAttribute(const char* name, int* index) const
{
    if (data_ == nullptr || name == nullptr)
        return nullptr;
    int32_t start = index != nullptr && *index > 0 ? *index : 0;
    for (int32_t a = start; a < data_->attributeCount; ++a)
    {
        if (NamesEqual(data_->attributes[a].name, name))
        {
            if (index != nullptr)
                *index = a + 1;
            return data_->attributes[a].value;
        }
    }
    return nullptr;
}

const char* XmlNode::GetAttributeOr(const char* name, const char* fallback) const
{
    if (data_ == nullptr || name == nullptr)
        return fallback;
    for (int32_t a = 0; a < data_->attributeCount; ++a)
    {
        if (NamesEqual(data_->attributes[a].name, name))
            return data_->attributes[a].value != nullptr ? data_->attributes[a].value : fallback;
    }
    return fallback;
}

// --- building ---

// Makes room for one more entry. Built arrays double (parsed ones start exact), so n additions cost O(n)
// bytes of the arena even though the old array stays behind in it.
template <typename T> static void Reserve(XmlArena* arena, T*& array, int32_t count, int32_t& capacity)
{
    if (count < capacity)
        return;
    // Parsed records leave capacity at 0 with their arrays exactly full.
    int32_t grown = count < 4 ? 4 : count * 2;
    T* bigger = static_cast<T*>(XmlArenaAllocate(arena, sizeof(T) * static_cast<size_t>(grown)));
    if (count != 0)
        std::memcpy(static_cast<void*>(bigger), array, sizeof(T) * static_cast<size_t>(count));
    array = bigger;
    capacity = grown;
}

static char* CopyOrNull(XmlArena* arena, const char* text)
{
    return text != nullptr ? XmlArenaCopy(arena, text, std::strlen(text)) : nullptr;
}

XmlNode XmlNode::CreateTopNode(const char* name, bool declaration)
{
    XmlArena* arena = XmlArenaCreate(0);
    return Share(XmlNodeCreate(arena, name, name != nullptr ? std::strlen(name) : 0, declaration));
}

XmlNode XmlNode::AddChild(const char* name, bool declaration)
{
    if (data_ == nullptr || name == nullptr)
        return XmlNode();
    XmlArena* arena = data_->arena;
    XmlNodeData* child = XmlNodeCreate(arena, name, std::strlen(name), declaration);
    child->parent = data_;
    Reserve(arena, data_->children, data_->childCount, data_->childCapacity);
    int32_t orderCount = data_->childCount + data_->textCount + data_->clearCount;
    Reserve(arena, data_->order, orderCount, data_->orderCapacity);
    data_->order[orderCount] = data_->childCount * 4 + XML_ORDER_CHILD;
    data_->children[data_->childCount++] = child;
    return Share(child);
}

XmlAttribute XmlNode::AddAttribute(const char* name, const char* value)
{
    if (data_ == nullptr || name == nullptr)
        return XmlAttribute{nullptr, nullptr};
    XmlArena* arena = data_->arena;
    Reserve(arena, data_->attributes, data_->attributeCount, data_->attributeCapacity);
    XmlAttribute& added = data_->attributes[data_->attributeCount++];
    added.name = CopyOrNull(arena, name);
    added.value = CopyOrNull(arena, value);
    return added;
}
