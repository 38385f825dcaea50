/*
 * Writes files byte for byte into a TempFolder and checks what platform::ReadTextModeFile gives
 * back for line ends, length, size limit and unreadable names.
 */
#include "platform/text_file.h"

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(ReadTextModeFile, FoldsCrLfAndGivesTheFoldedLength)
{
    TempFolder folder;
    folder.Write("Settings/Engine.config", "a\r\nb\rc\r\n");
    size_t length = 99;
    // The name differs from the written one in case and separator, and the read must still find
    // the file.
    const std::unique_ptr<char[]> text =
        platform::ReadTextModeFile((folder / "settings\\ENGINE.CONFIG").c_str(), 100, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get()), "a\nb\rc\n");
    // Eight bytes on disk: two CR LF pairs lose one each, the lone CR stays.
    EXPECT_EQ(length, 6u);
}

TEST(ReadTextModeFile, TheLimitCountsTheBytesOnDisk)
{
    TempFolder folder;
    // Ten bytes on disk but nine once folded, so a limit of 9 shows which count applies.
    folder.Write("ten.txt", "0123\r\n6789");
    const std::string name = folder / "ten.txt";
    EXPECT_EQ(platform::ReadTextModeFile(name.c_str(), 9), nullptr);
    const std::unique_ptr<char[]> text = platform::ReadTextModeFile(name.c_str(), 10);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "0123\n6789");
}

TEST(ReadTextModeFile, NullForMissingEmptyAndFolders)
{
    TempFolder folder;
    folder.Write("empty.txt", "");
    folder.MakeFolder("folder.txt");
    for (const char* name : {"empty.txt", "missing.txt", "folder.txt"})
        EXPECT_EQ(platform::ReadTextModeFile((folder / name).c_str(), 100), nullptr) << name;
    EXPECT_EQ(platform::ReadTextModeFile(nullptr, 100), nullptr);
}

} // namespace
