#include "engine/world/value_pool.h"

#include <cstring>
#include <string>

namespace
{

const EngineString EMPTY_STRING;
// A freed slot keeps a buffer up to this size for the next text; a longer one is given back.
const size_t KEPT_BYTES = 64;

template <typename T> uint32_t TakeSlot(std::vector<std::unique_ptr<T>>& slots, std::vector<uint32_t>& free)
{
    if (!free.empty())
    {
        const uint32_t id = free.back();
        free.pop_back();
        slots[id].reset(new T());
        return id;
    }
    slots.emplace_back(new T());
    return static_cast<uint32_t>(slots.size() - 1);
}

template <typename T> T* Find(const std::vector<std::unique_ptr<T>>& slots, uint32_t id)
{
    return id != 0 && id < slots.size() ? slots[id].get() : nullptr;
}

template <typename T> void Release(std::vector<std::unique_ptr<T>>& slots, std::vector<uint32_t>& free, uint32_t id)
{
    if (Find(slots, id) != nullptr)
    {
        slots[id].reset();
        free.push_back(id);
    }
}

// The text copied into the slot's own buffer when it fits there: a reused slot kept its short buffer for this,
// and a build's strings land in the slots its last load freed.
void StoreText(EngineString& slot, const EngineString& text)
{
    const size_t length = text.Length();
    if (&slot != &text && length < slot.Capacity() && slot.Capacity() <= KEPT_BYTES)
    {
        std::memcpy(slot.Data(), text.CStr(), length + 1);
        return;
    }
    slot = text;
}

// The same from a run of bytes: a slot's own short buffer takes them in place, any other slot gets a buffer
// of their size.
void StoreText(EngineString& slot, const char* text, size_t length)
{
    const char* own = slot.CStr();
    if (text >= own && text < own + slot.Capacity())
    {
        // A run out of the slot's own text: copied aside first, as the buffer is replaced.
        const std::string copy(text, length);
        StoreText(slot, EngineString(copy.c_str()));
        return;
    }
    if (length >= slot.Capacity() || slot.Capacity() > KEPT_BYTES)
    {
        slot.Reserve(length);
    }
    std::memcpy(slot.Data(), text, length);
    slot.Data()[length] = '\0';
}

} // namespace

uint32_t ValuePool::SetText(uint32_t id, const char* text, size_t length)
{
    if (id == 0 || id >= string_used_.size() || string_used_[id] == 0)
    {
        if (!free_strings_.empty())
        {
            id = free_strings_.back();
            free_strings_.pop_back();
        }
        else
        {
            strings_.emplace_back();
            string_used_.push_back(0);
            id = static_cast<uint32_t>(strings_.size() - 1);
        }
        string_used_[id] = 1;
    }
    StoreText(strings_[id], text, length);
    return id;
}

uint32_t ValuePool::SetString(uint32_t id, const EngineString& text)
{
    if (id != 0 && id < string_used_.size() && string_used_[id] != 0)
    {
        StoreText(strings_[id], text);
        return id;
    }
    if (!free_strings_.empty())
    {
        id = free_strings_.back();
        free_strings_.pop_back();
        StoreText(strings_[id], text);
        string_used_[id] = 1;
        return id;
    }
    strings_.emplace_back(text);
    string_used_.push_back(1);
    return static_cast<uint32_t>(strings_.size() - 1);
}

const EngineString& ValuePool::GetString(uint32_t id) const
{
    return id != 0 && id < string_used_.size() && string_used_[id] != 0 ? strings_[id] : EMPTY_STRING;
}

void ValuePool::FreeString(uint32_t id)
{
    if (id == 0 || id >= string_used_.size() || string_used_[id] == 0)
    {
        return;
    }
    string_used_[id] = 0;
    // A long text is given back now; a short one stays until the slot is reused.
    if (strings_[id].Capacity() > KEPT_BYTES)
    {
        strings_[id] = EngineString();
    }
    free_strings_.push_back(id);
}

uint32_t ValuePool::NewBlock(size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint32_t id = TakeSlot(blocks_, free_blocks_);
    blocks_[id]->assign(size, 0);
    return id;
}

uint8_t* ValuePool::BlockData(uint32_t id)
{
    std::vector<uint8_t>* block = Find(blocks_, id);
    return block && !block->empty() ? block->data() : nullptr;
}

const uint8_t* ValuePool::BlockData(uint32_t id) const
{
    const std::vector<uint8_t>* block = Find(blocks_, id);
    return block && !block->empty() ? block->data() : nullptr;
}

size_t ValuePool::BlockSize(uint32_t id) const
{
    const std::vector<uint8_t>* block = Find(blocks_, id);
    return block ? block->size() : 0;
}

void ValuePool::FreeBlock(uint32_t id)
{
    Release(blocks_, free_blocks_, id);
}
