/*
 * Makes the flat list of tagged records that describes an entity tree, where nesting is expressed
 * by paired begin and end records for child lists.
 */
#include "tools/build_writer/entity_tree_records.h"

namespace
{

BuildRecord Record(BuildTag tag, const char* name = "")
{
    BuildRecord record;
    record.tag = tag;
    record.name = name;
    record.byte = static_cast<uint8_t>(FLAG_BYTE_PRESENT | FLAG_BYTE_SHOW | FLAG_BYTE_ACTIVE);
    return record;
}

} // namespace

std::vector<BuildRecord> EntityTreeRecords(int count, EntityTreeShape shape)
{
    std::vector<BuildRecord> records = {Record(TAG_ENTITY_BEGIN, "Root"), Record(TAG_BEGIN_CHILDREN)};
    // Counts the child lists still open, each of which needs one end record. A chain of 2 opens
    // three lists and gives 9 records; a flat tree of 2 opens two and gives 8.
    int open = 1;
    if (shape == EntityTreeShape::kFlat)
    {
        records.push_back(Record(TAG_ENTITY_BEGIN, "Holder"));
        records.push_back(Record(TAG_BEGIN_CHILDREN));
        ++open;
    }
    for (int i = 0; i < count; ++i)
    {
        records.push_back(Record(TAG_ENTITY_BEGIN, "e"));
        if (shape == EntityTreeShape::kChain)
        {
            records.push_back(Record(TAG_BEGIN_CHILDREN));
            ++open;
        }
    }
    for (; open > 0; --open)
    {
        records.push_back(Record(TAG_END_CHILDREN));
    }
    return records;
}
