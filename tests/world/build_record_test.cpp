/*
 * Checks that build records survive a trip through BuildWriter and BuildReader, and that the
 * reader stops cleanly on data that is cut short or misstates its own sizes. EveryTag supplies
 * sample records, Encode turns them into bytes, Decode reads bytes back until the reader gives up,
 * and ExpectSameRecord compares the two ends. Both directions must use the same editor mode,
 * because the mode decides which fields are in the stream. Other tests spell out the bytes by
 * hand, which pins the format itself: a round trip alone would still pass if writer and reader
 * changed alike.
 */
#include "engine/world/build_reader.h"
#include "engine/world/build_writer.h"
#include "engine/world/variable_type.h"
#include "world/build_test_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Sets one member and leaves the rest at their defaults. ExpectSameValue compares all members, so
// a value that gains stray content on the way is noticed.
BuildValue Number(int32_t i)
{
    BuildValue v;
    v.integer = i;
    return v;
}

BuildValue Floats(float x, float y, float z, float w)
{
    BuildValue v;
    v.floats[0] = x;
    v.floats[1] = y;
    v.floats[2] = z;
    v.floats[3] = w;
    return v;
}

// Takes a C string, so the text ends at the first zero byte; a text with a zero inside cannot be
// made this way.
BuildValue Text(const char* text)
{
    BuildValue v;
    v.text = text;
    return v;
}

// One record of every tag that carries fields, and some without.
std::vector<BuildRecord> EveryTag()
{
    std::vector<BuildRecord> records;
    // The reference points into the vector, and the next emplace_back may move the elements. Fill
    // in a record completely before calling add again.
    auto add = [&records](uint8_t tag) -> BuildRecord&
    {
        records.emplace_back();
        records.back().tag = tag;
        return records.back();
    };
    BuildRecord& begin = add(TAG_ENTITY_BEGIN);
    begin.name = "Hero";
    begin.editor_text = "the hero";
    begin.byte = FLAG_BYTE_PRESENT | FLAG_BYTE_ACTIVE;
    add(TAG_SELECT_ENTITY).name = "Scene.Hero";
    // Out of numeric order on purpose of the comparison: the ids have to come back in the order
    // written, not sorted.
    add(TAG_ENTITY_PACKS).ids = {3, 1, 4};
    BuildRecord& value = add(TAG_ENTITY_VALUE);
    value.name = "position[1]";
    value.type = VARIABLE_FLOAT;
    value.value = Floats(2.5f, 0, 0, 0);
    add(TAG_ENTITY_FLAGS).byte = 7;
    add(TAG_ADD_COMPONENT).name = "Node3D";
    BuildRecord& vector = add(TAG_COMPONENT_VALUE);
    vector.name = "scale";
    vector.type = VARIABLE_VECTOR4;
    vector.value = Floats(1, 2, 3, 4);
    BuildRecord& array = add(TAG_COMPONENT_ARRAY);
    array.name = "points";
    array.type = VARIABLE_ARRAY_OF_VECTOR2;
    // The last two floats stay zero because a two-part vector does not carry them, yet the
    // comparison looks at all four.
    array.elements = {Floats(1, 2, 0, 0), Floats(-3, 4, 0, 0)};
    array.number = 2;
    BuildRecord& paths = add(TAG_COMPONENT_ARRAY);
    paths.name = "targets";
    paths.type = VARIABLE_ARRAY_OF_ENTITY_ID;
    paths.elements = {Text("A.B"), Text("")};
    paths.number = 2;
    BuildRecord& attribute = add(TAG_ENTITY_ATTRIBUTE);
    attribute.name = "count";
    attribute.type = VARIABLE_INTEGER;
    attribute.value = Number(-7);
    // A struct attribute gets no value here; its member follows as an ordinary attribute record
    // between the nested tags.
    BuildRecord& container = add(TAG_ENTITY_ATTRIBUTE);
    container.name = "bag";
    container.type = VARIABLE_STRUCT;
    add(TAG_BEGIN_NESTED);
    BuildRecord& flag = add(TAG_ENTITY_ATTRIBUTE);
    flag.name = "open";
    flag.type = VARIABLE_BOOLEAN;
    flag.value = Number(1);
    add(TAG_END_NESTED);
    // Only the tag is set, so the record must read back with its other fields at their defaults
    // and leave the reader in step for the next one.
    add(10);
    BuildRecord& kind = add(TAG_SCRIPT_KIND);
    kind.name = "Door";
    kind.byte = 0x4E;
    kind.number = 30;
    kind.editor_byte = 9;
    kind.editor_text = "doors";
    BuildRecord& code = add(TAG_SCRIPT_KIND_VARIABLE);
    code.name = "code";
    code.type = VARIABLE_SCRIPT_CODE;
    // The zero in the middle shows that the length decides where the code ends, not a zero byte.
    code.value.bytes = {1, 2, 3, 0, 5};
    BuildRecord& pack = add(TAG_PACK);
    pack.name = "Scene1";
    pack.byte = 1;
    pack.editor_text = "first scene";
    BuildRecord& resource = add(TAG_RESOURCE);
    resource.name = "door.eim";
    resource.byte = 7;
    resource.type = 10;
    resource.ids = {0};
    BuildRecord& text = add(TAG_TEXT);
    text.name = "greeting";
    text.number = 0x12345678;
    text.data = {'h', 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    add(TAG_BEGIN_CHILDREN);
    add(TAG_END_CHILDREN);
    add(TAG_TEXTS_FILE).name = "Texts.csv";
    BuildRecord& header = add(TAG_SAVE_HEADER);
    header.name = "Saved";
    header.width = 2;
    header.height = 1;
    // Eight bytes go with a 2 x 1 picture, four to a point. Change the data together with width
    // and height.
    header.data = {1, 2, 3, 4, 5, 6, 7, 8};
    add(TAG_IGNORE_PACK_FILES).byte = 1;
    add(200);
    return records;
}

// Runs the records through the writer twice: the first pass only counts bytes, the second writes
// into memory of that size. Pass false for end to get the bare record bytes, as the tests that
// compare or cut exact bytes need.
std::vector<uint8_t> Encode(const std::vector<BuildRecord>& records, uint8_t editor_mode, bool end = true)
{
    BuildWriter counter;
    counter.StartCounting();
    for (const BuildRecord& record : records)
    {
        counter.WriteRecord(record, editor_mode);
    }
    BuildWriter writer;
    // The counting pass does not write the end tag, so its byte is added here.
    writer.StartMemory(counter.GetPosition() + (end ? 1 : 0));
    for (const BuildRecord& record : records)
    {
        writer.WriteRecord(record, editor_mode);
    }
    if (end)
    {
        writer.WriteU8(TAG_END);
    }
    EXPECT_EQ(writer.GetPosition(), writer.GetMemory().size()) << "the count pass measures the memory pass";
    return writer.GetMemory();
}

void ExpectSameValue(const BuildValue& a, const BuildValue& b)
{
    EXPECT_EQ(a.integer, b.integer);
    for (int i = 0; i < 4; ++i)
    {
        // Exact equality is meant: a float has to come back unchanged, not merely close.
        EXPECT_EQ(a.floats[i], b.floats[i]);
    }
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.bytes, b.bytes);
}

void ExpectSameRecord(const BuildRecord& a, const BuildRecord& b, uint8_t editor_mode)
{
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.byte, b.byte);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.ids, b.ids);
    EXPECT_EQ(a.data, b.data);
    ExpectSameValue(a.value, b.value);
    // Stops this function before the loop could index past the shorter list; the calling test goes
    // on.
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t i = 0; i < a.elements.size(); ++i)
    {
        ExpectSameValue(a.elements[i], b.elements[i]);
    }
    // A plain stream leaves the editor fields out, so in mode 0 they cannot match what was
    // written.
    if (editor_mode == 1)
    {
        EXPECT_EQ(a.editor_text, b.editor_text);
        EXPECT_EQ(a.editor_byte, b.editor_byte);
    }
}

std::vector<BuildRecord> Decode(const std::vector<uint8_t>& bytes, uint8_t editor_mode)
{
    BuildReader reader;
    reader.SetMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    reader.SetEditorMode(editor_mode);
    std::vector<BuildRecord> records;
    BuildRecord record;
    // The same record object is passed each time, so ReadRecord has to clear what the previous
    // record left in it. False may mean the end tag, the end of the data or a broken record; the
    // result does not tell which.
    while (reader.ReadRecord(record))
    {
        records.push_back(record);
    }
    return records;
}

TEST(BuildRecords, EveryTagReadsBackAsWrittenInBothModes)
{
    const std::vector<BuildRecord> records = EveryTag();
    for (uint8_t mode : {0, 1})
    {
        SCOPED_TRACE(mode ? "editor fields" : "plain");
        const std::vector<BuildRecord> read = Decode(Encode(records, mode), mode);
        ASSERT_EQ(read.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            SCOPED_TRACE(i);
            ExpectSameRecord(read[i], records[i], mode);
        }
    }
}

TEST(BuildRecords, FieldsAreLittleEndianAndStringsCarryNoTerminator)
{
    BuildRecord record;
    record.tag = TAG_SCRIPT_KIND;
    record.name = "Ab";
    record.byte = 0x46;
    record.number = 0x01020304;
    record.editor_byte = 5;
    record.editor_text = "z";
    const std::vector<uint8_t> plain = Encode({record}, 0, false);
    // Tag 11, then the name's length 2 as two bytes, low byte first, its letters, the byte field,
    // and 0x01020304 as 4, 3, 2, 1. Editor mode appends 5 and then the text "z" with its own
    // length.
    EXPECT_EQ(plain, (std::vector<uint8_t>{11, 2, 0, 'A', 'b', 0x46, 4, 3, 2, 1}));
    const std::vector<uint8_t> editor = Encode({record}, 1, false);
    EXPECT_EQ(editor, (std::vector<uint8_t>{11, 2, 0, 'A', 'b', 0x46, 4, 3, 2, 1, 5, 1, 0, 'z'}));

    BuildRecord code;
    code.tag = TAG_ENTITY_ATTRIBUTE;
    code.name = "c";
    code.type = VARIABLE_SCRIPT_CODE;
    code.value.bytes = {9, 8};
    // Script code has a four-byte length (2, 0, 0, 0), where strings have two bytes.
    EXPECT_EQ(Encode({code}, 0, false), (std::vector<uint8_t>{9, 1, 0, 'c', 12, 2, 0, 0, 0, 9, 8}));
}

// Cut anywhere, a stream gives exactly the records that lie whole before the cut, and a record that ends
// exactly at the end of the data is one of them.
TEST(BuildRecords, CutStreamStopsAfterTheLastWholeRecord)
{
    const std::vector<BuildRecord> records = EveryTag();
    const std::vector<size_t> ends = RecordEnds(records);
    const std::vector<uint8_t> whole = Encode(records, 0, false);
    for (size_t cut = 0; cut <= whole.size(); ++cut)
    {
        // A copy of exactly this size, so that reading too far leaves the buffer instead of
        // finding the rest of the stream.
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        size_t expected = 0;
        // Counts the records that end at or before the cut: with ends at 2 and 5, a cut at 4 gives
        // 1 and a cut at 5 gives 2.
        while (expected < ends.size() && ends[expected] <= cut)
        {
            ++expected;
        }
        EXPECT_EQ(Decode(part, 0).size(), expected) << "cut at " << cut;
    }
}

TEST(BuildRecords, LyingCountsAreRefusedWithoutReadingPastTheData)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The sizes also probe 32-bit arithmetic. The script code begins at offset 9 of 11 bytes; 9 +
    // 4294967295 wraps to 8, which would pass a plain comparison with the end.
    const Case cases[] = {
        {"string longer than the data", {TAG_SELECT_ENTITY, 0xFF, 0xFF, 'a'}},
        {"script code of 4 GB", {TAG_ENTITY_ATTRIBUTE, 1, 0, 'c', 12, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}},
        {"thumbnail of 65535 x 65535", {TAG_SAVE_HEADER, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
        {"more pack ids than bytes", {TAG_ENTITY_PACKS, 200, 1, 2}},
        {"array of 65535 elements", {TAG_COMPONENT_ARRAY, 1, 0, 'p', 0xFF, 0xFF, 20, 0, 0, 0, 0}},
        {"text data beyond the end", {TAG_TEXT, 1, 0, 'k', 0, 0, 0, 0, 0xFF, 0xFF, 'x'}},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Decode(c.bytes, 0).empty()) << c.name;
    }
}

// The flags record behind the long name is the real probe: were part of the 5000 letters left
// unread, the next tag would be taken from among them.
TEST(BuildRecords, OverlongNamesStayInStep)
{
    BuildRecord name;
    name.tag = TAG_ADD_COMPONENT;
    name.name.assign(5000, 'n');
    BuildRecord flags;
    flags.tag = TAG_ENTITY_FLAGS;
    flags.byte = 3;
    const std::vector<BuildRecord> read = Decode(Encode({name, flags}, 0), 0);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name.size(), 5000u);
    EXPECT_EQ(read[1].byte, 3);
}

TEST(BuildRecords, MemoryReadsSeeksAndHeader)
{
    const std::vector<uint8_t> bytes = {'E', 'T', 'E', '1', 2, 1, 4, 3, 9, 9, 9, 9, TAG_ENTITY_FLAGS, 1, 0};
    BuildReader reader;
    reader.SetMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(reader.ReadHeader());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetHeaderTag()), 4), "ETE1");
    EXPECT_EQ(reader.GetHeaderNumber(0), 0x0102);
    EXPECT_EQ(reader.GetHeaderNumber(1), 0x0304);
    EXPECT_EQ(reader.Tell(), 12u);
    uint8_t big[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(reader.Read(big, 8)) << "only 3 bytes are left";
    EXPECT_EQ(reader.Tell(), 12u) << "a failed read consumes nothing";
    // One past the 15 bytes is refused and must not move the position, since the relative seek
    // below counts from 12 to reach 10. Seeking to 15 itself, the end, is allowed.
    EXPECT_FALSE(reader.Seek(16, 0));
    EXPECT_TRUE(reader.Seek(-2, 1));
    EXPECT_EQ(reader.Tell(), 10u);
    EXPECT_TRUE(reader.Seek(0, 2));
    EXPECT_EQ(reader.Tell(), 15u);
    EXPECT_TRUE(reader.Seek(12, 0));
    BuildRecord record;
    ASSERT_TRUE(reader.ReadRecord(record));
    EXPECT_EQ(record.tag, TAG_ENTITY_FLAGS);
    EXPECT_FALSE(reader.ReadRecord(record)) << "tag 0 ends the stream";
}

TEST(BuildRecords, FileModeFailsOnShortReads)
{
    const std::vector<uint8_t> bytes = {TAG_ENTITY_FLAGS, 5, TAG_SELECT_ENTITY, 9, 0, 'x'};
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Switching a stream from writing to reading needs a reposition in between, and the reader has
    // to start at the first byte.
    std::rewind(file);
    BuildReader reader;
    reader.SetFile(file);
    BuildRecord record;
    ASSERT_TRUE(reader.ReadRecord(record));
    EXPECT_EQ(record.byte, 5);
    EXPECT_FALSE(reader.ReadRecord(record)) << "a 9-byte path with one byte left";
    // Seeking must still work after a read that ran into the end of the file.
    EXPECT_TRUE(reader.Seek(1, 0));
    EXPECT_EQ(reader.Tell(), 1u);
    std::fclose(file);
}

} // namespace
