/*
 * Checks that names written with backslashes and in any letter case reach the real files. The
 * fixture builds a small tree and makes it the current folder for each test. ResolvePath is
 * checked on its own first, then PathExists and OpenFile are given names that match the tree only
 * after such a resolution.
 */
#include "platform/path.h"

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

// A tree whose names use other letter case than the game's names, entered as the working directory so that
// relative names resolve inside it.
class PathTree : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        tree_.Write("Data/Packs/Core.ERP", "pack");
        tree_.Write("Data/readme.txt", "text");
        // These two names can only exist side by side on a case-sensitive file system. "S" is the
        // smaller byte, so "SAME", which matches neither exactly, resolves to "Same".
        tree_.Write("Twins/Same", "upper");
        tree_.Write("Twins/same", "lower");
        tree_.MakeFolder("Empty Dir");
        // The old folder is saved before the tree is entered. TearDown returns to it before the
        // member tree_ is destroyed, so the process is not left standing in the tree.
        ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
        ASSERT_EQ(chdir(tree_.Path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

    TempFolder tree_;
    char previous_[4096] = {};
};

TEST_F(PathTree, ResolvesRelativeNamesPerComponent)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Data\\Packs\\Core.ERP", "Data/Packs/Core.ERP"},
        {"data\\packs\\core.erp", "Data/Packs/Core.ERP"},
        {"DATA/PACKS/core.Erp", "Data/Packs/Core.ERP"},
        {"empty dir", "Empty Dir"},
        // "." and ".." stay where they are; the components after them are still matched.
        {".\\data\\README.TXT", "./Data/readme.txt"},
        {"data\\.\\packs\\..\\README.txt", "Data/./Packs/../readme.txt"},
        // A trailing separator is kept.
        {"data\\packs\\", "Data/Packs/"},
        // From the first missing component on, the rest stays as given, so the file can be created.
        {"data\\packs\\New.erp", "Data/Packs/New.erp"},
        {"data\\NewFolder\\Sub\\File.txt", "Data/NewFolder/Sub/File.txt"},
        {"data\\readme.txt\\inside", "Data/readme.txt/inside"},
        // The exact name wins; otherwise the byte-wise smallest of the case-insensitive matches.
        {"Twins\\same", "Twins/same"},
        {"twins\\SAME", "Twins/Same"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ResolvePath(c.name), c.expected) << c.name;
    // A null name is accepted and gives the same result as an empty one.
    EXPECT_EQ(platform::ResolvePath(nullptr), "");
}

TEST_F(PathTree, ResolvesAbsoluteNames)
{
    const std::string root = tree_.Path();
    std::string game_name = root + "\\DATA\\packs\\CORE.erp";
    EXPECT_EQ(platform::ResolvePath(game_name.c_str()), root + "/Data/Packs/Core.ERP");
    // "data" is still matched and becomes "Data"; from "missing" on the name is kept as given.
    game_name = root + "/data/missing/x";
    EXPECT_EQ(platform::ResolvePath(game_name.c_str()), root + "/Data/missing/x");
}

TEST_F(PathTree, PathExistsFollowsResolution)
{
    EXPECT_TRUE(platform::PathExists("data\\PACKS\\core.erp"));
    // Folders count as existing too, not just files.
    EXPECT_TRUE(platform::PathExists("DATA\\Packs"));
    EXPECT_FALSE(platform::PathExists("data\\packs\\other.erp"));
    EXPECT_FALSE(platform::PathExists("data\\readme.txt\\inside"));
    EXPECT_FALSE(platform::PathExists(""));
    EXPECT_FALSE(platform::PathExists(nullptr));
}

TEST_F(PathTree, OpenFileReadsThroughOtherCase)
{
    FILE* file = platform::OpenFile("DATA\\PACKS\\core.erp", "rb");
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    // Asks for 8 bytes and gets 4, so the file ends there; the zeros left in the buffer end the
    // string.
    EXPECT_EQ(fread(bytes, 1, sizeof(bytes), file), 4u);
    fclose(file);
    EXPECT_STREQ(bytes, "pack");
}

TEST_F(PathTree, OpenFileCreatesInResolvedFolderWithoutLineEndTranslation)
{
    // The file does not exist yet: its folders are matched to "Data/Packs", while its own name
    // keeps the letter case given here.
    FILE* file = platform::OpenFile("data\\packs\\Created.txt", "wt");
    ASSERT_NE(file, nullptr);
    fputs("one\ntwo\n", file);
    fclose(file);
    EXPECT_EQ(TempFolder::Read(tree_ / "Data/Packs/Created.txt"), "one\ntwo\n");

    tree_.Write("crlf.txt", "a\r\nb");
    file = platform::OpenFile("CRLF.TXT", "rt");
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    // Four bytes are "a", "\r", "\n" and "b"; folding the line end would leave three.
    EXPECT_EQ(fread(bytes, 1, sizeof(bytes), file), 4u);
    fclose(file);
    EXPECT_STREQ(bytes, "a\r\nb");
}

TEST_F(PathTree, OpenFileRefusesFoldersAndMissingFiles)
{
    // On Linux a plain fopen can open a folder for reading, so refusing it takes a check of its
    // own.
    EXPECT_EQ(platform::OpenFile("data\\packs", "rb"), nullptr);
    EXPECT_EQ(platform::OpenFile("data\\packs\\none.erp", "rb"), nullptr);
    // Writing creates a file but not the folder it should stand in.
    EXPECT_EQ(platform::OpenFile("data\\nofolder\\new.txt", "wb"), nullptr);
    EXPECT_EQ(platform::OpenFile(nullptr, "rb"), nullptr);
    EXPECT_EQ(platform::OpenFile("", "rb"), nullptr);
}

} // namespace
