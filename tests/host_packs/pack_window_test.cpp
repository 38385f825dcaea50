// A pack file is read through a window of the file: small entries are handed to their readers where the
// window holds them, with the next byte of the file standing in for the terminator meanwhile. Entries on
// either side of the window's edges, and entries too large for the window, must each reach their reader
// whole and terminated, and no entry may find a byte of its own changed by its neighbour's terminator.

#include "pack_fixture.h"

#include <string>
#include <vector>

namespace
{

// Bytes of an entry that tell it apart from its neighbours at every position, its first byte included.
std::string EntryBytes(int index, size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('A' + (index * 7 + static_cast<int>(i)) % 50);
    return bytes;
}

} // namespace

TEST_F(PackTest, EveryEntryReachesItsReaderWholeWhereverTheWindowEnds)
{
    // Sizes around the window's 256 KB and the 64 KB above which entries are read on their own; enough of
    // them that the window moves several times and its edge falls inside entries.
    const size_t sizes[] = {1, 0, 4096, 65535, 65536, 65537, 200000, 3, 100000, 70000, 65536, 1, 262144, 5};
    std::vector<pack_writer::PackEntry> entries;
    std::vector<std::string> names;
    for (int round = 0; round < 3; ++round)
    {
        for (size_t size : sizes)
        {
            const int index = static_cast<int>(names.size());
            names.push_back("models\\part_" + std::to_string(index) + ".emo");
            entries.push_back(Entry(GEOMETRY, 12, names.back(), EntryBytes(index, size)));
        }
    }
    WritePack("window", entries);
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("window").c_str(), 2));
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string& data = entries[i].data;
        EXPECT_EQ(RecordedLoads()[names[i]], std::vector<std::string>{data + std::string(1, '\0')});
    }
}

TEST_F(PackTest, TextsTablesAreTerminatedInPlaceAndLeaveTheirNeighboursIntact)
{
    WritePack("texts", {Entry(RESOURCE_ETE, 17, "texts\\a.ete", "FIRST"),
                        Entry(RESOURCE_ETE, 17, "texts\\b.ete", "SECOND"),
                        Entry(GEOMETRY, 12, "models\\after.emo", "Z")});
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("texts").c_str(), 0));
    ASSERT_EQ(host_.parses.size(), 2u);
    EXPECT_EQ(host_.parses[0].bytes, "FIRST");
    EXPECT_EQ(host_.parses[1].bytes, "SECOND");
    EXPECT_EQ(RecordedLoads()["models\\after.emo"], std::vector<std::string>{std::string("Z\0", 2)});
}
