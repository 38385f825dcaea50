#pragma once

// The pack ids of one resource. Nearly every resource is in one or two packs, so the first ids are kept in
// the resource itself: reading a pack of thousands of small entries would otherwise cost an allocation per
// entry for its one id. A resource in more packs moves its ids to the heap, with room for the most it can
// have.

#include <cstddef>
#include <cstdint>
#include <memory>

class PackIdBytes
{
  public:
    static constexpr size_t MAX_IDS = 254;

    PackIdBytes() = default;
    PackIdBytes(const PackIdBytes& other) { *this = other; }
    PackIdBytes& operator=(const PackIdBytes& other);

    size_t size() const { return count_; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + count_; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + count_; }
    uint8_t operator[](size_t index) const { return data()[index]; }

    // Nothing once MAX_IDS are held.
    void push_back(uint8_t id);
    // The ids after index move down by one; nothing for an index not below size().
    void erase(size_t index);

  private:
    static constexpr size_t kInline = 14;

    const uint8_t* data() const { return heap_ != nullptr ? heap_.get() : inline_; }
    uint8_t* data() { return heap_ != nullptr ? heap_.get() : inline_; }

    // Only the first count_ are ever read: left as they are, so that a new resource does not write them.
    uint8_t inline_[kInline];
    uint8_t count_ = 0;
    std::unique_ptr<uint8_t[]> heap_; // MAX_IDS bytes once more than kInline ids were held
};
