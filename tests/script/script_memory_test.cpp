#include "script_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

class ScriptMemoryTest : public ScriptFixture
{
  protected:
    ScriptMemory& Memory() { return machine_->Memory(); }
};

TEST_F(ScriptMemoryTest, SizesDecideBetweenPoolAndHeap)
{
    host_.log_level = 1;
    EXPECT_EQ(Memory().Alloc(0), nullptr);
    void* block = Memory().Alloc(4096);
    EXPECT_TRUE(Memory().IsPoolBlock(block));
    void* large = Memory().Alloc(4097);
    EXPECT_FALSE(Memory().IsPoolBlock(large));
    EXPECT_TRUE(Logged("WARNING: Standard malloc used. (ptr="));
    EXPECT_TRUE(Logged(", size=4097)"));
    Memory().Free(large);
    EXPECT_TRUE(Logged("WARNING: Standard free used. (ptr="));
    Memory().Free(block);
    EXPECT_EQ(Memory().BusyCount(), 0u);
}

TEST_F(ScriptMemoryTest, FullPoolWarnsOnceThenServesFromTheHeap)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 1999; ++i)
        blocks.push_back(Memory().Alloc(16));
    EXPECT_TRUE(Memory().IsPoolBlock(blocks.back()));
    EXPECT_FALSE(Logged("WARNING: ScriptMemory Table is full!"));
    void* first = Memory().Alloc(16);
    void* second = Memory().Alloc(16);
    EXPECT_FALSE(Memory().IsPoolBlock(first));
    int warnings = 0;
    for (const std::string& line : LogLines())
        warnings += line == "WARNING: ScriptMemory Table is full!";
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(Logged("item 1998: "));
    Memory().Free(first);
    Memory().Free(second);
    for (void* block : blocks)
        Memory().Free(block);
    EXPECT_EQ(Memory().BusyCount(), 0u);
}

TEST_F(ScriptMemoryTest, PeakIsReportedWhenItFirstReaches500)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 500; ++i)
        blocks.push_back(Memory().Alloc(8));
    EXPECT_TRUE(Logged("Script Memory Peak Counter = 500 (current = 500) MaxSize = 8"));
    for (void* block : blocks)
        Memory().Free(block);
    EXPECT_EQ(Memory().Peak(), 500u);
}

TEST_F(ScriptMemoryTest, AWrongPointerIntoThePoolIsRefused)
{
    char* block = static_cast<char*>(Memory().Alloc(10));
    Memory().Free(block + 1);
    EXPECT_TRUE(Logged("FATAL ERROR! BAD FREE USED!"));
    EXPECT_EQ(Memory().BusyCount(), 1u);
    Memory().Free(block);
    Memory().Free(block);
    EXPECT_EQ(Memory().BusyCount(), 0u);
}

namespace
{
// The text of a dump's "item" line after its opening quote (the closing quote kept).
std::string DumpedText(const std::string& line)
{
    const size_t open = line.find('"');
    return line.rfind("item ", 0) == 0 && open != std::string::npos ? line.substr(open + 1) : std::string();
}
} // namespace

// Each block's text is dumped whole, as far as the block's own bytes hold it: a text far longer than a name
// to its end, and the pool's last block, written to its end without a terminator, up to the log's cut of
// the line and never past the block.
TEST_F(ScriptMemoryTest, DumpShowsEachBlocksWholeTextWithinTheBlock)
{
    Memory().Dump(0, "Title");
    EXPECT_TRUE(Logged("Title (Peak=0, MaxSize=0)"));
    EXPECT_TRUE(Logged("Script Memory is empty."));
    std::vector<char*> blocks;
    while (Memory().BusyCount() < ScriptMemory::BLOCK_COUNT - 1)
        blocks.push_back(static_cast<char*>(Memory().Alloc(1)));
    char* last = *std::max_element(blocks.begin(), blocks.end());
    char* named = blocks.front() != last ? blocks.front() : blocks.back();
    const std::string text = "Hall.Door.sender." + std::string(150, 'd');
    std::strcpy(named, text.c_str());
    std::memset(last, 'x', ScriptMemory::BLOCK_SIZE);
    const size_t from = LogLines().size();
    Memory().Dump(0, nullptr);
    const std::vector<std::string> lines = LogLines();
    size_t whole = 0;
    size_t unterminated = 0;
    for (size_t i = from; i < lines.size(); ++i)
    {
        const std::string dumped = DumpedText(lines[i]);
        whole += dumped == text + "\"" ? 1 : 0;
        if (dumped.size() > 64 && dumped.find_first_not_of('x') == std::string::npos)
        {
            ++unterminated;
            // The script log keeps 255 characters of a line.
            EXPECT_EQ(lines[i].size(), 255u);
        }
    }
    EXPECT_EQ(whole, 1u);
    EXPECT_EQ(unterminated, 1u);
    for (char* block : blocks)
        Memory().Free(block);
}

namespace
{
// The texts of the "item" lines of the dumps written since line from, in order.
std::vector<std::string> DumpedTexts(const std::vector<std::string>& lines, size_t from)
{
    std::vector<std::string> texts;
    for (size_t i = from; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const size_t open = line.find('"');
        if (line.rfind("item ", 0) == 0 && open != std::string::npos)
            texts.push_back(line.substr(open + 1, line.size() - open - 2));
    }
    return texts;
}
} // namespace

// The dump walks the busy ring from its head: blocks given back from the head and from the middle leave it,
// the next block taken comes last, and the peak and the busy count tell what is in use. A reset empties the
// ring and the peak, and hands the pool's blocks out from its first again.
TEST_F(ScriptMemoryTest, DumpListsTheBusyBlocksFromTheHeadAfterFrees)
{
    std::vector<char*> blocks;
    for (const char* text : {"a", "b", "c", "d"})
    {
        blocks.push_back(static_cast<char*>(Memory().Alloc(2)));
        std::strcpy(blocks.back(), text);
    }
    Memory().Free(blocks[0]);
    Memory().Free(blocks[2]);
    size_t from = LogLines().size();
    Memory().Dump(0, nullptr);
    EXPECT_EQ(DumpedTexts(LogLines(), from), (std::vector<std::string>{"b", "d"}));

    char* again = static_cast<char*>(Memory().Alloc(2));
    std::strcpy(again, "e");
    from = LogLines().size();
    Memory().Dump(0, "After");
    EXPECT_EQ(DumpedTexts(LogLines(), from), (std::vector<std::string>{"b", "d", "e"}));
    EXPECT_TRUE(Logged("After (Peak=4, MaxSize=2)"));
    Memory().ReportPeak(0);
    EXPECT_TRUE(Logged("Script Memory Peak Counter = 4 (current = 3) MaxSize = 2"));

    Memory().Free(blocks[1]);
    Memory().Free(blocks[3]);
    Memory().Free(again);
    from = LogLines().size();
    Memory().Dump(0, nullptr);
    EXPECT_TRUE(DumpedTexts(LogLines(), from).empty());
    EXPECT_TRUE(Logged("Script Memory is empty."));
    Memory().Alloc(2); // left busy: the reset takes it back
    Memory().Reset();
    EXPECT_EQ(Memory().Peak(), 0u);
    EXPECT_EQ(Memory().BusyCount(), 0u);
    char* first = static_cast<char*>(Memory().Alloc(2));
    EXPECT_EQ(first, blocks[0]);
    std::strcpy(first, "f");
    from = LogLines().size();
    Memory().Dump(0, nullptr);
    EXPECT_EQ(DumpedTexts(LogLines(), from), (std::vector<std::string>{"f"}));
    Memory().Free(first);
}
