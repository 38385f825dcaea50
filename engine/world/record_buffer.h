#pragma once

// The bytes of one entity record. A typical record (a name, a few components, attributes and packs) fits in
// the room kept inside the entity itself, so an entity and its record are one block of the World's entity
// pool, and a walk over the tree reads entities that lie one after another in memory. A record that grows
// past that room (a scene root with thousands of children) moves to the heap, growing geometrically.

#include <cstddef>
#include <cstdint>
#include <cstring>

class RecordBuffer
{
  public:
    static const uint32_t INLINE_BYTES = 96;

    RecordBuffer() : data_(inline_), size_(0), capacity_(INLINE_BYTES) {}
    ~RecordBuffer()
    {
        if (data_ != inline_)
        {
            delete[] data_;
        }
    }
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;

    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

    // n zero bytes.
    void Assign(size_t n)
    {
        size_ = 0;
        Resize(n);
    }
    // n zero bytes inserted at at (at most the size).
    void Insert(size_t at, size_t n)
    {
        Reserve(size_ + n);
        if (at < size_)
        {
            Move(data_ + at + n, data_ + at, size_ - at);
        }
        Zero(data_ + at, n);
        size_ += static_cast<uint32_t>(n);
    }
    // The n bytes at at dropped (at + n at most the size).
    void Erase(size_t at, size_t n)
    {
        std::memmove(data_ + at, data_ + at + n, size_ - at - n);
        size_ -= static_cast<uint32_t>(n);
    }
    // n bytes, those past the old size left for the caller to write: an edit that writes every new byte
    // itself need not clear them first.
    void ResizeForOverwrite(size_t n)
    {
        Reserve(n);
        size_ = static_cast<uint32_t>(n);
    }
    // n bytes from outside the record written at at (at + n at most the size): mostly a name of a few
    // bytes, moved without a call.
    void Write(size_t at, const void* from, size_t n) { Move(data_ + at, static_cast<const uint8_t*>(from), n); }
    // New bytes at the end are zero.
    void Resize(size_t n)
    {
        if (n > size_)
        {
            Reserve(n);
            Zero(data_ + size_, n - size_);
        }
        size_ = static_cast<uint32_t>(n);
    }

  private:
    // What follows an edit is mostly a name and a few entries, up to 32 bytes: those are moved by fixed-size
    // loads of the first and the last bytes, both made before the first store, so that the ranges may overlap.
    struct SixteenBytes
    {
        uint64_t low, high;
    };
    template <typename Word> static void MoveEnds(uint8_t* to, const uint8_t* from, size_t n)
    {
        Word first, last;
        std::memcpy(&first, from, sizeof first);
        std::memcpy(&last, from + n - sizeof last, sizeof last);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + n - sizeof last, &last, sizeof last);
    }
    static void Move(uint8_t* to, const uint8_t* from, size_t n)
    {
        if (n > 32)
        {
            std::memmove(to, from, n);
        }
        else if (n >= 16)
        {
            MoveEnds<SixteenBytes>(to, from, n);
        }
        else if (n >= 8)
        {
            MoveEnds<uint64_t>(to, from, n);
        }
        else if (n >= 4)
        {
            MoveEnds<uint32_t>(to, from, n);
        }
        else if (n > 0)
        {
            const uint8_t first = from[0];
            const uint8_t middle = from[n / 2];
            const uint8_t last = from[n - 1];
            to[0] = first;
            to[n / 2] = middle;
            to[n - 1] = last;
        }
    }

    // Records grow a field at a time, mostly by 2 to 16 bytes: those are cleared by fixed-size stores, two
    // that may overlap, instead of a call.
    static void Zero(uint8_t* at, size_t n)
    {
        const uint64_t zero = 0;
        if (n >= 8 && n <= 16)
        {
            std::memcpy(at, &zero, 8);
            std::memcpy(at + n - 8, &zero, 8);
        }
        else if (n >= 4 && n < 8)
        {
            std::memcpy(at, &zero, 4);
            std::memcpy(at + n - 4, &zero, 4);
        }
        else if (n > 0 && n < 4)
        {
            at[0] = 0;
            at[n / 2] = 0;
            at[n - 1] = 0;
        }
        else if (n > 16)
        {
            std::memset(at, 0, n);
        }
    }

    void Reserve(size_t n)
    {
        if (n <= capacity_)
        {
            return;
        }
        size_t capacity = static_cast<size_t>(capacity_) * 2;
        capacity = capacity < n ? n : capacity;
        // Like the standard containers, an allocation that fails ends the program.
        uint8_t* data = new uint8_t[capacity];
        std::memcpy(data, data_, size_);
        if (data_ != inline_)
        {
            delete[] data_;
        }
        data_ = data;
        capacity_ = static_cast<uint32_t>(capacity);
    }

    uint8_t* data_;
    uint32_t size_;
    uint32_t capacity_;
    uint8_t inline_[INLINE_BYTES];
};
