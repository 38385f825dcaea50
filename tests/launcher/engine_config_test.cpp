/*
 * Checks the launcher's Engine.config from both sides: which text a graphics choice becomes, and
 * which choice a text gives back. A choice holds list positions and two check boxes, while the
 * file holds the values behind them. Reading changes only what it recognizes and keeps the rest of
 * the starting choice. The writer tests cover how the file reaches the disk: replaced as a whole
 * where the folder allows it, written in place where it does not, and left untouched when neither
 * can be done.
 */
#include "launcher/engine_config.h"
#include "launcher/xml_file_writer.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Setup;

namespace
{

// What OK writes after Reset: the byte-order mark, no declaration, TAB indent, LF line ends; 165 bytes.
const std::string kResetFile = "\xEF\xBB\xBF<EngineConfig version=\"1.0\">\n"
                               "\t<Graphics ResolutionX=\"-1\" ResolutionY=\"-1\" ShaderLevel=\"2\" "
                               "AntialiasingLevel=\"4\" Fullscreen=\"true\" VSync=\"false\"/>\n"
                               "</EngineConfig>\n";

// The starting choice is taken by value, so the caller's stays as it was and the returned copy
// shows what the file changed.
GraphicsChoice Read(const std::string& file, GraphicsChoice start = kInitialGraphics)
{
    ApplyEngineConfig(XmlNode::ParseString(file.c_str()), start);
    return start;
}

// The byte-order mark is needed: without it or a declaration the reader does not find Graphics,
// and the cases below would test nothing.
std::string Graphics(const std::string& attributes)
{
    return "\xEF\xBB\xBF<EngineConfig version=\"1.0\"><Graphics " + attributes + "/></EngineConfig>";
}

} // namespace

namespace Setup
{
// GoogleTest finds this function through the namespace of its argument, so it has to stand in
// Setup. Failed comparisons then show the fields instead of raw bytes.
void PrintTo(const GraphicsChoice& c, std::ostream* os)
{
    *os << "{" << c.resolution << ", " << c.shader << ", " << c.antialiasing << ", " << c.fullscreen << ", "
        << c.vsync << "}";
}
} // namespace Setup

TEST(EngineConfig, ResetValuesWriteTheKnownFile)
{
    WorkingFolder folder;
    ASSERT_EQ(SaveEngineConfig(kResetGraphics), XML_NO_ERROR);
    const std::string written = TempFolder::Read("Engine.config");
    EXPECT_EQ(written.size(), 165u);
    EXPECT_EQ(written, kResetFile);
}

TEST(EngineConfig, ChoiceWithoutSelectionLeavesItsAttributesOut)
{
    WorkingFolder folder;
    // A position of -1 means no selection. Resolution and antialiasing are therefore missing from
    // the text, both resolution attributes together, while shader position 0 is a real entry and
    // is written.
    ASSERT_EQ(SaveEngineConfig({-1, 0, -1, false, true}), XML_NO_ERROR);
    EXPECT_EQ(TempFolder::Read("Engine.config"), "\xEF\xBB\xBF<EngineConfig version=\"1.0\">\n"
                                                 "\t<Graphics ShaderLevel=\"0\" Fullscreen=\"false\" "
                                                 "VSync=\"true\"/>\n"
                                                 "</EngineConfig>\n");
}

// Every entry of every choice and every check-box pair survives a write and the next opening's read.
TEST(EngineConfig, WrittenFileReadsBackToTheSameChoice)
{
    WorkingFolder folder;
    std::vector<GraphicsChoice> choices;
    for (int r = 0; r < kResolutionCount; ++r)
    {
        // The remainders run through the shorter lists while r covers every resolution. The check
        // boxes go through their four pairs every four steps: r = 0 gives both on, 1 only VSync, 2
        // only Fullscreen, 3 neither.
        choices.push_back({r, r % kShaderLevelCount, r % kAntialiasingCount, r % 2 == 0, r % 4 < 2});
    }
    // The resolution stays at position 5 here, and the other choices are tried in every
    // combination.
    for (int s = 0; s < kShaderLevelCount; ++s)
    {
        for (int a = 0; a < kAntialiasingCount; ++a)
        {
            // Bit 0 is Fullscreen and bit 1 is VSync, so checks = 2 means a window with VSync.
            for (int checks = 0; checks < 4; ++checks)
            {
                choices.push_back({5, s, a, (checks & 1) != 0, (checks & 2) != 0});
            }
        }
    }
    for (const GraphicsChoice& choice : choices)
    {
        ASSERT_EQ(SaveEngineConfig(choice), XML_NO_ERROR);
        // Start from values unlike the initial ones, so that a value the reader skips shows.
        GraphicsChoice read = {19, 0, 4, !choice.fullscreen, !choice.vsync};
        LoadEngineConfig(read);
        EXPECT_EQ(read, choice);
    }
}

struct ReadCase
{
    const char* name;
    std::string file;
    GraphicsChoice expected;
};

TEST(EngineConfig, ReadingAppliesOnlyKnownValues)
{
    // The choice {0, 1, 2, true, true} is what remains when nothing is applied. 1920 x 1200 is in
    // the table and gives position 14; 1920 x 1050 is not, so the position stays 0. The two
    // resolution attributes count only as a pair. Levels are values and not positions:
    // antialiasing "8" gives position 4. In BrokenFile the shader level stands before the wrong
    // end tag and is still not applied, as a file that fails to parse gives nothing.
    const ReadCase cases[] = {
        ReadCase{
            "PairInTheTable", Graphics("ResolutionX=\"1920\" ResolutionY=\"1200\""), {14, 1, 2, true, true}},
        ReadCase{"PairNotInTheTable",
                 Graphics("ResolutionX=\"1920\" ResolutionY=\"1050\""),
                 {0, 1, 2, true, true}},
        ReadCase{"OnlyOneOfThePair", Graphics("ResolutionX=\"800\""), {0, 1, 2, true, true}},
        ReadCase{"OnlyShaderLevel", Graphics("ShaderLevel=\"0\""), {0, 0, 2, true, true}},
        ReadCase{
            "UnknownLevels", Graphics("ShaderLevel=\"1\" AntialiasingLevel=\"16\""), {0, 1, 2, true, true}},
        ReadCase{"KnownLevels", Graphics("ShaderLevel=\"2\" AntialiasingLevel=\"8\""), {0, 1, 4, true, true}},
        ReadCase{"ChecksAreExactWords", Graphics("Fullscreen=\"False\" VSync=\"0\""), {0, 1, 2, true, true}},
        ReadCase{"ChecksOff", Graphics("Fullscreen=\"false\" VSync=\"false\""), {0, 1, 2, false, false}},
        ReadCase{"AttributeNamesWithoutLetterCase",
                 Graphics("resolutionx=\"800\" RESOLUTIONY=\"600\" vsync=\"false\""),
                 {1, 1, 2, true, false}},
        ReadCase{"ValuesWithLetterCaseAndWhole",
                 Graphics("Fullscreen=\"false \" ShaderLevel=\"02\""),
                 {0, 1, 2, true, true}},
        ReadCase{"DeclarationInFront",
                 "<?xml version=\"1.0\"?><EngineConfig><Graphics ShaderLevel=\"0\"/></EngineConfig>",
                 {0, 0, 2, true, true}},
        // Without the mark or a declaration the document's first child is Graphics itself, with no Graphics
        // below.
        ReadCase{"BareDocumentIsNotRead",
                 "<EngineConfig><Graphics ShaderLevel=\"0\"/></EngineConfig>",
                 {0, 1, 2, true, true}},
        ReadCase{"NoGraphics", "\xEF\xBB\xBF<EngineConfig><Sound/></EngineConfig>", {0, 1, 2, true, true}},
        ReadCase{"BrokenFile",
                 "\xEF\xBB\xBF<EngineConfig><Graphics ShaderLevel=\"0\"/></Other>",
                 {0, 1, 2, true, true}},
        ReadCase{"NotXml", "garbage", {0, 1, 2, true, true}},
    };
    for (const ReadCase& c : cases)
    {
        EXPECT_EQ(Read(c.file), c.expected) << c.name;
    }
}

TEST(EngineConfig, MissingFileLeavesTheChoice)
{
    WorkingFolder folder;
    // These values stand apart from {0, 1, 2, true, true}, so a reader that fell back to those
    // when the file is missing would be noticed.
    GraphicsChoice choice = {7, 0, 3, false, true};
    LoadEngineConfig(choice);
    EXPECT_EQ(choice, (GraphicsChoice{7, 0, 3, false, true}));
}

TEST(XmlFileWriter, EmptyNodeMakesNoFile)
{
    WorkingFolder folder;
    // An empty tree is not an error, so the result alone does not tell the caller that a file was
    // written.
    EXPECT_EQ(WriteXmlFile(XmlNode(), "out.xml", 1), XML_NO_ERROR);
    EXPECT_FALSE(std::filesystem::exists("out.xml"));
}

TEST(XmlFileWriter, UnformattedTextHasNoBreaks)
{
    WorkingFolder folder;
    XmlNode top = XmlNode::CreateTopNode("a");
    top.AddChild("b").AddAttribute("k", "v&w");
    ASSERT_EQ(WriteXmlFile(top, "out.xml", 0), XML_NO_ERROR);
    // The byte-order mark is written without formatting too, and the "&" in the value is escaped.
    EXPECT_EQ(TempFolder::Read("out.xml"), "\xEF\xBB\xBF<a><b k=\"v&amp;w\"/></a>");
}

// A write that cannot happen leaves the old file whole, and no temporary file behind.
TEST(XmlFileWriter, FailedWriteLeavesTheOldFile)
{
    WorkingFolder folder;
    const XmlNode tree = XmlNode::CreateTopNode("EngineConfig");
    // Missing folders are not created; the write fails instead.
    EXPECT_EQ(WriteXmlFile(tree, "no/such/folder/Engine.config", 1), XML_ERROR_CANNOT_OPEN_FOR_WRITE);
    // Here a folder has the name of the target. It must neither be replaced nor lose the file
    // inside.
    folder.Write("taken/Engine.config/inside", "kept");
    EXPECT_EQ(WriteXmlFile(tree, "taken/Engine.config", 1), XML_ERROR_CANNOT_OPEN_FOR_WRITE);
    EXPECT_EQ(TempFolder::Read("taken/Engine.config/inside"), "kept");

    folder.Write("Engine.config", "old");
    folder.Write("locked/Engine.config", "old");
    // Replacing a file by renaming needs rights on its folder only, so this read-only file could
    // be replaced. The test demands that it is refused all the same.
    ASSERT_EQ(chmod("Engine.config", 0444), 0);
    ASSERT_EQ(chmod("locked/Engine.config", 0444), 0);
    ASSERT_EQ(chmod("locked", 0555), 0);
    // A process such as root's may write despite the mode bits, and then the refusals below cannot
    // happen. The folder gets its rights back first so that it can be cleaned up.
    if (access("Engine.config", W_OK) == 0)
    {
        chmod("locked", 0755);
        GTEST_SKIP() << "running with rights that ignore file permissions";
    }
    // EXPECT lets the test run on after a failure, so that the chmod that unlocks the folder is
    // still reached.
    EXPECT_EQ(WriteXmlFile(tree, "Engine.config", 1), XML_ERROR_CANNOT_OPEN_FOR_WRITE);
    EXPECT_EQ(TempFolder::Read("Engine.config"), "old");
    EXPECT_EQ(WriteXmlFile(tree, "locked/Engine.config", 1), XML_ERROR_CANNOT_OPEN_FOR_WRITE);
    EXPECT_EQ(TempFolder::Read("locked/Engine.config"), "old");
    // Neither way is open here: the folder takes no new entry, and there is no old file to write
    // in place.
    EXPECT_EQ(WriteXmlFile(tree, "locked/New.config", 1), XML_ERROR_CANNOT_OPEN_FOR_WRITE);
    chmod("locked", 0755);

    // The three files are taken/Engine.config/inside, Engine.config and locked/Engine.config. A
    // fourth would be a leftover temporary file or the New.config that was refused.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
    {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 3);
}

TEST(XmlFileWriter, ReplacingKeepsThePermissionsAndFindsTheFileWhateverItsCase)
{
    WorkingFolder folder;
    folder.Write("ENGINE.CONFIG", "old");
    // 0640 is unlike the 0644 that new files commonly get, so permissions not carried over to the
    // replacement would show.
    ASSERT_EQ(chmod("ENGINE.CONFIG", 0640), 0);
    ASSERT_EQ(SaveEngineConfig(kResetGraphics), XML_NO_ERROR);
    EXPECT_EQ(TempFolder::Read("ENGINE.CONFIG"), kResetFile);
    // The old file was replaced: no second file beside it, no temporary file left.
    const auto entries =
        std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1);
    struct stat info;
    ASSERT_EQ(stat("ENGINE.CONFIG", &info), 0);
    // st_mode also holds the file type, which the mask takes off.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A folder that takes no temporary file beside the file (here because the temporary name would be longer than
// a file name may be) still has its writable file written, in place: a longer text and then a shorter one
// each leave exactly the new bytes, with the file's permissions.
TEST(XmlFileWriter, FileWithoutRoomForATemporaryOneBesideItIsWrittenInPlace)
{
    WorkingFolder folder;
    // Linux file systems commonly allow names of 255 bytes. 250 fits, but leaves only 5 for
    // whatever a temporary name adds.
    const std::string name(250, 'e');
    folder.Write(name, "old");
    ASSERT_EQ(chmod(name.c_str(), 0640), 0);
    EXPECT_EQ(WriteXmlFile(BuildEngineConfig(kResetGraphics), name.c_str(), 1), XML_NO_ERROR);
    EXPECT_EQ(TempFolder::Read(name), kResetFile);
    // The new text has 7 bytes, 3 for the mark and 4 for the element, and the old one had 165.
    // Without cutting the file to the new length, 158 old bytes would stay behind it.
    EXPECT_EQ(WriteXmlFile(XmlNode::CreateTopNode("a"), name.c_str(), 0), XML_NO_ERROR);
    EXPECT_EQ(TempFolder::Read(name), "\xEF\xBB\xBF<a/>");
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    const auto entries =
        std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1);
    // No file of that name: nothing to write in place.
    EXPECT_EQ(WriteXmlFile(BuildEngineConfig(kResetGraphics), std::string(251, 'n').c_str(), 1),
              XML_ERROR_CANNOT_OPEN_FOR_WRITE);
}

// The same in a folder that the user made read-only.
TEST(XmlFileWriter, ReadOnlyFolderHasItsWritableFileWrittenInPlace)
{
    WorkingFolder folder;
    folder.Write("locked/Engine.config", "old");
    ASSERT_EQ(chmod("locked", 0555), 0);
    // With rights that ignore the mode bits the folder would take a temporary file, and writing in
    // place would not be tested.
    if (access("locked", W_OK) == 0)
    {
        chmod("locked", 0755);
        GTEST_SKIP() << "running with rights that ignore file permissions";
    }
    EXPECT_EQ(WriteXmlFile(BuildEngineConfig(kResetGraphics), "locked/Engine.config", 1), XML_NO_ERROR);
    EXPECT_EQ(TempFolder::Read("locked/Engine.config"), kResetFile);
    // The rights come back so that the working folder can be removed; the checks above use EXPECT
    // and cannot leave before this.
    chmod("locked", 0755);
}
