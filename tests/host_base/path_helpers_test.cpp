/*
 * Checks the name-splitting helpers on plain strings and the file helpers on real files in a
 * temporary folder. The splitters work on the text alone, so a dot in a folder name or a mixed
 * separator decides the result. The file helpers find a file despite wrong case and backslashes,
 * and ReadTextFile answers null when there is no text to give.
 */
#include "engine/host/base/path_helpers.h"

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

TEST(PathHelpers, SplitNames)
{
    struct Case
    {
        const char* path;
        const char* file_name;
        const char* stripped;
        const char* folder; // CutAtLast with '\'
    };
    // GetFileName cuts after the last '\' or '/', StripExtension at the last dot wherever it
    // stands: "dir.old\file" loses everything from the folder's dot on and becomes "dir".
    // CutAtLast gives the whole text back when the character is absent.
    const Case cases[] = {
        {"a\\b/c.txt", "c.txt", "a\\b/c", "a"},
        {"abc", "abc", "abc", "abc"},
        {"dir\\", "", "dir\\", "dir"},
        {"dir.old\\file", "file", "dir", "dir.old"},
        {"C:\\Play\\x.eb5", "x.eb5", "C:\\Play\\x", "C:\\Play"},
        {"packs/core.erp", "core.erp", "packs/core", "packs/core.erp"},
        {"a.b.c", "a.b.c", "a.b", "a.b.c"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetFileName(c.path).CStr(), c.file_name) << c.path;
        EXPECT_STREQ(StripExtension(c.path).CStr(), c.stripped) << c.path;
        EXPECT_STREQ(CutAtLast(c.path, '\\').CStr(), c.folder) << c.path;
    }
    EXPECT_STREQ(CutAtLast("a.b.c", '.').CStr(), "a.b");
}

class FileHelpers : public ::testing::Test
{
  protected:
    std::string Name(const char* relative) const { return folder_ / relative; }

    TempFolder folder_;
};

TEST_F(FileHelpers, FileExistsGoesThroughThePathLayer)
{
    folder_.Write("Data/Engine.config", "<EngineConfig/>");
    EXPECT_TRUE(FileExists(Name("Data/Engine.config").c_str()));
    EXPECT_TRUE(FileExists((folder_.Path() + "\\data\\ENGINE.CONFIG").c_str()));
    EXPECT_FALSE(FileExists(Name("Data/Missing.config").c_str()));
    EXPECT_FALSE(FileExists(Name("Data").c_str())); // a folder is not a file
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FileHelpers, ReadTextFileTurnsCrLfIntoLf)
{
    struct Case
    {
        const char* bytes;
        const char* text;
    };
    // Only a CR directly before an LF goes: in "\r\r\n" the first CR stays and the second is
    // dropped, giving "\r\n".
    const Case cases[] = {
        {"one\r\ntwo\r\n", "one\ntwo\n"}, {"one\r\ntwo", "one\ntwo"},
        {"lone\rcr\n", "lone\rcr\n"},     {"\r\r\n", "\r\n"},
        {"ends in cr\r", "ends in cr\r"}, {"x", "x"},
    };
    for (const Case& c : cases)
    {
        folder_.Write("Text.txt", c.bytes);
        char* text = ReadTextFile(Name("text.TXT").c_str());
        ASSERT_NE(text, nullptr) << c.bytes;
        // Compared with its length: no stray bytes may sit before the terminator.
        EXPECT_EQ(std::string(text, std::strlen(text)), c.text);
        // The caller owns the buffer and releases it with free, not delete[].
        std::free(text);
    }
}

TEST_F(FileHelpers, ReadTextFileGivesNullForMissingEmptyAndFolders)
{
    folder_.Write("empty.txt", "");
    EXPECT_EQ(ReadTextFile(Name("empty.txt").c_str()), nullptr);
    EXPECT_EQ(ReadTextFile(Name("missing.txt").c_str()), nullptr);
    EXPECT_EQ(ReadTextFile(folder_.Path().c_str()), nullptr);
    EXPECT_EQ(ReadTextFile(EngineString()), nullptr);
}

} // namespace
