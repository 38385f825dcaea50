/*
 * Copies, appends and removes ids in storage that starts inline and stays on the heap once it has
 * moved there.
 */
#include "engine/render/resource/pack_id_bytes.h"

#include <cstring>

PackIdBytes& PackIdBytes::operator=(const PackIdBytes& other)
{
    if (this == &other)
        return *this;
    if (other.count_ > kInline && heap_ == nullptr)
        heap_.reset(new uint8_t[MAX_IDS]);
    count_ = other.count_;
    if (count_ != 0)
        std::memcpy(data(), other.data(), count_);
    return *this;
}

void PackIdBytes::push_back(uint8_t id)
{
    if (count_ >= MAX_IDS)
        return;
    // The 15th id triggers the move. After erasing back to 14 the heap block remains, and the
    // stale inline bytes must not overwrite it.
    if (count_ == kInline && heap_ == nullptr)
    {
        heap_.reset(new uint8_t[MAX_IDS]);
        std::memcpy(heap_.get(), inline_, kInline);
    }
    data()[count_++] = id;
}

void PackIdBytes::erase(size_t index)
{
    if (index >= count_)
        return;
    uint8_t* ids = data();
    std::memmove(ids + index, ids + index + 1, count_ - index - 1);
    --count_;
}
