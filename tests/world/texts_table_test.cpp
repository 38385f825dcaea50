/*
 * Feeds small in-memory tables of quoted, comma-separated fields to ReadTextsTable and looks up
 * what it left in a TextRegistry. A row that opens with a quoted key starts an entry; a row
 * without one continues the last key under a name such as K.[0], and the spare word of each entry
 * leads to the next. Most cases run through ExpectTexts, while the tests of damaged or overlong
 * input look at the registry or the returned counts themselves.
 */
#include "engine/world/texts_table.h"

#include "engine/host/base/engine_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Expected
{
    const char* key;
    std::vector<std::string> columns; // the rest of the twelve are empty
    const char* next_key;             // the key whose id the spare word holds; null for 0
};

// Entries are looked up by hashed key, so the order of the expected list does not matter, and
// entries the list leaves out are not noticed. A missing entry ends this helper only, not the test
// that called it.
void ExpectTexts(const std::string& table, const std::vector<Expected>& expected)
{
    TextRegistry texts;
    ReadTextsTable(table.data(), table.size(), texts);
    for (const Expected& want : expected)
    {
        SCOPED_TRACE(want.key);
        const TextEntry* entry = texts.FindText(HashName(want.key));
        ASSERT_NE(entry, nullptr);
        for (int c = 0; c < TextEntry::COLUMN_COUNT; ++c)
        {
            // Columns past the listed ones must read as empty text: with two listed, columns 2 to
            // 11 are compared with "".
            const std::string column = c < static_cast<int>(want.columns.size()) ? want.columns[c] : "";
            EXPECT_EQ(entry->GetColumn(c), column) << "column " << c;
        }
        EXPECT_EQ(entry->GetValue(), want.next_key ? HashName(want.next_key) : 0u);
        EXPECT_EQ(entry->GetPackCount(), 0u) << "table texts belong to no pack";
    }
}

TEST(TextsTable, KeyRowGivesColumnsInOrder)
{
    ExpectTexts("\"K\",\"A\",\"B\"\n", {{"K", {"A", "B"}, nullptr}});
}

TEST(TextsTable, ContinuationRowsChainThroughTheSpareWord)
{
    // The continuation number starts again at each key: the two rows after K become K.[0] and
    // K.[1], and the row after L becomes L.[0]. The last entry of each chain holds 0.
    ExpectTexts("\"K\",\"A\"\n,\"first\"\n,\"second\",\"more\"\n\"L\",\"x\"\n,\"y\"\n",
                {{"K", {"A"}, "K.[0]"},
                 {"K.[0]", {"first"}, "K.[1]"},
                 {"K.[1]", {"second", "more"}, nullptr},
                 {"L", {"x"}, "L.[0]"},
                 {"L.[0]", {"y"}, nullptr}});
}

TEST(TextsTable, QuotingRules)
{
    struct Case
    {
        const char* name;
        std::string table;
        std::vector<Expected> expected;
    };
    const std::vector<Case> cases = {
        {"doubled quote is an apostrophe", "\"K\",\"it\"\"s\"\n", {{"K", {"it's"}, nullptr}}},
        {"commas and line feeds inside quotes are text",
         "\"K\",\"a,b\r\nc\",\"d\"\r\n",
         {{"K", {"a,b\nc", "d"}, nullptr}}},
        {"unquoted words are dropped", "\"K\" junk,junk \"A\" tail,\"B\"\n", {{"K", {"A", "B"}, nullptr}}},
        {"an unquoted first field continues the last key",
         "\"K\",\"A\"\nword,\"B\"\n",
         {{"K", {"A"}, "K.[0]"}, {"K.[0]", {"B"}, nullptr}}},
        {"an empty quoted first field continues too",
         "\"K\"\n\"\",\"B\"\n",
         {{"K", {}, "K.[0]"}, {"K.[0]", {"B"}, nullptr}}},
        {"continuations before any key use the empty key",
         ",\"A\"\n,\"B\"\n",
         {{".[0]", {"A"}, ".[1]"}, {".[1]", {"B"}, nullptr}}},
        {"no header row: the first row is a key row", "\"Key\",\"Text\"\n", {{"Key", {"Text"}, nullptr}}},
        {"columns beyond the twelfth are dropped",
         "\"K\",\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\",\"12\",\"13\"\n",
         {{"K", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, nullptr}}},
        {"a last row without line feed counts", "\"K\",\"A\"", {{"K", {"A"}, nullptr}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectTexts(c.table, c.expected);
    }
}

TEST(TextsTable, UnclosedQuoteIsDroppedAndKeysRepeatAsSecondEntries)
{
    TextRegistry texts;
    const std::string table = "\"K\",\"first\"\n\"K\",\"second\"\n\"L\",\"never closed";
    const TextsTableReading reading = ReadTextsTable(table.data(), table.size(), texts);
    EXPECT_EQ(reading.entries, 3u);
    EXPECT_EQ(reading.unclosed_quote_line, 3u) << "the line of the quote that never closes";
    EXPECT_STREQ(texts.FindText(HashName("K"))->GetColumn(0), "first") << "lookups find the first entry";
    // Removes just one of the two entries with this hash, so the next lookup reaches the second.
    texts.RemoveText(HashName("K"));
    EXPECT_STREQ(texts.FindText(HashName("K"))->GetColumn(0), "second");
    ASSERT_NE(texts.FindText(HashName("L")), nullptr);
    EXPECT_STREQ(texts.FindText(HashName("L"))->GetColumn(0), "");
}

// The reading tells what a damaged table lost: every quote closed (also across lines, and doubled quotes
// inside), the number of entries, continuation rows counted.
TEST(TextsTable, ReadingCountsEntriesAndFindsTheQuoteThatNeverCloses)
{
    struct Case
    {
        const char* table;
        size_t entries;
        size_t unclosed_quote_line;
    };
    const Case cases[] = {
        {"\"K\",\"a\"\n,\"b\"\n,\"c\"\n", 3, 0},
        {"\"K\",\"two\r\nlines, \"\"quoted\"\"\"\n\"L\",\"x\"\n", 2, 0},
        {"\"K\",\"a\"\n\"L\",\"cut", 2, 2},
        {"\"K\",\"spans\nthe cut", 1, 1},
        {"", 0, 0},
        {"no quotes at all", 0, 0},
    };
    for (const Case& c : cases)
    {
        TextRegistry texts;
        const TextsTableReading reading = ReadTextsTable(c.table, std::strlen(c.table), texts);
        EXPECT_EQ(reading.entries, c.entries) << c.table;
        EXPECT_EQ(reading.unclosed_quote_line, c.unclosed_quote_line) << c.table;
    }
}

TEST(TextsTable, OverlongFieldIsCutAndTheRowStaysInStep)
{
    // The field is longer than a column can hold: 65534 characters are kept, the rest is skipped
    // up to the closing quote, and B still lands in column 1.
    const std::string long_text(70000, 'x');
    TextRegistry texts;
    const std::string table = "\"K\",\"" + long_text + "\",\"B\"\n";
    ReadTextsTable(table.data(), table.size(), texts);
    const TextEntry* entry = texts.FindText(HashName("K"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->GetColumn(0)).size(), 65534u);
    EXPECT_STREQ(entry->GetColumn(1), "B");
}

} // namespace
