/*
 * Keeps texts in a fixed hash table: the id modulo 16 picks a bucket, and lookup and removal scan
 * that bucket in insertion order. Of two entries with one id, the older therefore hides the newer
 * until it is removed. The table owns its entries, and the raw pointers it hands out last until
 * the entry is removed, cleared or pruned.
 */
#include "engine/host/services/texts/text_registry.h"

#include <algorithm>

TextEntry* TextRegistry::AddText(uint32_t id, std::vector<uint8_t> blob)
{
    std::vector<std::unique_ptr<TextEntry>>& bucket = buckets_[id % BUCKET_COUNT];
    bucket.push_back(std::make_unique<TextEntry>(id, std::move(blob)));
    return bucket.back().get();
}

TextEntry* TextRegistry::FindText(uint32_t id) const
{
    for (const std::unique_ptr<TextEntry>& entry : buckets_[id % BUCKET_COUNT])
    {
        if (entry->GetId() == id)
        {
            return entry.get();
        }
    }
    return nullptr;
}

void TextRegistry::RemoveText(uint32_t id)
{
    std::vector<std::unique_ptr<TextEntry>>& bucket = buckets_[id % BUCKET_COUNT];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
    {
        if ((*it)->GetId() == id)
        {
            bucket.erase(it);
            return;
        }
    }
}

void TextRegistry::ClearTexts()
{
    for (std::vector<std::unique_ptr<TextEntry>>& bucket : buckets_)
    {
        bucket.clear();
    }
}

size_t TextRegistry::GetTextCount() const
{
    size_t count = 0;
    for (const std::vector<std::unique_ptr<TextEntry>>& bucket : buckets_)
    {
        count += bucket.size();
    }
    return count;
}

void TextRegistry::PrunePacks(const std::function<bool(uint32_t pack_id)>& unloaded)
{
    for (std::vector<std::unique_ptr<TextEntry>>& bucket : buckets_)
    {
        for (std::unique_ptr<TextEntry>& entry : bucket)
        {
            // Runs from the last pack id down, so a removal at i leaves the indexes still to visit
            // in range. Testing i before the decrement ends the unsigned loop at 0.
            for (uint32_t i = entry->GetPackCount(); i-- > 0;)
            {
                if (unloaded(entry->GetPack(i)))
                {
                    entry->RemovePackAt(i);
                }
            }
        }
        // remove_if keeps the survivors in order, so the oldest entry of an id still comes first.
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                                    [](const std::unique_ptr<TextEntry>& entry)
                                    { return entry->GetPackCount() == 0; }),
                     bucket.end());
    }
}
