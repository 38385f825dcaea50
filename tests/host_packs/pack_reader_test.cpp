/*
 * Builds small packs, reads them through the pack manager and checks the outcome from several
 * sides: the resources registered in the render core, the bytes their loaders received, the log
 * and the return value. A pack is a 4-byte entry count, a directory of 78-byte entries and then
 * the data, so the first entry sits at byte 4 and the data of n entries starts at 4 + 78 * n. The
 * log and the render core keep their contents between reads inside one test, so looped reads use
 * names of their own or look only at new log text.
 */
#include "pack_fixture.h"

#include "engine/host/services/packs/pack_file_entry.h"

#include <cstring>
#include <fstream>
#include <iterator>

using pack_writer::PackEntry;

namespace
{

const int ESA = RESOURCE_ESA;
const int ETE = RESOURCE_ETE;

} // namespace

TEST_F(PackTest, ReadsEveryEntryWithItsTerminatorTypeAndPackId)
{
    // The length 10 passed for the texts keeps both NULs of the literal; built from the bare
    // literal, the string would end after TEXTS.
    WritePack("level", {Entry(GEOMETRY, 12, "models\\crate.emo", "CRATE"),
                        Entry(ETE, 17, "texts\\level.ete", std::string("TEXTS\0AND\0", 10)),
                        Entry(GEOMETRY, 13, "models\\barrel.emo", "")});
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("level").c_str(), 7));

    const ResourceHandle crate = Find(GEOMETRY, "models\\crate.emo");
    ASSERT_NE(crate, 0);
    // Five bytes are stored and six arrive: a model's recorded load includes the terminator the
    // reader adds, while the texts below are recorded without it.
    EXPECT_EQ(RecordedLoads()["models\\crate.emo"], std::vector<std::string>{std::string("CRATE\0", 6)});
    EXPECT_TRUE(isResourceLoaded(crate));
    EXPECT_EQ(getResourcePackType(crate), 12);
    EXPECT_EQ(PacksOf(crate), std::vector<int>{7});
    // An empty file still reaches its reader, as its terminator alone.
    EXPECT_EQ(RecordedLoads()["models\\barrel.emo"], std::vector<std::string>{std::string(1, '\0')});

    const ResourceHandle texts = Find(ETE, "texts\\level.ete");
    ASSERT_EQ(host_.parses.size(), 1u);
    EXPECT_EQ(host_.parses[0].bytes, std::string("TEXTS\0AND\0", 10));
    EXPECT_EQ(host_.parses[0].texts, texts);
    EXPECT_TRUE(isResourceLoaded(texts));
    EXPECT_EQ(PacksOf(texts), std::vector<int>{7});

    const std::string log = Log();
    EXPECT_NE(log.find("PackResources 3\n"), std::string::npos);
    EXPECT_NE(log.find(">>Pack<< [0] models\\crate.emo\n"), std::string::npos);
}

TEST_F(PackTest, EmptyPackSucceedsAndMissingOrShortFilesFail)
{
    // An empty pack is a count of zero and nothing more, which is a valid pack. The stub further
    // down has two bytes, too few for the 4-byte count, so it fails as a missing file does.
    WritePack("empty", {});
    EXPECT_TRUE(packs_.ReadPackFile(PackPath("empty").c_str(), 0));
    EXPECT_NE(Log().find("PackResources 0\n"), std::string::npos);

    EXPECT_FALSE(packs_.ReadPackFile(PackPath("absent").c_str(), 0));
    EXPECT_FALSE(packs_.ReadPackFile("", 0));
    EXPECT_FALSE(packs_.ReadPackFile(nullptr, 0));
    folder_.Write("game/DataPC/packs/stub.erp", "ab");
    EXPECT_FALSE(packs_.ReadPackFile(PackPath("stub").c_str(), 0));
}

TEST_F(PackTest, EntryNotInUseIsSkippedEntirely)
{
    PackEntry unused = Entry(GEOMETRY, 12, "models\\ghost.emo", "GHOST");
    // With the flag at zero the entry is neither registered nor logged, unlike a damaged entry,
    // which leaves a line in the log.
    unused.in_use = 0;
    WritePack("p", {unused, Entry(GEOMETRY, 12, "models\\real.emo", "REAL")});
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("p").c_str(), 0));
    EXPECT_EQ(Find(GEOMETRY, "models\\ghost.emo"), 0);
    EXPECT_EQ(Log().find("ghost"), std::string::npos);
    EXPECT_NE(Find(GEOMETRY, "models\\real.emo"), 0);
}

TEST_F(PackTest, ResourceInUseIsNotReadAgainButJoinsThePack)
{
    // Adding the resource gives it a user, and that user is what keeps the pack from reading it
    // again. The streamed-entry test below removes its user for the opposite effect.
    const ResourceHandle held = addResource(GEOMETRY, "models\\held.emo", 0);
    ASSERT_TRUE(loadResource(held, "OLD", 4));
    WritePack("p", {Entry(GEOMETRY, 12, "models\\held.emo", "NEW")});
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("p").c_str(), 3));
    EXPECT_EQ(RecordedLoads()["models\\held.emo"], std::vector<std::string>{std::string("OLD\0", 4)});
    EXPECT_EQ(PacksOf(held), std::vector<int>{3});
    // The bracketed number is not the entry's index: this is the pack's first entry and shows 1,
    // where a newly read first entry shows 0.
    EXPECT_NE(Log().find(">>Pack<< [1] models\\held.emo\n"), std::string::npos);
}

TEST_F(PackTest, StreamedEntryIsNotReadAndTextsGetTheLoadedPacksOfTheirResource)
{
    packs_.AddPack("a");
    packs_.AddPack("b");
    // Only pack 1 is marked loaded. The texts belong to packs 0, 1 and the core pack, yet the
    // parser must be given {1}: pack 0 is left out as not loaded, and the core pack's id is not
    // passed on either.
    packs_.GetPack(1)->loaded = 1;
    const ResourceHandle texts = addResource(ETE, "texts\\t.ete", 0);
    setResourceType(texts, ETE);
    removeResource(texts); // no user: the pack reads it
    addResourcePack(texts, 0);
    addResourcePack(texts, 1);
    addResourcePack(texts, CORE_PACK_ID);
    WritePack("p",
              {Entry(RESOURCE_EFI, 17, "films\\intro.ogv", "FILM"), Entry(ETE, 17, "texts\\t.ete", "T")});
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("p").c_str(), 1));
    ASSERT_EQ(host_.parses.size(), 1u);
    EXPECT_EQ(host_.parses[0].pack_ids, std::vector<uint8_t>{1});
    const ResourceHandle film = Find(RESOURCE_EFI, "films\\intro.ogv");
    ASSERT_NE(film, 0);
    EXPECT_EQ(PacksOf(film), std::vector<int>{1});
    // The film player reads the film from the pack itself: where its bytes start (1400) and which file
    // (1401).
    std::ifstream pack(PackPath("p"), std::ios::binary);
    // The search for the upper-case FILM cannot stop at the entry's name in the directory, which
    // is in lower case, so it gives the offset of the data itself.
    const std::string bytes((std::istreambuf_iterator<char>(pack)), std::istreambuf_iterator<char>());
    EXPECT_EQ(getResourceParami(film, 1400), static_cast<int>(bytes.find("FILM")));
    EXPECT_STREQ(getResourceParamstr(film, 1401), PackPath("p").c_str());
}

// Pack files come from outside: whatever their directory claims, only what lies inside the file is read, a
// bad entry is logged and skipped, and the rest of the pack still loads.
TEST_F(PackTest, DamagedEntriesAreSkippedAndTheRestLoads)
{
    struct Case
    {
        const char* what;
        uint32_t size;
        uint32_t offset;
        const char* log;
    };
    // The third case adds up to 0x100000010, which cut to 32 bits is 16, an offset inside the
    // file; the sum must therefore be made in a wider type. In the last two, one more byte for the
    // terminator turns the size into 0 in 32 bits, or into 0x80000000, one past the largest int.
    // Those two also run past the end of the file, so the expected text shows that the size is
    // checked before the location.
    const Case cases[] = {
        {"offset beyond the file", 4, 0x7FFFFFF0u, "data beyond the end of the file"},
        {"data running past the end", 4000, 0, "data beyond the end of the file"},
        {"offset and size wrapping 32 bits", 0x20u, 0xFFFFFFF0u, "data beyond the end of the file"},
        {"size wrapping with its terminator", 0xFFFFFFFFu, 4, "data too large"},
        {"size beyond an int with its terminator", 0x7FFFFFFFu, 4, "data too large"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The case's text goes into both names because resources and log lines of earlier cases
        // are still there; with a fixed name, a later case could pass on an earlier one's results.
        const std::string bad_name = std::string("models\\bad ") + test.what;
        const std::string after_name = std::string("models\\after ") + test.what;
        PackEntry bad = Entry(GEOMETRY, 12, bad_name, "BAD!");
        // Makes the writer store the size and offset given here instead of the real ones of the
        // data.
        bad.override_location = true;
        bad.size = test.size;
        bad.offset = test.offset;
        WritePack(
            "p", {Entry(GEOMETRY, 12, "models\\before.emo", "B"), bad, Entry(GEOMETRY, 12, after_name, "A")});
        ASSERT_TRUE(packs_.ReadPackFile(PackPath("p").c_str(), 0));
        EXPECT_EQ(Find(GEOMETRY, bad_name.c_str()), 0);
        EXPECT_EQ(RecordedLoads()[after_name], std::vector<std::string>{std::string("A\0", 2)});
        EXPECT_NE(Log().find("entry '" + bad_name + "' skipped: " + test.log), std::string::npos);
    }
}

TEST_F(PackTest, DirectoryLongerThanTheFileLoadsTheEntriesThatFit)
{
    // The count claims 1000000 entries, but the file has 4 + 2 * 78 + 2 = 162 bytes. After the
    // count 158 remain, room for two whole entries of 78, and the reader goes by that number.
    const std::string bytes = pack_writer::BuildPack(
        {Entry(GEOMETRY, 12, "models\\one.emo", "1"), Entry(GEOMETRY, 12, "models\\two.emo", "2")}, 1000000);
    folder_.Write("game/DataPC/packs/long.erp", bytes);
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("long").c_str(), 0));
    EXPECT_EQ(RecordedLoads()["models\\one.emo"], std::vector<std::string>{std::string("1\0", 2)});
    EXPECT_EQ(RecordedLoads()["models\\two.emo"], std::vector<std::string>{std::string("2\0", 2)});
    EXPECT_NE(Log().find("holds 2 of its 1000000 entries"), std::string::npos);

    // A file cut inside its second entry: the first is whole, its data was beyond the cut and is refused.
    folder_.Write("game/DataPC/packs/cut.erp", bytes.substr(0, 4 + 78 + 40));
    // The cut file has 122 bytes, 118 after the count, so one whole entry fits. The read still
    // succeeds, since the count itself could be read.
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("cut").c_str(), 0));
    EXPECT_NE(Log().find("holds 1 of its 1000000 entries"), std::string::npos);
}

// A pack that cannot be opened or read whole writes one line, at the level the engine log has by default,
// that names the file and the cause: its first fault and how many entries it lost. The pack manager keeps
// the line of its last read for the engine's start, which cannot go on without its core packs.
TEST_F(PackTest, APackThatCannotBeReadWholeIsNamedInOneLogLine)
{
    const std::string two = pack_writer::BuildPack(
        {Entry(GEOMETRY, 12, "models\\one.emo", "1"), Entry(GEOMETRY, 12, "models\\two.emo", "2")});
    PackEntry beyond = Entry(GEOMETRY, 12, "models\\beyond.emo", "B");
    beyond.override_location = true;
    beyond.size = 4;
    beyond.offset = 0x7FFFFFF0u;
    folder_.Write("game/DataPC/packs/stub.erp", "ab");
    folder_.Write("game/DataPC/packs/long.erp",
                  pack_writer::BuildPack({Entry(GEOMETRY, 12, "models\\one.emo", "1")}, 1000));
    folder_.Write("game/DataPC/packs/cut.erp", two.substr(0, two.size() - 1));
    // Two entries are lost here for different reasons, a location past the end and the resource
    // type 200. The line names only the first of them but counts both, hence 2 of 3.
    WritePack("flipped", {Entry(GEOMETRY, 12, "models\\before.emo", "A"), beyond,
                          Entry(200, 12, "models\\odd.emo", "O")});
    WritePack("whole", {Entry(GEOMETRY, 12, "models\\whole.emo", "W")});
    struct Case
    {
        const char* pack;
        const char* cause; // after the path; null for a pack read whole
        bool read;
    };
    // The last byte cut from the second pack is the whole data of its second entry, so the first
    // entry stays intact. The pack read whole comes last, after damaged ones, so that a fault line
    // kept from an earlier read would show.
    const Case cases[] = {
        {"absent", "cannot be opened: No such file or directory", false},
        {"stub", "is damaged: it is too short for its entry count", false},
        {"long", "is damaged: its directory holds 1 of its 1000 entries; 999 of 1000 entries skipped", true},
        {"cut",
         "is damaged: entry 'models\\two.emo' (type 2) skipped: data beyond the end of the file; 1 of 2 "
         "entries skipped",
         true},
        {"flipped",
         "is damaged: entry 'models\\beyond.emo' (type 2) skipped: data beyond the end of the file; 2 of 3 "
         "entries "
         "skipped",
         true},
        {"whole", nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pack);
        // The log grows from case to case; remembering its length limits the checks below to what
        // this read wrote.
        const size_t before = Log().size();
        EXPECT_EQ(packs_.ReadPackFile(PackPath(c.pack).c_str(), 0), c.read);
        const std::string line =
            c.cause != nullptr ? "PackResources: '" + PackPath(c.pack) + "' " + c.cause : std::string();
        EXPECT_EQ(std::string(packs_.GetLastPackFault().CStr()), line);
        const std::string written = Log().substr(before);
        if (c.cause != nullptr)
        {
            const size_t at = written.find(line + "\n");
            ASSERT_NE(at, std::string::npos) << written;
            // Searching on from the end of the expected line proves there is no second fault line.
            // The quote in the pattern keeps the ordinary line with the entry count from matching.
            EXPECT_EQ(written.find("PackResources: '", at + line.size()), std::string::npos) << written;
        }
        else
        {
            EXPECT_EQ(written.find("PackResources: '"), std::string::npos) << written;
        }
    }
    EXPECT_NE(Find(GEOMETRY, "models\\before.emo"), 0) << "what is whole still loads";
}

TEST_F(PackTest, NameFillingItsFieldIsEndedInsideIt)
{
    // A name of 64 characters leaves no room for a NUL in its field. The raw flag is needed to get
    // such a name into a pack; the last character is given up for the terminator when it is read,
    // leaving 63.
    PackEntry full = Entry(GEOMETRY, 12, std::string(64, 'n'), "FULL");
    full.raw_name = true;
    const std::string bytes = pack_writer::BuildPack({full});
    // Decoding works on a copy, so the bytes written to disk below are still as the writer made
    // them.
    std::string directory = bytes;
    PackFileEntry entry;
    DecodePackFileEntry(reinterpret_cast<uint8_t*>(&directory[4]), entry);
    EXPECT_EQ(std::string(entry.name), std::string(63, 'n'));
    EXPECT_EQ(entry.name_length, 63u);

    folder_.Write("game/DataPC/packs/full.erp", bytes);
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("full").c_str(), 0));
    EXPECT_NE(Find(GEOMETRY, std::string(63, 'n').c_str()), 0);
}

// The pass that measures a name also tells whether it holds a ':' (which the render core refuses): only the
// bytes before the name's end count, in any of the field's four blocks, and the last byte of a full field
// is cut away with whatever it held.
TEST(PackFileEntry, ColonsCountOnlyInsideTheName)
{
    struct Case
    {
        const char* label;
        std::string field; // the first bytes of the 64-byte field; the rest are NUL
        size_t length;
        bool colon;
    };
    // The four blocks are 16 bytes each. Fifty characters put the colon at index 50, in the fourth
    // block (48 to 63), while 3 + 40 puts it at index 43, in the third, after a name that ended at
    // index 2. In the two full fields index 63 is the byte cut away: a colon there must not count,
    // one at index 62 must.
    const Case cases[] = {
        {"plain", "models\\crate.emo", 16, false},
        {"in the first block", "a:b", 3, true},
        {"first byte", ":x", 2, true},
        {"last byte of the name", "abc:", 4, true},
        {"just after the name", std::string("abc\0:", 5), 3, false},
        {"in the fourth block", std::string(50, 'x') + ":y", 52, true},
        {"after the end in a later block", std::string("ab\0", 3) + std::string(40, 'q') + ":", 2, false},
        {"empty name, colon after it", std::string("\0:", 2), 0, false},
        {"full field, colon cut away", std::string(63, 'n') + ":", 63, false},
        {"full field, colon kept", std::string(62, 'n') + ":n", 63, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        uint8_t bytes[PACK_ENTRY_SIZE] = {};
        // The name field is the last 64 bytes of the 78-byte entry, so it starts at byte 14.
        // Copying by size rather than as a C string carries over what follows a NUL in the field.
        std::memcpy(bytes + (PACK_ENTRY_SIZE - PACK_NAME_FIELD), c.field.data(), c.field.size());
        PackFileEntry entry;
        DecodePackFileEntry(bytes, entry);
        EXPECT_EQ(entry.name_length, c.length);
        // The measured length must agree with the terminator actually in place, as callers may use
        // either.
        EXPECT_EQ(entry.name_length, std::strlen(entry.name));
        EXPECT_EQ(entry.name_has_colon, c.colon);
    }
}

TEST_F(PackTest, ReaderOverMemoryMatchesTheFile)
{
    const std::string bytes = pack_writer::BuildPack({Entry(ESA, 14, "samples\\hit.ogg", "OGG")});
    // The source is given a pointer into the string, which therefore has to stay alive and
    // unchanged until the read is over.
    MemoryPackSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(packs_.ReadPack(source, "memory", 0));
    const ResourceHandle hit = Find(ESA, "samples\\hit.ogg");
    EXPECT_TRUE(isResourceLoaded(hit));
    EXPECT_EQ(getResourcePackType(hit), 14);
}
