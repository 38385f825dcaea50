/*
 * Checks the byte blob in which a TextEntry keeps its pack ids and twelve text columns, then the
 * TextRegistry that finds such entries by id. Blob builds input in the stored layout and Columns
 * reads the texts back, so most entry tests compare whole column lists and notice when a change to
 * one part disturbs another. The registry tests add entries, look them up by id and check what
 * removal, clearing and pruning leave behind.
 */
#include "engine/host/services/texts/text_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Layout: one count byte, one byte for each pack id, then the columns, each ended by a zero byte.
// Blob({5}, {"a", ""}) gives 1, 5, 'a', 0, 0. The count is cast to a byte, so pass at most 255
// ids.
std::vector<uint8_t> Blob(std::vector<uint8_t> packs, const std::vector<std::string>& columns)
{
    std::vector<uint8_t> blob;
    blob.push_back(static_cast<uint8_t>(packs.size()));
    blob.insert(blob.end(), packs.begin(), packs.end());
    for (const std::string& column : columns)
    {
        blob.insert(blob.end(), column.begin(), column.end());
        blob.push_back(0);
    }
    return blob;
}

std::vector<std::string> Columns(const TextEntry& entry)
{
    std::vector<std::string> columns;
    for (int i = 0; i < TextEntry::COLUMN_COUNT; ++i)
    {
        columns.push_back(entry.GetColumn(i));
    }
    return columns;
}

// The lengths differ and the third text is empty, so a reader that skips empty columns or assumes
// a fixed width gives a different list.
const std::vector<std::string> TWELVE = {"a", "bb", "", "ccc", "d", "e", "f", "g", "h", "i", "j", "k"};

} // namespace

TEST(TextEntry, FreshEntryHasTwelveEmptyColumnsAndNoPacks)
{
    TextEntry entry(42, {});
    EXPECT_EQ(entry.GetId(), 42u);
    EXPECT_EQ(entry.GetValue(), 0u);
    // One byte more than the count byte and twelve terminators add up to.
    EXPECT_EQ(entry.GetBlob().size(), 14u);
    EXPECT_EQ(Columns(entry), std::vector<std::string>(12, ""));
    EXPECT_EQ(entry.GetColumn(12), nullptr);
    EXPECT_EQ(entry.GetColumn(-1), nullptr);
    EXPECT_EQ(entry.GetPackCount(), 0u);
    EXPECT_EQ(entry.GetPack(0), TextEntry::NONE);
}

TEST(TextEntry, PackListIsNewestFirstAndRemovalKeepsColumns)
{
    TextEntry entry(1, Blob({}, TWELVE));
    entry.AddPack(3);
    entry.AddPack(7);
    entry.AddPack(3); // present: ignored
    ASSERT_EQ(entry.GetPackCount(), 2u);
    EXPECT_EQ(entry.GetPack(0), 7u);
    EXPECT_EQ(entry.GetPack(1), 3u);
    // The result is a position in the list, not an id: 3 was added first and so stands behind 7.
    EXPECT_EQ(entry.FindPack(3), 1u);
    EXPECT_EQ(entry.FindPack(9), TextEntry::NONE);
    EXPECT_EQ(Columns(entry), TWELVE);

    entry.RemovePackAt(1);
    ASSERT_EQ(entry.GetPackCount(), 1u);
    EXPECT_EQ(entry.GetPack(0), 7u);
    EXPECT_EQ(Columns(entry), TWELVE);
    entry.RemovePackAt(5); // not below the count: ignored
    entry.RemovePackAt(0);
    EXPECT_EQ(entry.GetPackCount(), 0u);
    EXPECT_EQ(Columns(entry), TWELVE);
}

TEST(TextEntry, HoldsAtMost255PackIds)
{
    TextEntry entry(1, {});
    // Ids 0 to 255 are 256 different values, one more than a count byte can express. The last of
    // them is refused, and the 44 adds after it repeat ids 0 to 43.
    for (uint32_t id = 0; id < 300; ++id)
    {
        entry.AddPack(id % 256);
    }
    EXPECT_EQ(entry.GetPackCount(), 255u);
    EXPECT_EQ(Columns(entry), std::vector<std::string>(12, ""));
}

TEST(TextEntry, SetColumnReplacesOneColumnOnly)
{
    TextEntry entry(1, Blob({5, 6}, TWELVE));
    // The new text is longer than "ccc", so the columns behind it have to move; the pack ids in
    // front must stay where they are.
    entry.SetColumn(3, "a longer text than before");
    entry.SetColumn(0, "");
    entry.SetColumn(12, "ignored");
    std::vector<std::string> expected = TWELVE;
    expected[3] = "a longer text than before";
    expected[0] = "";
    EXPECT_EQ(Columns(entry), expected);
    EXPECT_EQ(entry.GetPackCount(), 2u);
    EXPECT_EQ(entry.GetPack(0), 5u);
}

// Blobs come from build and pack data: whatever they hold, reading a column never leaves them.
TEST(TextEntry, ColumnsStopAtTheBlobsEnd)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> blob;
        std::vector<std::string> columns;
        uint32_t packs;
    };
    // In the third case the count byte claims 9 packs but two bytes follow, so two packs are
    // reported and no column text is left.
    const std::vector<Case> cases = {
        {"three columns only",
         Blob({1}, {"x", "y", "z"}),
         {"x", "y", "z", "", "", "", "", "", "", "", "", ""},
         1},
        {"last column unterminated",
         {0, 'a', 0, 'b', 'c'},
         {"a", "bc", "", "", "", "", "", "", "", "", "", ""},
         0},
        {"count beyond the blob", {9, 1, 2}, std::vector<std::string>(12, ""), 2},
        {"count byte only", {0}, std::vector<std::string>(12, ""), 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        TextEntry entry(7, test.blob);
        EXPECT_EQ(Columns(entry), test.columns);
        EXPECT_EQ(entry.GetPackCount(), test.packs);
        // Writing the last column of a short blob works only if the columns missing before it are
        // filled in as empty ones.
        entry.SetColumn(11, "last");
        EXPECT_STREQ(entry.GetColumn(11), "last");
        EXPECT_EQ(entry.GetColumn(0), test.columns[0]);
    }
}

TEST(TextRegistry, FindsEntriesSharingABucketAndRemovesTheFirst)
{
    TextRegistry texts;
    // 5 and 21 share bucket 5; the second 5 is not checked against the first.
    TextEntry* first = texts.AddText(5);
    TextEntry* other = texts.AddText(21, Blob({}, {"twenty-one"}));
    TextEntry* second = texts.AddText(5);
    EXPECT_EQ(texts.FindText(5), first);
    EXPECT_EQ(texts.FindText(21), other);
    EXPECT_STREQ(texts.FindText(21)->GetColumn(0), "twenty-one");
    // 37 lies another 16 past 21, so this miss has to come from comparing ids, not from an empty
    // bucket.
    EXPECT_EQ(texts.FindText(37), nullptr);

    // Removes one entry per call, the one FindText would return, which also ends the use of the
    // pointer in first.
    texts.RemoveText(5);
    EXPECT_EQ(texts.FindText(5), second);
    texts.RemoveText(37); // absent: nothing
    EXPECT_EQ(texts.FindText(21), other);
}

TEST(TextRegistry, ClearTextsEmptiesEveryBucketAndAcceptsNewEntries)
{
    TextRegistry texts;
    // Forty ids are more than two rounds of 16, so buckets hold chains and not just single entries
    // when they are cleared.
    for (uint32_t id = 1; id <= 40; ++id)
    {
        texts.AddText(id);
    }
    texts.ClearTexts();
    for (uint32_t id = 1; id <= 40; ++id)
    {
        EXPECT_EQ(texts.FindText(id), nullptr) << id;
    }
    TextEntry* entry = texts.AddText(3);
    EXPECT_EQ(texts.FindText(3), entry);
}

TEST(TextRegistry, PruningDropsUnloadedPacksAndEntriesLeftWithout)
{
    TextRegistry texts;
    texts.AddText(1, Blob({0}, {"only the unloaded pack"}));
    texts.AddText(2, Blob({1, 0}, {"also a loaded pack"}));
    texts.AddText(3, Blob({}, {"the world's own table"}));
    texts.AddText(4, Blob({1}, {"loaded pack only"}));
    // The callback answers true for a pack that is to be dropped, here id 0, which is an ordinary
    // pack id and not a marker for none.
    texts.PrunePacks([](uint32_t id) { return id == 0; });
    EXPECT_EQ(texts.FindText(1), nullptr);
    ASSERT_NE(texts.FindText(2), nullptr);
    EXPECT_EQ(texts.FindText(2)->GetPackCount(), 1u);
    EXPECT_EQ(texts.FindText(2)->GetPack(0), 1u);
    EXPECT_STREQ(texts.FindText(2)->GetColumn(0), "also a loaded pack");
    // An entry that had no packs to begin with goes too, not only one that lost its last pack.
    EXPECT_EQ(texts.FindText(3), nullptr);
    ASSERT_NE(texts.FindText(4), nullptr);
}
