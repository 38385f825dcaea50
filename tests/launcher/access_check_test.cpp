/*
 * Checks how a game definition is read and judged, from raw bytes to the answer whether it has a
 * primary play task. Helpers wrap XML fragments into a full definition, load it and pass its root
 * to FindPrimaryPlayTask. Further tests use the definition carried by the launcher, a module
 * lookup that finds nothing, and null arguments.
 */
#include "launcher/GfW/GDFParse.h"
#include "launcher/GfW/SetupGfW.h"
#include "launcher/GfW/launcher_resources.h"

#include <gtest/gtest.h>

#include <string>

using namespace Setup;

namespace
{

// The task counts only along this path: ExtendedProperties, GameTasks, Play, Primary, starting
// below GameDefinition.
const std::string kPlayTasks =
    "<ExtendedProperties><GameTasks><Play><Primary><FileTask path=\"Fennrow.exe\"/>"
    "</Primary></Play></GameTasks></ExtendedProperties>";

std::string Definition(const std::string& inside)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameDefinitionFile "
           "xmlns=\"urn:schemas-microsoft-com:GameDescription.v1\"><GameDefinition "
           "gameID=\"{1}\"><Name>Demo</Name>" +
           inside + "</GameDefinition></GameDefinitionFile>";
}

// The definition's version as the check sees it: S_OK for version 2, S_FALSE otherwise, negative when
// unreadable.
HResult Version(const std::string& bytes)
{
    GameDefinitionDocument document;
    const HResult loaded =
        document.LoadGameDefinitionBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Only negative results are failures; kResultFalse is not one, so it could not stand for an
    // unreadable file.
    if (loaded < 0)
    {
        return loaded;
    }
    XmlNode root;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(document.GetGameDefinitionRoot(&root), kResultOk);
    return FindPrimaryPlayTask(root);
}

std::string Utf16LittleEndian(const std::string& ascii)
{
    // The byte-order mark comes first, then two bytes for one character, low byte first: "<"
    // becomes 3C 00. This holds for ASCII input only.
    std::string out = "\xFF\xFE";
    for (char c : ascii)
    {
        out += c;
        out += '\0';
    }
    return out;
}

} // namespace

TEST(GameDefinition, PrimaryPlayTaskMakesAVersion2Definition)
{
    const struct
    {
        const char* name;
        // A std::string keeps its length, which the UTF-16 case needs because its text is full of
        // zero bytes.
        std::string bytes;
        HResult result;
    } cases[] = {
        {"primary play task", Definition(kPlayTasks), kResultOk},
        {"with a byte-order mark", "\xEF\xBB\xBF" + Definition(kPlayTasks), kResultOk},
        {"UTF-16 as shipped", Utf16LittleEndian(Definition(kPlayTasks)), kResultOk},
        {"namespace prefixes",
         "<g:GameDefinitionFile "
         "xmlns:g=\"urn:x\"><g:GameDefinition><g:ExtendedProperties><g:GameTasks><g:Play>"
         "<g:Primary/></g:Play></g:GameTasks></g:ExtendedProperties></g:GameDefinition></"
         "g:GameDefinitionFile>",
         kResultOk},
        {"second Play holds the task",
         Definition("<ExtendedProperties><GameTasks><Play/><Play><Primary/></Play></GameTasks></"
                    "ExtendedProperties>"),
         kResultOk},
        {"only other tasks",
         Definition("<ExtendedProperties><GameTasks><Play><Task index=\"1\"/></Play></GameTasks>"
                    "</ExtendedProperties>"),
         kResultFalse},
        {"no extended properties", Definition(""), kResultFalse},
        {"names are case-sensitive",
         Definition(
             "<ExtendedProperties><GameTasks><Play><primary/></Play></GameTasks></ExtendedProperties>"),
         kResultFalse},
        {"primary task in the wrong place", Definition("<GameTasks><Play><Primary/></Play></GameTasks>"),
         kResultFalse},
        {"empty", "", kResultFail},
        {"not XML", "just some text", kResultFail},
        {"unmatched end tag", Definition(kPlayTasks) + "</Extra>", kResultFail},
        {"element left open", "<GameDefinitionFile><GameDefinition>", kResultFail},
    };
    for (const auto& c : cases)
    {
        // The case name is printed on failure, as the bytes themselves would be hard to read.
        EXPECT_EQ(Version(c.bytes), c.result) << c.name;
    }
}

TEST(GameDefinition, LauncherCarriesAVersion2Definition)
{
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(FindLauncherResource("DATA", "__GDF_XML", &bytes, &size));
    // The resource comes as a pointer and a size, so the string is built from both and needs no
    // closing zero.
    EXPECT_EQ(Version(std::string(reinterpret_cast<const char*>(bytes), size)), kResultOk);
    EXPECT_FALSE(FindLauncherResource("DATA", "__OTHER", &bytes, &size));
}

// The definition is looked up in the module of the launcher's fixed file name; this test program has another.
TEST(GameDefinition, ModuleOfAnotherNameHasNoDefinition)
{
    GameDefinitionDocument document;
    EXPECT_EQ(document.LoadGameDefinition(kLauncherFileName), kResultFail);
    // A root with content goes in, to show that a document without a definition replaces it with
    // an empty node instead of leaving it alone.
    XmlNode root = XmlNode::CreateTopNode("stale");
    document.GetGameDefinitionRoot(&root);
    EXPECT_TRUE(root.IsEmpty());

    // The 7 is neither answer, so the 0 below shows that the output is written even when the
    // lookup fails.
    int32_t version2 = 7;
    EXPECT_EQ(IsV2GDF(kLauncherFileName, &version2), kResultFail);
    EXPECT_EQ(version2, 0);
    EXPECT_FALSE(CheckParentalAccess());
}

TEST(GameDefinition, NullArgumentsAreRejected)
{
    int32_t version2 = 0;
    EXPECT_EQ(IsV2GDF(nullptr, &version2), kResultInvalidArgument);
    EXPECT_EQ(IsV2GDF(kLauncherFileName, nullptr), kResultInvalidArgument);
    // Nothing has been loaded here, yet the null argument is what gets reported.
    GameDefinitionDocument document;
    EXPECT_EQ(document.GetGameDefinitionRoot(nullptr), kResultInvalidArgument);
}
