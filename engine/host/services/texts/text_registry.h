#pragma once

// The game's texts: TextEntry objects in 16 buckets by the low four bits of their id. Filled by the
// texts-table reader and the pack loader, read by the world's text queries.

#include "engine/host/services/texts/text_entry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TextRegistry
{
  public:
    static constexpr int BUCKET_COUNT = 16;

    // A new entry (value 0) owning the blob (an empty one when the blob is empty), appended to its bucket
    // whether or not the id is there already.
    TextEntry* AddText(uint32_t id, std::vector<uint8_t> blob = std::vector<uint8_t>());
    // The first entry of that id, null when none.
    TextEntry* FindText(uint32_t id) const;
    // Destroys the first entry of that id; nothing when none.
    void RemoveText(uint32_t id);
    void ClearTexts();
    // The number of entries of all buckets.
    size_t GetTextCount() const;

    // After a texts resource was unloaded: every entry loses the pack ids for which unloaded(id) holds, and
    // the entries left without any pack id go (also those that never had one, such as the world's texts
    // table).
    void PrunePacks(const std::function<bool(uint32_t pack_id)>& unloaded);

  private:
    std::vector<std::unique_ptr<TextEntry>> buckets_[BUCKET_COUNT];
};
