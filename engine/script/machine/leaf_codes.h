#pragma once

// The functions the machine has read for a leaf call (see leaf_shape.h), kept by their bytes: a call in a
// loop asks for the same one at every turn. An entry stands for the bytes it was read from, which it keeps a
// copy of, and for the built name table its names were matched in.

#include "engine/script/machine/leaf_shape.h"

#include <cstdint>
#include <memory>
#include <vector>

class DecodedCode;

struct LeafCode
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const std::vector<uint8_t>> table;
    // The machine's stretch in which the bytes were last found to be the copy's; 0 for none.
    uint64_t stretch = 0;
    bool leaf = false;
    LeafShape shape;
    // The object's decoded sites, taken when the machine's cache of them had made made objects.
    DecodedCode* decoded = nullptr;
    uint32_t made = 0;
    // Runs refused by a form (an operand of another type, a full stack ...) since the last one carried out:
    // a function that keeps refusing is no longer tried.
    uint32_t refusals = 0;
    // Counts the readings of the entry's bytes: a new one may have found other names.
    uint32_t readings = 0;
};

class LeafCodes
{
  public:
    static const uint32_t MOST_BYTES = 2048;
    static const uint32_t MOST_REFUSALS = 16;

    // The entry of the object under the table, read anew when it is new or its bytes have changed since the
    // stretch it was last checked in; null for an object too large to keep.
    LeafCode* For(const uint8_t* data, uint32_t size,
                  const std::shared_ptr<const std::vector<uint8_t>>& table, uint32_t name_count,
                  uint64_t stretch);
    void Clear();

  private:
    static const int CAPACITY = 8;
    LeafCode entries_[CAPACITY];
    int next_ = 0;
    int last_ = 0;
};
