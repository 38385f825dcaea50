#pragma once

// A heap copy of a fuzz input of exactly its size, or of its size plus a terminating NUL, and nothing more:
// AddressSanitizer then reports a read of even one byte past it. A std::string or vector that the NUL is
// pushed onto keeps spare capacity behind it, where such a read goes unseen.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class ExactInput
{
  public:
    // The bytes as they are.
    static ExactInput Bytes(const uint8_t* data, size_t size) { return ExactInput(data, size, false); }
    // The bytes and one NUL after them.
    static ExactInput Text(const uint8_t* data, size_t size) { return ExactInput(data, size, true); }

    char* data() const { return bytes_.get(); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(bytes_.get()); }
    // Everything allocated: the input, and its NUL for a text.
    size_t size() const { return size_; }

  private:
    ExactInput(const uint8_t* data, size_t size, bool terminated)
        : bytes_(new char[size + (terminated ? 1 : 0)]), size_(size + (terminated ? 1 : 0))
    {
        if (size != 0)
            std::memcpy(bytes_.get(), data, size);
        if (terminated)
            bytes_[size] = '\0';
    }

    std::unique_ptr<char[]> bytes_;
    size_t size_;
};
