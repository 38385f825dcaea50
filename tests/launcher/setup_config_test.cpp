/*
 * Checks how the launcher's texts are filled: the defaults first, then whatever a config file's
 * XML lays over them. Some tests hand XML text straight to the parser through TextsFrom; others
 * enter a folder and let LoadSetupConfig find the file there. Both ways call AssignDefaultTexts
 * beforehand, so a text the file does not supply shows up as its default. The table
 * kSetupTextSources ties each text to its element, attribute and fallback, and the loops over all
 * texts rely on its order matching the text indices. The file reader and the child search are also
 * tested on their own.
 */
#include "launcher/read_file_buffer.h"
#include "launcher/setup_config.h"
#include "launcher/xml_lookup.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace Setup;

namespace
{

// The UTF-8 byte order mark. The files in these tests that are meant to be understood begin with
// it or with an XML declaration, because a bare document leaves the defaults in place.
const char kBom[] = "\xEF\xBB\xBF";

// The returned table is static and shared: the next call overwrites what an earlier reference
// shows, so check one result before asking for another. Assigning the defaults on every call keeps
// values of one file from leaking into the next.
SetupTextTable& TextsFrom(const std::string& file)
{
    static SetupTextTable texts;
    AssignDefaultTexts(texts);
    ApplySetupConfig(XmlNode::ParseString(file.c_str()), texts);
    return texts;
}

// Gives the text as UTF-8 bytes, so it can be compared with plain literals, including those with
// escaped bytes such as "Aufl\xC3\xB6sung:".
std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

void ExpectAllDefaults(const SetupTextTable& texts)
{
    for (int i = 0; i < TEXT_COUNT; ++i)
    {
        // Failures count the texts from 1, so index 11 is reported as text 12.
        EXPECT_EQ(Utf8(texts[i]), kSetupTextSources[i].fallback) << "text " << i + 1;
    }
}

} // namespace

TEST(SetupTexts, DefaultsAreTheShippedTexts)
{
    // These literals are written out here instead of being taken from kSetupTextSources, so an
    // accidental change in that table is noticed. They are compared byte for byte, line breaks and
    // the blank before them included; a deliberate change of a default has to be made here too.
    SetupTextTable texts;
    AssignDefaultTexts(texts);
    EXPECT_EQ(Utf8(texts[TEXT_STARTUP_MAIN]), "Setup/English/StartupMain.png");
    EXPECT_EQ(Utf8(texts[TEXT_STARTUP_CLOSE_OFF]), "Setup/English/StartupCloseOff.png");
    EXPECT_EQ(Utf8(texts[TEXT_SETUP_TITLE]), "Setup");
    EXPECT_EQ(Utf8(texts[TEXT_FULLSCREEN_TIP]),
              "Enable/Disable Fullscreen mode. \nFullscreen mode is recomended.");
    EXPECT_EQ(Utf8(texts[TEXT_SHADER_TIP]),
              "Sets shader level.\nHigher level means better quality.\nIf you are "
              "experiencing compatibility\nor perfonance issues, try to lower\nshader "
              "level.");
    EXPECT_EQ(Utf8(texts[TEXT_PLAY_COMMAND]), "Run.exe");
}

// Every text's element and attribute, given a value of its own, reaches exactly that text. Elements that
// carry two texts (a label and its tip) are written once with both attributes.
TEST(SetupConfig, EveryTextComesFromItsElementAndAttribute)
{
    std::vector<std::pair<std::string, std::string>> elements; // name, attributes
    for (int i = 0; i < TEXT_COUNT; ++i)
    {
        // The index makes each value unique, for example "value 3" for index 3, so two texts that
        // were swapped would both fail.
        const std::string attribute =
            std::string(" ") + kSetupTextSources[i].attribute + "=\"value " + std::to_string(i) + "\"";
        // Only the element added last is looked at, so texts of one element have to stand next to
        // each other in kSetupTextSources to be merged. Written as two elements of the same name,
        // the second would not be read, as the case FirstOfTwoElementsCounts shows.
        if (!elements.empty() && elements.back().first == kSetupTextSources[i].element)
        {
            elements.back().second += attribute;
        }
        else
        {
            elements.emplace_back(kSetupTextSources[i].element, attribute);
        }
    }
    std::string file = std::string(kBom) + "<Setup><Language name=\"English\"/><LanguageVersions><Version "
                                           "name=\"English\">";
    for (const auto& element : elements)
    {
        file += "<" + element.first + element.second + "/>";
    }
    file += "</Version></LanguageVersions></Setup>";

    const SetupTextTable& texts = TextsFrom(file);
    for (int i = 0; i < TEXT_COUNT; ++i)
    {
        EXPECT_EQ(Utf8(texts[i]), "value " + std::to_string(i))
            << kSetupTextSources[i].element << " " << kSetupTextSources[i].attribute;
    }
}

// One config file and four texts expected from it. The title and the play command come from
// different elements, while the resolution label and tip are two attributes of one element, so a
// file that fills only part of an element can be told apart from one that fills it whole.
struct ConfigCase
{
    const char* name;
    std::string file;
    std::string setupTitle; // text 12
    std::string playCommand;
    std::string resolutionLabel;
    std::string resolutionTip;
};

const std::string kDefaultTip =
    "Sets game resolution.\nAutodetection is recomended.\nNative resolution of the game\nis 1680x1050.";
// The versions differ in what they supply, so the pair of title and command tells which one was
// used: "English setup" with the default "Run.exe" for the first, "Einrichtung" with its own
// command for the second.
const std::string kTwoVersions = "<LanguageVersions>"
                                 "<Version name=\"English\"><Setup name=\"English setup\"/></Version>"
                                 "<Version name=\"Deutsch\"><Setup name=\"Einrichtung\"/>"
                                 "<PlayCommand name=\"bin\\velmoth game.eb5\"/></Version>"
                                 "</LanguageVersions>";

TEST(SetupConfig, ChoosesTheVersionAndKeepsWhatItLacks)
{
    // The Language element's name picks the Version: "dEUTSCH" finds "Deutsch", while "Klingon" or
    // no name at all falls back to the first version. When Language, the LanguageVersions wrapper
    // or every Version is absent, or when the end tag does not match, nothing is applied. An
    // attribute without a value leaves the default, but name="" is a value, which is why that case
    // keeps "Setup" yet expects an empty play command.
    const ConfigCase cases[] = {
        ConfigCase{"LanguageNamesTheVersion",
                   std::string(kBom) + "<S><Language name=\"Deutsch\"/>" + kTwoVersions + "</S>",
                   "Einrichtung", "bin\\velmoth game.eb5", "Resolution:", kDefaultTip},
        ConfigCase{"VersionNameMatchesWithoutLetterCase",
                   std::string(kBom) + "<S><Language name=\"dEUTSCH\"/>" + kTwoVersions + "</S>",
                   "Einrichtung", "bin\\velmoth game.eb5", "Resolution:", kDefaultTip},
        ConfigCase{"UnknownLanguageTakesTheFirstVersion",
                   std::string(kBom) + "<S><Language name=\"Klingon\"/>" + kTwoVersions + "</S>",
                   "English setup", "Run.exe", "Resolution:", kDefaultTip},
        ConfigCase{"EmptyLanguageTakesTheFirstVersion",
                   std::string(kBom) + "<S><Language/>" + kTwoVersions + "</S>", "English setup", "Run.exe",
                   "Resolution:", kDefaultTip},
        ConfigCase{"DeclarationBeforeTheDocument",
                   "<?xml version=\"1.0\"?><S><Language name=\"Deutsch\"/>" + kTwoVersions + "</S>",
                   "Einrichtung", "bin\\velmoth game.eb5", "Resolution:", kDefaultTip},
        ConfigCase{"MarkAndDeclaration",
                   std::string(kBom) +
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<S>\r\n<Language "
                       "name=\"Deutsch\"/>" +
                       kTwoVersions + "</S>\r\n",
                   "Einrichtung", "bin\\velmoth game.eb5", "Resolution:", kDefaultTip},
        // Without a mark or a declaration the document element's first child is taken for the document
        // element.
        ConfigCase{"BareDocumentKeepsTheDefaults", "<S><Language name=\"Deutsch\"/>" + kTwoVersions + "</S>",
                   "Setup", "Run.exe", "Resolution:", kDefaultTip},
        ConfigCase{"NoLanguageKeepsTheDefaults", std::string(kBom) + "<S>" + kTwoVersions + "</S>", "Setup",
                   "Run.exe", "Resolution:", kDefaultTip},
        ConfigCase{"NoLanguageVersionsKeepsTheDefaults",
                   std::string(kBom) + "<S><Language name=\"English\"/><Version name=\"English\"><Setup "
                                       "name=\"x\"/></Version></S>",
                   "Setup", "Run.exe", "Resolution:", kDefaultTip},
        ConfigCase{"NoVersionKeepsTheDefaults",
                   std::string(kBom) + "<S><Language name=\"English\"/><LanguageVersions/></S>", "Setup",
                   "Run.exe", "Resolution:", kDefaultTip},
        ConfigCase{"OnlyTheTipOfAnElement",
                   std::string(kBom) +
                       "<S><Language name=\"E\"/><LanguageVersions><Version name=\"E\"><Resolution "
                       "tip=\"Pick one.&#10;Any.\"/></Version></LanguageVersions></S>",
                   "Setup", "Run.exe", "Resolution:", "Pick one.\nAny."},
        ConfigCase{"ValuelessAttributeKeepsTheDefault",
                   std::string(kBom) +
                       "<S><Language name=\"E\"/><LanguageVersions><Version name=\"E\"><Setup "
                       "name/><PlayCommand name=\"\"/></Version></LanguageVersions></S>",
                   "Setup", "", "Resolution:", kDefaultTip},
        ConfigCase{"FirstOfTwoElementsCounts",
                   std::string(kBom) +
                       "<S><Language name=\"E\"/><LanguageVersions><Version name=\"E\"><Setup "
                       "name=\"first\"/><Setup name=\"second\"/></Version></LanguageVersions></S>",
                   "first", "Run.exe", "Resolution:", kDefaultTip},
        ConfigCase{"ValuesAreUtf8",
                   std::string(kBom) +
                       "<S><Language name=\"E\"/><LanguageVersions><Version name=\"E\"><Resolution "
                       "name=\"Aufl\xC3\xB6sung:\"/></Version></LanguageVersions></S>",
                   "Setup", "Run.exe", "Aufl\xC3\xB6sung:", kDefaultTip},
        ConfigCase{"BrokenFileKeepsTheDefaults",
                   std::string(kBom) + "<S><Language name=\"Deutsch\"/>" + kTwoVersions + "</Q>", "Setup",
                   "Run.exe", "Resolution:", kDefaultTip},
    };
    for (const ConfigCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Refers to the shared table, refilled from the defaults on each pass, so the order of the
        // cases does not matter.
        const SetupTextTable& texts = TextsFrom(c.file);
        EXPECT_EQ(Utf8(texts[TEXT_SETUP_TITLE]), c.setupTitle);
        EXPECT_EQ(Utf8(texts[TEXT_PLAY_COMMAND]), c.playCommand);
        EXPECT_EQ(Utf8(texts[TEXT_RESOLUTION_LABEL]), c.resolutionLabel);
        EXPECT_EQ(Utf8(texts[TEXT_RESOLUTION_TIP]), c.resolutionTip);
    }
}

TEST(SetupConfig, MissingEmptyOrUnreadableFileKeepsEveryDefault)
{
    // Enters a fresh folder, so the first load finds no config file at all.
    WorkingFolder folder;
    // One table goes through all three loads without being reset, so a text changed by any of them
    // would fail the check that follows it.
    SetupTextTable texts;
    AssignDefaultTexts(texts);
    LoadSetupConfig(texts);
    ExpectAllDefaults(texts);

    folder.Write("Setup/Setup.config", "");
    LoadSetupConfig(texts);
    ExpectAllDefaults(texts);

    folder.Write("Setup/Setup.config", "\x01\x02 not xml at all <<<");
    LoadSetupConfig(texts);
    ExpectAllDefaults(texts);
}

TEST(SetupConfig, FileIsFoundWhateverTheLetterCaseOfItsFolder)
{
    WorkingFolder folder;
    // Folder and file name both differ in letter case from the "Setup/Setup.config" written in the
    // test above. On a case-sensitive file system only a lookup that ignores case can reach this
    // file.
    folder.Write("setup/SETUP.CONFIG", std::string(kBom) +
                                           "<S><Language name=\"E\"/><LanguageVersions><Version "
                                           "name=\"E\"><Setup name=\"found\"/></Version>"
                                           "</LanguageVersions></S>");
    SetupTextTable texts;
    AssignDefaultTexts(texts);
    LoadSetupConfig(texts);
    EXPECT_EQ(Utf8(texts[TEXT_SETUP_TITLE]), "found");
}

TEST(ReadFileToBuffer, ReadsTextWithWindowsLineEndsFolded)
{
    WorkingFolder folder;
    folder.Write("a.txt", "one\r\ntwo\rthree\n");
    folder.Write("empty.txt", "");
    folder.MakeFolder("folder.txt");

    const std::unique_ptr<char[]> text = ReadFileToBuffer("a.txt");
    ASSERT_NE(text, nullptr);
    // Only the pair "\r\n" is folded to "\n"; the lone "\r" between "two" and "three" stays.
    // Comparing as a C string also requires the buffer to end with a zero.
    EXPECT_STREQ(text.get(), "one\ntwo\rthree\n");
    // A missing file, an empty one and a folder all give null, so a caller cannot tell them apart
    // but needs only one check.
    EXPECT_EQ(ReadFileToBuffer("missing.txt"), nullptr);
    EXPECT_EQ(ReadFileToBuffer("empty.txt"), nullptr);
    EXPECT_EQ(ReadFileToBuffer("folder.txt"), nullptr);
}

TEST(GetChildNodeWithAttribute, FindsByValueWithoutLetterCaseAndWalksOn)
{
    // The children count from 0: v "a", w "B", v with the names "c" and "B", v "b", and v with
    // only the attribute other. The positions expected below follow from this order.
    const XmlNode root =
        XmlNode::ParseString("<r><v name=\"a\"/><w name=\"B\"/><v x=\"1\" name=\"c\" name=\"B\"/>"
                             "<v name=\"b\"/><v other=\"b\"/></r>");
    ASSERT_FALSE(root.IsEmpty());

    // The second attribute of one name counts too.
    int index = 0;
    // Child 0 has another value and child 1 has the value but the wrong element name, so child 2
    // is the hit. The index is left one past it, at 3, which is where the next call goes on.
    XmlNode hit = GetChildNodeWithAttribute(root, "V", "NAME", "b", &index);
    EXPECT_STREQ(hit.GetAttributeOr("x", ""), "1");
    EXPECT_EQ(index, 3);
    hit = GetChildNodeWithAttribute(root, "v", "name", "b", &index);
    EXPECT_STREQ(hit.GetAttributeOr("name", ""), "b");
    EXPECT_EQ(index, 4);
    // Starting at 4, only the child without a name attribute is left. A search that finds nothing
    // leaves the index as it was.
    EXPECT_TRUE(GetChildNodeWithAttribute(root, "v", "name", "b", &index).IsEmpty());
    EXPECT_EQ(index, 4);

    // Without a value any attribute of that name matches; without an index the search starts at the first
    // child.
    EXPECT_STREQ(GetChildNodeWithAttribute(root, "v", "other", nullptr).GetAttributeOr("other", ""), "b");
    EXPECT_STREQ(GetChildNodeWithAttribute(root, "v", "name", nullptr).GetAttributeOr("name", ""), "a");
    EXPECT_TRUE(GetChildNodeWithAttribute(root, "v", "name", "z").IsEmpty());
    // An empty node is allowed as the parent and simply has no match.
    EXPECT_TRUE(GetChildNodeWithAttribute(XmlNode(), "v", "name", "a").IsEmpty());
}

// The demo's own Setup folder: its file reads, and every picture it names is there.
TEST(SetupConfig, DemoFolderNamesItsOwnArtwork)
{
    // The current folder belongs to the whole process, so it has to be put back for the tests that
    // follow. The checks here are EXPECT, not ASSERT, so that a failed one does not return before
    // the last line.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(VELMOTH_SOURCE_DIR "/demo");
    SetupTextTable texts;
    AssignDefaultTexts(texts);
    LoadSetupConfig(texts);
    EXPECT_EQ(Utf8(texts[TEXT_SETUP_TITLE]), "Fennrow Setup");
    EXPECT_EQ(Utf8(texts[TEXT_PLAY_COMMAND]), "Setup/play.sh Demo.eb5");
    // Relies on the picture texts being numbered without a gap from the main picture to the last
    // button picture. Their paths are relative and resolve because the demo folder is the current
    // one.
    for (int i = TEXT_STARTUP_MAIN; i <= TEXT_STARTUP_CLOSE_OFF; ++i)
    {
        EXPECT_TRUE(std::filesystem::is_regular_file(Utf8(texts[i]))) << Utf8(texts[i]);
    }
    // The play command also carries an argument, "Demo.eb5", so the script is looked up by its
    // name alone.
    EXPECT_TRUE(std::filesystem::is_regular_file("Setup/play.sh"));
    std::filesystem::current_path(previous);
}
