#pragma once

// The owned strings and byte blocks that packed entity records and component instances refer to by 32-bit
// id. A record or instance keeps its layout on every platform because it stores ids, never pointers. Id 0
// names nothing: it reads as the empty string or the empty block. Freed ids are reused.

#include "engine/host/base/engine_string.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class ValuePool
{
  public:
    // Strings. SetString stores text under id and returns the id to keep: a new one when id is 0.
    uint32_t SetString(uint32_t id, const EngineString& text);
    // The same for the length bytes at text (none of them a NUL), copied once from wherever they lie: a
    // build's texts go from the reader's buffer straight into their slot.
    uint32_t SetText(uint32_t id, const char* text, size_t length);
    const EngineString& GetString(uint32_t id) const;
    void FreeString(uint32_t id);

    // Byte blocks (array elements, code buffers). NewBlock gives a zeroed block of size bytes (0 for size 0).
    uint32_t NewBlock(size_t size);
    uint8_t* BlockData(uint32_t id);
    const uint8_t* BlockData(uint32_t id) const;
    size_t BlockSize(uint32_t id) const;
    void FreeBlock(uint32_t id);

    // Ids in use, for tests that look for leaks.
    size_t StringsInUse() const { return strings_.size() - free_strings_.size() - 1; }
    size_t BlocksInUse() const { return blocks_.size() - free_blocks_.size() - 1; }

  private:
    // Slot 0 of each stays empty. Strings are held in place (a deque keeps their addresses as it grows), so
    // a new one costs the one allocation of its text; a freed slot keeps a short text until it is reused.
    std::deque<EngineString> strings_{1};
    std::vector<uint8_t> string_used_{0};
    std::vector<uint32_t> free_strings_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> blocks_{1};
    std::vector<uint32_t> free_blocks_;
};
