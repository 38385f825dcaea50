#pragma once

// The packed instances of one component kind: one block of bytes that grows geometrically and keeps its room
// when emptied. A build appends thousands of instances of a kind one by one, each the copy of an image of
// the defaults; appending copies those bytes once, with none zeroed first and no range insertion around.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

class InstanceBlock
{
  public:
    InstanceBlock() = default;
    InstanceBlock(const InstanceBlock&) = delete;
    InstanceBlock& operator=(const InstanceBlock&) = delete;

    uint8_t* Data() { return bytes_.get(); }
    const uint8_t* Data() const { return bytes_.get(); }
    size_t Size() const { return size_; }

    // n bytes copied from from to the end; where they now lie.
    uint8_t* Append(const uint8_t* from, size_t n)
    {
        Reserve(size_ + n);
        uint8_t* at = bytes_.get() + size_;
        if (n > 0)
        {
            std::memcpy(at, from, n);
        }
        size_ += n;
        return at;
    }
    // n bytes, those past the old size zero.
    void Resize(size_t n)
    {
        Reserve(n);
        if (n > size_)
        {
            std::memset(bytes_.get() + size_, 0, n - size_);
        }
        size_ = n;
    }
    // The n bytes at at dropped (at + n at most the size).
    void Erase(size_t at, size_t n)
    {
        if (n > 0 && at + n < size_)
        {
            std::memmove(bytes_.get() + at, bytes_.get() + at + n, size_ - at - n);
        }
        size_ -= n;
    }
    // Empty, the room kept for the next build's instances.
    void Clear() { size_ = 0; }
    void Swap(InstanceBlock& other)
    {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

  private:
    void Reserve(size_t n)
    {
        if (n <= capacity_)
        {
            return;
        }
        size_t capacity = capacity_ * 2;
        capacity = capacity < n ? n : capacity;
        // Like the standard containers, an allocation that fails ends the program.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[capacity]);
        if (size_ > 0)
        {
            std::memcpy(bytes.get(), bytes_.get(), size_);
        }
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
