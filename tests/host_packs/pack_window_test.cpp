// A pack file is read through a window of the file: small entries are handed to their readers where the
// window holds them, with the next byte of the window standing in for the terminator meanwhile; larger ones
// are read into a block. Entries on either side of the window's edges and of the 64 KB above which the
// window serves none, and entries of megabytes, must each reach their reader whole and terminated, no entry
// may find a byte of its own changed by its neighbour's terminator, and no change of the file made while the
// pack is read may reach bytes a reader holds.

#include "pack_fixture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// Entries of some megabytes, the size that the reader once lent from a mapping of the file.
const size_t kLarge = 2 * 1024 * 1024;

// Bytes of an entry that tell it apart from its neighbours at every position, its first byte included.
std::string EntryBytes(int index, size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('A' + (index * 7 + static_cast<int>(i)) % 50);
    return bytes;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace

TEST_F(PackTest, EveryEntryReachesItsReaderWholeWhateverItsSize)
{
    // Sizes around the 64 KB above which entries are read into a block, and a run of small entries longer
    // than the window after them, so that the window moves several times and its edge falls inside entries;
    // then, once, sizes of megabytes.
    std::vector<size_t> sizes = {1,      0,     4096,  65535, 65536,  65537, 200000, 3,
                                 100000, 70000, 65536, 1,     262144, 5,     2100000};
    for (size_t k = 0; k < 160; ++k)
        sizes.push_back(4097 + k % 3);
    std::vector<pack_writer::PackEntry> entries;
    std::vector<std::string> names;
    for (int round = 0; round < 4; ++round)
    {
        const std::vector<size_t> last = {kLarge - 1, 3, kLarge, 4096};
        for (size_t size : round < 3 ? sizes : last)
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

// Entries need not lie in the file in the order of the directory: entries that point back before the window,
// far ahead of it, into the middle of other entries' data, or at what the window holds already, each get
// exactly their bytes, however the window moves to cover them.
TEST_F(PackTest, EntriesOutOfFileOrderGetTheirOwnBytes)
{
    // Ten entries below the 64 KB that the window serves, together longer than the window.
    const int stored = 10;
    const size_t stored_size = 60000;
    const int targets[] = {9, 3, 0, 7, 7, 1, 8, 2, 9};
    const int referring = static_cast<int>(sizeof targets / sizeof targets[0]);
    const uint32_t data_start = 4 + 78 * static_cast<uint32_t>(stored + referring);
    std::vector<pack_writer::PackEntry> entries;
    for (int i = 0; i < stored; ++i)
        entries.push_back(
            Entry(GEOMETRY, 12, "models\\stored_" + std::to_string(i) + ".emo", EntryBytes(i, stored_size)));
    std::vector<std::string> expected;
    for (int k = 0; k < referring; ++k)
    {
        // Starting inside the target's data, a different distance into it each time.
        const size_t skip = 123 + static_cast<size_t>(k) * 997;
        const size_t size = 30001 + static_cast<size_t>(k) * 1000;
        pack_writer::PackEntry entry = Entry(GEOMETRY, 12, "models\\ref_" + std::to_string(k) + ".emo", "");
        entry.override_location = true;
        entry.offset = data_start + static_cast<uint32_t>(targets[k] * stored_size + skip);
        entry.size = static_cast<uint32_t>(size);
        entries.push_back(entry);
        expected.push_back(EntryBytes(targets[k], stored_size).substr(skip, size) + std::string(1, '\0'));
    }
    WritePack("order", entries);
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("order").c_str(), 0));
    for (int k = 0; k < referring; ++k)
        EXPECT_EQ(RecordedLoads()["models\\ref_" + std::to_string(k) + ".emo"],
                  std::vector<std::string>{expected[k]})
            << "entry " << k;
    for (int i = 0; i < stored; ++i)
        EXPECT_EQ(RecordedLoads()["models\\stored_" + std::to_string(i) + ".emo"],
                  std::vector<std::string>{EntryBytes(i, stored_size) + std::string(1, '\0')});
}

// An entry that ends the file has no byte after it to stand in for its terminator, and a terminator never
// reaches the file.
TEST_F(PackTest, LargeEntriesAtTheFilesEndAreTerminatedAndTheFileStaysAsWritten)
{
    const size_t file_size = kLarge + 33 * 4096;
    // Two entries after 4 + 2 * 78 bytes of directory, the last taking up the rest of the file's pages, or
    // all of it but one byte.
    for (size_t short_by : {size_t{0}, size_t{1}})
    {
        SCOPED_TRACE(short_by);
        const size_t first_size = 70000;
        const size_t last_size = file_size - (4 + 2 * 78) - first_size - short_by;
        const std::string name = "end_" + std::to_string(short_by);
        const std::vector<pack_writer::PackEntry> entries = {
            Entry(RESOURCE_ETE, 17, "texts\\" + name + ".ete", EntryBytes(1, first_size)),
            Entry(GEOMETRY, 12, "models\\" + name + ".emo", EntryBytes(2, last_size))};
        WritePack(name, entries);
        const std::string before = FileBytes(PackPath(name));
        ASSERT_EQ(before.size(), file_size - short_by);
        host_.parses.clear();
        ASSERT_TRUE(packs_.ReadPackFile(PackPath(name).c_str(), 0));
        ASSERT_EQ(host_.parses.size(), 1u);
        EXPECT_EQ(host_.parses[0].bytes, entries[0].data);
        EXPECT_EQ(RecordedLoads()["models\\" + name + ".emo"],
                  std::vector<std::string>{entries[1].data + std::string(1, '\0')});
        EXPECT_TRUE(FileBytes(PackPath(name)) == before);
    }
}

// Another program may cut a pack short while it is being read: the entries past the new end are then skipped
// as those of a damaged file are.
TEST_F(PackTest, APackCutShortWhileItIsReadSkipsTheEntriesItLost)
{
    const size_t large = kLarge;
    const std::vector<pack_writer::PackEntry> entries = {
        Entry(RESOURCE_ETE, 17, "texts\\first.ete", EntryBytes(1, large)),
        Entry(GEOMETRY, 12, "models\\lost.emo", EntryBytes(2, large)),
        Entry(GEOMETRY, 12, "models\\small.emo", EntryBytes(3, 100))};
    WritePack("cut", entries);
    const std::string path = PackPath("cut");
    // The directory and the first entry stay; the cut falls a page into the second.
    const off_t kept = static_cast<off_t>(4 + 3 * 78 + large + 4096);
    host_.on_parse = [&]() { ASSERT_EQ(truncate(path.c_str(), kept), 0); };
    ASSERT_TRUE(packs_.ReadPackFile(path.c_str(), 0));
    ASSERT_EQ(host_.parses.size(), 1u);
    EXPECT_EQ(host_.parses[0].bytes, entries[0].data);
    EXPECT_EQ(RecordedLoads().count("models\\lost.emo"), 0u);
    EXPECT_EQ(RecordedLoads().count("models\\small.emo"), 0u);
    const std::string log = Log();
    EXPECT_NE(log.find("is damaged: entry 'models\\lost.emo' (type 2) skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("2 of 3 entries skipped"), std::string::npos) << log;
}

// A game maker may pack again while the engine plays: the pack file is cut short, written over in place or
// written anew under the same name while a loader still holds the bytes of a large entry. The engine must
// not stop, and the loader must find the bytes it was handed as the pack held them when they were read.
TEST_F(PackTest, AChangeOfThePackWhileALoaderHoldsALargeEntryReachesNeitherTheLoaderNorTheEngine)
{
    const std::string data = EntryBytes(4, kLarge + 100000);
    const std::string other = EntryBytes(9, data.size());
    const uint64_t data_offset = 4 + 78;
    struct Change
    {
        const char* what;
        std::function<void(const std::string& path)> apply;
    };
    const Change changes[] = {
        {"cut short inside the entry",
         [&](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), data_offset + 4096), 0); }},
        {"written over in place",
         [&](const std::string& path)
         {
             const int fd = open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(pwrite(fd, other.data(), other.size(), static_cast<off_t>(data_offset)),
                       static_cast<ssize_t>(other.size()));
             close(fd);
         }},
        // As the pack writer does: the file is emptied and written again, the same file all along.
        {"written anew at its name", [&](const std::string& path)
         { ASSERT_TRUE(pack_writer::WritePack(path, {Entry(GEOMETRY, 12, "models\\other.emo", other)})); }},
    };
    int case_index = 0;
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        const std::string name = "repacked_" + std::to_string(case_index++);
        const std::string entry_name = "models\\" + name + ".emo";
        WritePack(name, {Entry(GEOMETRY, 12, entry_name, data)});
        const std::string path = PackPath(name);
        bool changed = false;
        OnGeometryLoad() = [&]()
        {
            if (!changed)
                change.apply(path);
            changed = true;
        };
        ASSERT_TRUE(packs_.ReadPackFile(path.c_str(), 0));
        OnGeometryLoad() = nullptr;
        EXPECT_TRUE(changed);
        ASSERT_EQ(RecordedLoads()[entry_name].size(), 1u);
        EXPECT_TRUE(RecordedLoads()[entry_name][0] == data + std::string(1, '\0'));
    }
}
