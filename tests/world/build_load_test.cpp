#include "common/xml/xml_pull_reader.h"
#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/world/build_reader.h"
#include "engine/world/build_writer.h"
#include "engine/world/dropped_components.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/xml_build_reader.h"
#include "tools/build_writer/xml_build_converter.h"
#include "world/build_test_text.h"
#include "world/world_dump.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Every element of the XML build: nested entities with flags and packs, components with numbers, words,
// enumeration names in any case and wrong syntax, attribute names in any case, component and attribute
// arrays, structs, script code, packs configured twice, resources with pack lists, a script-defined kind with
// variables and code, entity_id paths that name entities read later, EntityPacks, EntityComponents, a texts
// table, and elements the reader passes over.
const char* const MIXED_BUILD = R"(<?xml version="1.0"?>
<Root>
  <IgnorePackFiles value="true"/>
  <TextsFile filename="Texts.csv"/>
  <Pack name="Scene" use_pack="true"/>
  <Pack name="Scene" use_pack="false"/>
  <Pack name="Hud" use_pack="true"/>
  <Resource name="door.eim" type="eim" packs="Scene;;Extra"/>
  <Resource name="walk.ean" type="ean" packs="Hud"/>
  <Resource name="odd.xyz" type="xyz" packs="Never"/>
  <System name="Door" event_update="true" event_key="true" system_priority="12">
    <Variable name="open" type="boolean" value="true"/>
    <Variable name="speed" type="float" value="2.5"/>
    <Variable name="target" type="entity_id" value="Scene.Hero"/>
    <Variable name="steps" type="array_integer"/>
    <Variable name="lost" type="struct"/>
    <Script name="use" bytecode="AQIDBAU="/>
  </System>
  <Entity name="Scene" packs="Scene">
    <Component name="Node3D" position="1 2 3" scale="2 2"/>
    <Component name="Light" type="light_omni" color="0.5 0.25 1" cast_shadows="true" radius="abc"/>
    <Component name="Sound" group="SOUND_GROUP_BETA" type="213" sample="door.esa"/>
    <Entity Name="Hero" PRESENT="false" show="true" active="TRUE" packs="Hud;Scene">
      <Component name="Region2D" positive="false"/>
      <Array name="points" size="3" m0="1 2" m1="3 4"/>
      <Component name="Viewport" camera="Scene.Camera" viewport="VIEWPORT_SECONDARY"/>
      <Component name="Door" speed="7"/>
      <Variable name="hp" type="integer" value="42"/>
      <Variable name="title" type="string"/>
      <Variable name="bag" type="struct">
        <Variable name="coins" type="integer" value="3"/>
        <Variable name="key" type="resource_id" value="key.eim"/>
      </Variable>
      <Variable name="path" type="array_vector2">
        <Variable name="a" type="vector2" value="1 1"/>
        <Variable name="b" type="vector2" value="2 2"/>
      </Variable>
      <Array name="path" size="2" m1="9 8"/>
      <Script name="talk" bytecode="BQQD"/>
      <Variable name="friend" type="entity_id" value="Scene.Camera"/>
    </Entity>
    <Entity name="Camera">
      <Component name="Node3D" rotation="0 90 0"/>
      <Component name="Camera" angle="60"/>
      <Array name="rotation" size="2" m1="45"/>
      <Component name="Nothing" angle="1"><Entity name="Lost"/></Component>
    </Entity>
    <Component name="Label2D" caption="Hello" align="ALIGN_CENTER"/>
  </Entity>
  <EntityPacks path="Scene.Camera" packs="Hud;Nope"/>
  <EntityComponents path="Scene.Camera">
    <Variable NAME="zoom" Type="float" vALUE="1.5"/>
  </EntityComponents>
  <EntityComponents path="No.Such"><Variable name="x" type="integer" value="1"/></EntityComponents>
  <Entity name="Menu" present="false" show="false"/>
  <Unknown><Entity name="Ghost"/></Unknown>
  <Component name="Environment" fog_type="FOG_LINEAR"/>
</Root>
)";

const char* const TEXTS_TABLE = "\"Greeting\",\"Hello\",\"there\"\n,\"more\"\n";

const std::vector<std::string> TEXT_KEYS = {"Greeting", "Greeting.[0]", "Missing"};

class BuildLoadTest : public WorldFixture
{
  protected:
    // The file's own path on this system, as messages show it.
    std::string SystemPath(const std::string& name) const { return folder_ / name; }
    // The folder's path as the engine writes paths ("\" separators), with name below it.
    std::string EnginePath(const std::string& name) const
    {
        std::string path = folder_ / name;
        for (char& c : path)
        {
            c = c == '/' ? '\\' : c;
        }
        return path;
    }

    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        folder_.Write(name, std::string(bytes.begin(), bytes.end()));
    }

    // Writes the XML build and its binary twins; the conversion's warnings are returned. The converter
    // leaves out the components of kinds it does not know, with a warning each; with a twin_edit the records
    // are changed before they are written, to put back what the XML holds.
    std::vector<std::string> WriteTwins(const char* xml,
                                        const std::function<void(std::vector<BuildRecord>&)>& twin_edit = {})
    {
        Write("Game.eb5", xml);
        Write("DataPC/Texts.csv", TEXTS_TABLE);
        XmlBuildConversion conversion;
        EXPECT_TRUE(ConvertXmlBuild(xml, conversion));
        if (twin_edit)
        {
            twin_edit(conversion.records);
        }
        WriteBytes("Game.ebr", EncodeBuild(conversion.records, 0));
        WriteBytes("Game.ebb", EncodeBuild(conversion.records, 1));
        return conversion.warnings;
    }

    std::string LoadAndDump(const std::string& name)
    {
        EXPECT_TRUE(world_->LoadBuild(EnginePath(name).c_str())) << name;
        return DumpWorld(*world_, TEXT_KEYS);
    }

    // The engine log lines that loading the build writes, with its path written "<build>"; the binary
    // reader's "Process end" is left out, and so are the pack manager's lines on what the build's packs lack
    // (the test's builds name resources without their files, and the XML form loads some packs while it is
    // still being read).
    std::string LoadLog(const std::string& name)
    {
        const size_t before = Read("Engine.log").size();
        EXPECT_TRUE(world_->LoadBuild(EnginePath(name).c_str())) << name;
        std::string written = Read("Engine.log").substr(before);
        const std::string path = SystemPath(name);
        for (size_t at = written.find(path); at != std::string::npos; at = written.find(path, at))
        {
            written.replace(at, path.size(), "<build>");
        }
        std::string kept;
        for (size_t start = 0; start < written.size();)
        {
            const size_t end = std::min(written.find('\n', start), written.size() - 1) + 1;
            const std::string line = written.substr(start, end - start);
            if (line != "Process end\n" && line.rfind("PackResources: ", 0) != 0)
            {
                kept += line;
            }
            start = end;
        }
        return kept;
    }
};

BuildRecord Record(uint8_t tag, const char* name = "", uint8_t type = 0)
{
    BuildRecord record;
    record.tag = tag;
    record.name = name;
    record.type = type;
    return record;
}

// The mixed build's component of the unknown kind "Nothing", with its value, as the last component of
// "Scene.Camera": where the XML holds it.
void AddUnknownComponent(std::vector<BuildRecord>& records)
{
    auto camera = std::find_if(records.begin(), records.end(),
                               [](const BuildRecord& record)
                               { return record.tag == TAG_ENTITY_BEGIN && record.name == "Camera"; });
    ASSERT_NE(camera, records.end());
    auto end = std::find_if(camera, records.end(),
                            [](const BuildRecord& record) { return record.tag == TAG_END_CHILDREN; });
    BuildRecord angle = Record(TAG_COMPONENT_VALUE, "angle", VARIABLE_FLOAT);
    angle.value.floats[0] = 1;
    records.insert(records.insert(end, Record(TAG_ADD_COMPONENT, "Nothing")) + 1, angle);
}

TEST_F(BuildLoadTest, XmlBuildAndItsBinaryTwinsLoadToTheSameWorld)
{
    // The converter says what it leaves out; the edit puts it back where the XML holds it.
    EXPECT_EQ(
        WriteTwins(MIXED_BUILD, AddUnknownComponent),
        (std::vector<std::string>{
            "component of the unknown kind 'Nothing' in entity 'Scene.Camera' is left out with its values"}));
    const std::string xml = LoadAndDump("Game.eb5");
    EXPECT_EQ(LoadAndDump("Game.ebr"), xml);
    EXPECT_EQ(LoadAndDump("Game.ebb"), xml);
    // The XML again after the binary: a second load leaves nothing of the first behind.
    EXPECT_EQ(LoadAndDump("Game.eb5"), xml);
    // Both forms say the same, and the component of the unknown kind is named, once, with its file.
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    const std::string log = LoadLog("Game.eb5");
    EXPECT_EQ(LoadLog("Game.ebr"), log);
    EXPECT_EQ(LoadLog("Game.ebb"), log);
    EXPECT_EQ(log, "Load Build: <build>\n"
                   "Load Build: <build>: unknown component kind Nothing (1 dropped with their values)\n"
                   "Load Build: Finished\n");

    // What the dump must show, so that equality means something.
    const char* const expected[] = {
        "entity 'Scene.Hero' flags",
        "  points = [(1 2), (3 4), (0 0)]",
        "  type = 202",
        "  group = 261",
        "  type = 213",
        "  radius = (0)",
        "  viewport = 321",
        "  camera = entity 'Scene.Camera' -> 'Scene.Camera'",
        "  target = entity 'Scene.Hero' -> 'Scene.Hero'",
        "  speed = (7)",
        "  rotation = (0 45 0)",
        "attribute 'title' type 8 = \"0\"",
        "attribute 'coins' type 1 = 3",
        "attribute 'b' type 4 = (9 8)",
        "attribute 'talk' type 12 = code[5,4,3]",
        "attribute 'zoom' type 3 = (1.5)",
        // Each present member counts one load of its packs: Scene by its own list, Hud by the camera's
        // EntityPacks (Hero is not present).
        "pack 0 'Scene' from file 0 requests 1 loaded 1",
        "pack 1 'Hud' from file 1 requests 1 loaded 1",
        "pack 2 'Extra' from file 0 requests 0 loaded 0",
        "resource 'door.eim' type 7 pack type 10 packs 0 2",
        "text 'Greeting' value ",
        " [Hello] [there]",
        "text 'Greeting.[0]' value 0 packs 0 [more]",
        "kind 35 'Door' code 49187 order 12 flags 15 instances 1",
        "  use type 12 default code[1,2,3,4,5]",
        "  steps type 17 default []",
        "texts file 'Texts.csv'",
    };
    for (const char* line : expected)
    {
        EXPECT_NE(xml.find(line), std::string::npos) << line << "\n" << xml;
    }
    const char* const absent[] = {"Ghost", "Lost", "Never", "odd.xyz", "'x'", "lost"};
    for (const char* word : absent)
    {
        EXPECT_EQ(xml.find(word), std::string::npos) << word;
    }

    // When the scene goes, its members give their loads back and both packs unload, in either form.
    for (const char* build : {"Game.eb5", "Game.ebr"})
    {
        SCOPED_TRACE(build);
        LoadAndDump(build);
        world_->FindEntityByPath("Scene")->SetFlag(FLAG_PRESENT, false);
        const std::string gone = DumpWorld(*world_, TEXT_KEYS);
        EXPECT_NE(gone.find("pack 0 'Scene' from file 0 requests 0 loaded 0"), std::string::npos) << gone;
        EXPECT_NE(gone.find("pack 1 'Hud' from file 1 requests 0 loaded 0"), std::string::npos) << gone;
    }
}

// Components of unknown kinds are named once per kind with their count; a build that names a new kind for
// every component writes no more than a bounded number of lines. What follows them still loads.
TEST_F(BuildLoadTest, ComponentsOfUnknownKindsAreNamedOncePerKind)
{
    std::string xml = "<Root><Entity name=\"Door\"><Component name=\"Ghost\" a=\"1\"/>"
                      "<Component name=\"Ghost\"><Entity name=\"Lost\"/></Component>";
    const int distinct = static_cast<int>(DroppedComponents::MAX_KINDS) + 2;
    for (int i = 1; i < distinct; ++i)
    {
        xml += "<Component name=\"Kind" + std::to_string(i) + "\"/>";
    }
    xml += "<Component name=\"Node3D\" position=\"1 2 3\"/></Entity></Root>";
    Write("Ghosts.eb5", xml);
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    const size_t before = LogLines("Engine.log").size();
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Ghosts.eb5").c_str()));
    std::vector<std::string> lines = LogLines("Engine.log");
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    const std::string prefix = "Load Build: " + SystemPath("Ghosts.eb5") + ": ";
    std::vector<std::string> expected = {prefix +
                                         "unknown component kind Ghost (2 dropped with their values)"};
    for (int i = 1; i < static_cast<int>(DroppedComponents::MAX_KINDS); ++i)
    {
        expected.push_back(prefix + "unknown component kind Kind" + std::to_string(i) +
                           " (1 dropped with their values)");
    }
    expected.push_back(prefix + "2 more components of other unknown kinds dropped");
    EXPECT_EQ(lines, expected);
    Entity* door = world_->GetRoot()->FindChild("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->FindChild("Lost"), nullptr);
    ASSERT_EQ(door->GetComponentCount(), 1u);
    float position[3] = {};
    door->GetValue(door->FindVariableCode("position", 0), position);
    EXPECT_EQ(position[2], 3.0f);
}

// Names are matched whole: a name of an element, attribute, kind or variable that is one byte shorter or
// longer than a known one, or differs in its last byte, is no name the reader knows, wherever the name
// stands in the text (the last names of a text have hardly a byte after them).
TEST_F(BuildLoadTest, NamesThatDifferOnlyAtTheirEndsAreNotTheKnownOnes)
{
    const std::string build =
        "<Root><Entity name=\"Kept\" namex=\"Wrong\" nam=\"Wrong\" presenx=\"false\">"
        "<Entit name=\"Lost1\"/><EntityX name=\"Lost2\"/><EntityComponentz path=\"Kept\"/>"
        "<Component name=\"Node3\"/><Component name=\"Node3DD\"/><Component name=\"Node3D\" positio=\"1 1 "
        "1\" "
        "positionn=\"2 2 2\" rotatiom=\"3 3 3\" scale=\"4 4 4\"/>"
        "<Variable name=\"a\" typ=\"integer\" value=\"1\"/><Variable name=\"b\" type=\"integer\" "
        "valuex=\"2\"/>"
        "</Entity><Entity name=\"Last\"/></Root>";
    for (const std::string& text : {build, build + "\n<!-- after -->\n"})
    {
        Write("Names.eb5", text);
        ASSERT_TRUE(world_->LoadBuild(EnginePath("Names.eb5").c_str())) << text;
        Entity* root = world_->GetRoot();
        ASSERT_EQ(root->GetChildCount(), 2u);
        Entity* kept = root->FindChild("Kept");
        ASSERT_NE(kept, nullptr);
        EXPECT_NE(root->FindChild("Last"), nullptr);
        EXPECT_EQ(kept->GetChildCount(), 0u);
        EXPECT_TRUE(kept->GetFlag(FLAG_PRESENT));
        ASSERT_EQ(kept->GetComponentCount(), 1u);
        float position[3] = {-1, -1, -1};
        float rotation[3] = {-1, -1, -1};
        float scale[3] = {-1, -1, -1};
        kept->GetValue(kept->FindVariableCode("position", 0), position);
        kept->GetValue(kept->FindVariableCode("rotation", 0), rotation);
        kept->GetValue(kept->FindVariableCode("scale", 0), scale);
        EXPECT_EQ(position[0], 0.0f);
        EXPECT_EQ(rotation[0], 0.0f);
        EXPECT_EQ(scale[0], 4.0f);
        EXPECT_EQ(kept->FindVariableCode("a", 0), 0u) << "a variable without its type is none";
        int32_t b = -1;
        kept->GetValue(kept->FindVariableCode("b", 0), &b);
        EXPECT_EQ(b, 0) << "a variable without its value holds 0";
    }
}

// How far the pull reader reads a text: to its end, or up to a shape it leaves to the tree parser.
XmlPullEvent PullToEnd(const std::string& text)
{
    XmlPullReader reader(text.c_str());
    XmlPullEvent event;
    while ((event = reader.Next()) == XML_PULL_ELEMENT || event == XML_PULL_END)
    {
    }
    return event;
}

// Builds that the pull reader reads whole load as their tree does: an "&" in a text at the end leaves the
// same build to the tree parser, and changes nothing that is read.
TEST_F(BuildLoadTest, StreamedXmlBuildsLoadAsTheirTreeDoes)
{
    const std::string mixed = MIXED_BUILD;
    const std::string without_declaration = mixed.substr(mixed.find("<Root>"));
    struct Build
    {
        std::string text;
        const char* shown; // in the dump, so that equality means something
    };
    const Build builds[] = {
        {mixed, "entity 'Scene.Hero'"},
        {without_declaration, "entity 'Menu'"},
        // Whole up to its last end tag, with no line end after it.
        {mixed.substr(0, mixed.rfind('>') + 1), "entity 'Scene.Camera'"},
        {"<!-- one entity --><Entity name=\"Lone\" packs=\"Scene\"><Variable name=\"n\" type=\"integer\" "
         "value=\"3\"/><![CDATA[x]]></Entity>",
         "entity 'Lone'"},
        {"<Entity name=\"First\"/><Entity name=\"Second\" show=\"false\"/>", "entity 'Second'"},
        // Attributes in the order of their names, then the same names again in other cases (the first of
        // each name counts); packs named in turn, each found again after another.
        {"<Entity name=\"Pair\" present=\"false\" NAME=\"Other\" PRESENT=\"true\" packs=\"Hud\">"
         "<Variable name=\"a\" type=\"integer\" value=\"7\" NAME=\"b\" TYPE=\"string\"/></Entity>"
         "<Entity name=\"Next\" packs=\"Scene\"/><Entity name=\"Last\" packs=\"Hud;Scene\"/>",
         "entity 'Pair'"},
        // A name left out, then one out of order and in another case before its twin.
        {"<Entity name=\"Skip\" show=\"false\" ACTIVE=\"false\" packs=\"Hud\" active=\"true\" "
         "present=\"false\"/>",
         "entity 'Skip'"},
    };
    Write("DataPC/Texts.csv", TEXTS_TABLE);
    for (const Build& build : builds)
    {
        ASSERT_EQ(PullToEnd(build.text), XML_PULL_DONE) << build.text;
        ASSERT_EQ(PullToEnd(build.text + "&amp;"), XML_PULL_STOPPED) << build.text;
        Write("Streamed.eb5", build.text);
        Write("Tree.eb5", build.text + "&amp;");
        const std::string streamed = LoadAndDump("Streamed.eb5");
        EXPECT_EQ(streamed, LoadAndDump("Tree.eb5")) << build.text;
        EXPECT_NE(streamed.find(build.shown), std::string::npos) << streamed;
        SetLogLevel(LOG_CHANNEL_ENGINE, 0);
        EXPECT_EQ(LoadLog("Streamed.eb5"), LoadLog("Tree.eb5")) << build.text;
        SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    }
}

// A binary build cut inside a record is read up to the records before it (the cut record is not applied, one
// that ends exactly at the end of the data is), and then refused: it is not the whole build.
TEST_F(BuildLoadTest, CutBinaryBuildStopsAfterTheLastWholeRecordAndIsRefused)
{
    XmlBuildConversion conversion;
    ASSERT_TRUE(ConvertXmlBuild(MIXED_BUILD, conversion));
    Write("DataPC/Texts.csv", TEXTS_TABLE);
    const std::vector<uint8_t> whole = EncodeBuild(conversion.records, 0);
    const std::vector<size_t> ends = RecordEnds(conversion.records);
    auto load_cut = [&](size_t size)
    {
        WriteBytes("Cut.ebr",
                   std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_FALSE(world_->LoadBuild(EnginePath("Cut.ebr").c_str())) << size << " of " << whole.size();
        return DumpWorld(*world_, TEXT_KEYS);
    };
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    for (size_t k = 0; k + 1 < ends.size(); ++k)
    {
        const size_t next_size = ends[k + 1] - ends[k];
        if (next_size < 2)
        {
            continue; // a record of its tag alone cannot be cut
        }
        SCOPED_TRACE("record " + std::to_string(k + 1) + " tag " +
                     std::to_string(conversion.records[k + 1].tag));
        const std::string whole_records = load_cut(ends[k]);
        EXPECT_EQ(load_cut(ends[k] + 1), whole_records) << "cut after the tag";
        EXPECT_EQ(load_cut(ends[k + 1] - 1), whole_records) << "cut before the last byte";
    }
    const std::string log = Read("Engine.log");
    EXPECT_NE(log.find("Load Build: no build in " + SystemPath("Cut.ebr") +
                       ": its records stop before the end record ("),
              std::string::npos)
        << log;
    // The end tag makes it whole, and bytes after it are not looked at.
    std::vector<uint8_t> padded = whole;
    padded.insert(padded.end(), 7, 0xEE);
    WriteBytes("Whole.ebr", padded);
    EXPECT_TRUE(world_->LoadBuild(EnginePath("Whole.ebr").c_str()));
}

// An XML build that is no whole document is refused before anything of it is read, on either way through
// the XML reader (an "&" in a text at the end leaves the text to the tree parser): cut short between tags,
// inside a tag, inside a value or a comment, or with an end tag that closes what it did not open. The log
// line names the file, the fault and its place.
TEST_F(BuildLoadTest, XmlBuildsThatAreNoWholeDocumentAreRefused)
{
    const std::string mixed = MIXED_BUILD;
    const std::string cut_between = mixed.substr(0, mixed.find("<Component name=\"Camera\""));
    const std::string cut_tag = mixed.substr(0, mixed.find("ponent name=\"Camera\""));
    const std::string cut_value = mixed.substr(0, mixed.find("mni\" color"));
    const std::string cut_comment = "<Root><Entity name=\"Scene\"/><!-- the rest";
    const std::string mismatched = "<Root><Entity name=\"Scene\"><Entity name=\"Hero\"></Entity></Root>";
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    for (const std::string& text : {cut_between, cut_tag, cut_value, cut_comment, mismatched})
    {
        for (const std::string& form : {text, text + "&amp;"})
        {
            Write("Cut.eb5", form);
            EXPECT_FALSE(world_->LoadBuild(EnginePath("Cut.eb5").c_str())) << form;
            ASSERT_NE(world_->GetRoot(), nullptr);
            EXPECT_EQ(world_->GetRoot()->FindChild("Scene"), nullptr) << "nothing is read: " << form;
        }
    }
    const std::string log = Read("Engine.log");
    EXPECT_NE(log.find("Load Build: no build in " + SystemPath("Cut.eb5") +
                       ": the document is cut short or an end tag does not match at line "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(": Error: Unmatched clear tag end"), std::string::npos) << log;

    // The place is where the text stops.
    XmlResults fault = {};
    EXPECT_FALSE(ReadXmlBuild("<Root>\n  <Entity name=\"A\">", world_->GetRoot(), &fault));
    EXPECT_EQ(fault.error, XML_WARNING_UNMATCHED_END_TAG);
    EXPECT_EQ(fault.line, 2);
    EXPECT_EQ(fault.column, 20);
    EXPECT_TRUE(ReadXmlBuild("<?xml version=\"1.0\"?>\n<Root/>\n", world_->GetRoot(), &fault));
    EXPECT_EQ(fault.error, XML_NO_ERROR);
}

// A file's buffer read in place, as the loader reads it, gives the result, the fault and its place that the
// same text gives by address, also where the text must be read again as it was (by the tree parser, or to
// count lines up to a cut) after the pull reader ended its names and values there.
TEST_F(BuildLoadTest, XmlBuildReadInPlaceAsByAddress)
{
    const std::string texts[] = {
        "<Root\n  a=\"1\">\n<Entity\nname=\"A\"\tshow='false'>",    // cut short: lines after NULs count
        "<Root\n  a=\"1\">\n<Entity\nname=\"A\"/>\n</Root>\n&amp;", // read by the tree
        "<Root\r\n><Entity name=\"A\" x=\"&lt;\"/><Entity name=\"B\" y=1/></Root>",
        "<Root><Entity name=\"A\"/></Root\n>",
        "<Root><Entity name=\"A\" x=\"&nope;\"/></Root>",
        "<Root><Entity name=\"A\"/><Entity name=\"B\"></Root>",
        "no tag at all",
    };
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    Write("Empty.eb5", "<Root/>");
    for (const std::string& text : texts)
    {
        XmlResults by_address = {};
        world_->LoadBuild(EnginePath("Empty.eb5").c_str());
        const bool read = ReadXmlBuild(text.c_str(), world_->GetRoot(), &by_address);
        const std::string built = DumpWorld(*world_, TEXT_KEYS);
        std::unique_ptr<char[]> buffer(new char[text.size() + 1 + kXmlBuildTail]());
        std::memcpy(buffer.get(), text.data(), text.size());
        XmlResults in_place = {};
        world_->LoadBuild(EnginePath("Empty.eb5").c_str());
        EXPECT_EQ(ReadXmlBuildInPlace(std::move(buffer), text.size(), world_->GetRoot(), &in_place), read)
            << text;
        EXPECT_EQ(DumpWorld(*world_, TEXT_KEYS), built) << text;
        EXPECT_EQ(in_place.error, by_address.error) << text;
        EXPECT_EQ(in_place.line, by_address.line) << text;
        EXPECT_EQ(in_place.column, by_address.column) << text;
    }
}

// Streams no tool writes: values of the wrong size for their target, arrays of the wrong element type, more
// ends than begins, targets that do not exist, huge names. Each is dropped or applied as far as it makes
// sense; the build after them still loads.
TEST_F(BuildLoadTest, HostileRecordsAreDroppedWithoutHarm)
{
    std::vector<BuildRecord> records;
    records.push_back(Record(TAG_END_CHILDREN));
    records.push_back(Record(TAG_END_NESTED));
    records.push_back(Record(TAG_ENTITY_VALUE, "nowhere", VARIABLE_INTEGER)); // before any entity
    records.push_back(Record(TAG_ENTITY_BEGIN, "Ignored"));                   // the root
    records.push_back(Record(TAG_BEGIN_CHILDREN));
    records.push_back(Record(TAG_ENTITY_BEGIN, "Target"));
    records.back().byte = 7;
    records.push_back(Record(TAG_ADD_COMPONENT, "Node3D"));
    records.push_back(Record(TAG_COMPONENT_VALUE, "scale", VARIABLE_BOOLEAN)); // 1 byte for a vector3
    records.back().value.integer = 1;
    records.push_back(Record(TAG_ENTITY_VALUE, "position", VARIABLE_STRING)); // a string for a vector3
    records.back().value.text = "1 2 3";
    records.push_back(Record(TAG_ENTITY_VALUE, "position[1]", VARIABLE_FLOAT)); // fits: one float
    records.back().value.floats[0] = 5;
    records.push_back(Record(TAG_COMPONENT_ARRAY, "position", VARIABLE_ARRAY_OF_VECTOR3)); // no array
    records.back().elements.resize(2);
    records.back().number = 2;
    records.push_back(Record(TAG_ADD_COMPONENT, "Region3D"));
    records.push_back(Record(TAG_COMPONENT_ARRAY, "points", VARIABLE_ARRAY_OF_INTEGER)); // wrong elements
    records.back().elements.resize(3);
    records.back().number = 3;
    records.push_back(Record(TAG_COMPONENT_ARRAY, "points", VARIABLE_ARRAY_OF_VECTOR3));
    records.back().elements.resize(1);
    records.back().elements[0].floats[2] = 4;
    records.back().number = 1;
    records.push_back(Record(TAG_ADD_COMPONENT, "NoSuchKind"));
    records.push_back(Record(TAG_COMPONENT_VALUE, "points", VARIABLE_FLOAT));
    // The lost component's array, named as Region3D's is: it goes with its component.
    BuildRecord lost_points = Record(TAG_COMPONENT_ARRAY, "points", VARIABLE_ARRAY_OF_VECTOR3);
    lost_points.elements.resize(2);
    lost_points.elements[1].floats[0] = 8;
    lost_points.number = 2;
    records.push_back(lost_points);
    records.push_back(Record(TAG_SCRIPT_KIND_VARIABLE, "orphan", VARIABLE_INTEGER)); // no kind yet
    records.push_back(Record(TAG_END_NESTED));
    records.push_back(Record(TAG_END_NESTED));
    records.push_back(Record(TAG_ENTITY_ATTRIBUTE, "top", VARIABLE_INTEGER));
    records.back().value.integer = 9;
    records.push_back(Record(TAG_ENTITY_ATTRIBUTE, std::string(3000, 'n').c_str(), VARIABLE_INTEGER));
    records.push_back(Record(TAG_SELECT_ENTITY, "No.Such.Entity"));
    records.push_back(Record(TAG_ENTITY_FLAGS));
    records.push_back(Record(TAG_ENTITY_ATTRIBUTE, "lost", VARIABLE_INTEGER));
    records.push_back(Record(TAG_ENTITY_PACKS));
    records.back().ids = {200, 3};
    records.push_back(Record(TAG_RESOURCE, "bad.res"));
    records.back().ids = {250};
    records.push_back(Record(TAG_SAVE_HEADER, "title"));
    records.back().width = 3;
    records.back().height = 2;
    records.push_back(Record(TAG_TEXT, "key"));
    records.push_back(Record(200));
    // The same right after an entity's begin, where its components are read as one run.
    records.push_back(Record(TAG_ENTITY_BEGIN, "Second"));
    records.push_back(Record(TAG_ADD_COMPONENT, "Region3D"));
    records.push_back(Record(TAG_ADD_COMPONENT, "NoSuchKind"));
    records.push_back(lost_points);
    records.push_back(Record(TAG_END_CHILDREN));
    records.push_back(Record(TAG_END_CHILDREN));
    records.push_back(Record(TAG_ENTITY_BEGIN, "Root again")); // empty stack: the root once more
    records.push_back(Record(TAG_ENTITY_ATTRIBUTE, "on_root", VARIABLE_INTEGER));
    records.back().value.integer = 3;
    WriteBytes("Hostile.ebr", EncodeBuild(records, 0));
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Hostile.ebr").c_str()));
    const std::string dump = DumpWorld(*world_, {"key"});
    const char* const expected[] = {
        "entity 'Target' flags111111", "      position = (0 5 0)",       "      scale = (1 1 1)",
        "      points = [(0 0 4)]",    "    attribute 'top' type 1 = 9", "  attribute 'on_root' type 1 = 3",
        "text 'key' value 0 packs 0",
    };
    for (const char* line : expected)
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }
    EXPECT_EQ(dump.find("lost"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("(8 0 0)"), std::string::npos) << "the lost component's array\n" << dump;
    EXPECT_EQ(dump.find("Ignored"), std::string::npos) << "the first entity record never renames the root";
    EXPECT_EQ(world_->GetThumbnailWidth(), 3u);
    EXPECT_EQ(world_->GetThumbnail().size(), 24u);
}

// Component values name their variable per kind: kinds that share names in other orders, a name cut by a NUL,
// a name longer than the reader keeps, more kind and name pairs than it keeps at once, a variable that a
// kind gains during the read. Each value must land in its own kind's variable of that name.
TEST_F(BuildLoadTest, ComponentValuesFindTheirVariablesByKindAndName)
{
    const std::string long_name(50, 'l');
    std::vector<BuildRecord> records;
    auto kind = [&](const char* name, const std::vector<std::string>& variables)
    {
        records.push_back(Record(TAG_SCRIPT_KIND, name));
        records.back().byte = 7;
        for (const std::string& variable : variables)
        {
            records.push_back(Record(TAG_SCRIPT_KIND_VARIABLE, variable.c_str(), VARIABLE_INTEGER));
        }
    };
    std::vector<std::string> b_variables = {"y", "x", long_name};
    std::vector<std::string> c_variables;
    for (int i = 0; i < 32; ++i)
    {
        b_variables.push_back("w" + std::to_string(i));
        c_variables.push_back("w" + std::to_string(i));
    }
    b_variables.resize(32);
    kind("KindB", b_variables);
    kind("KindC", c_variables);
    kind("KindA", {"x", "y"});
    struct Expected
    {
        std::string entity, kind, variable;
        int32_t value;
    };
    std::vector<Expected> expected;
    auto value = [&](const std::string& name, int32_t number)
    {
        records.push_back(Record(TAG_COMPONENT_VALUE, "", VARIABLE_INTEGER));
        records.back().name = name;
        records.back().value.integer = number;
    };
    records.push_back(Record(TAG_ENTITY_BEGIN, "Root"));
    records.push_back(Record(TAG_BEGIN_CHILDREN));
    for (int e = 0; e < 3; ++e)
    {
        const std::string entity = "E" + std::to_string(e);
        records.push_back(Record(TAG_ENTITY_BEGIN, entity.c_str()));
        // Each entity names the variables in another order.
        std::vector<std::string> order = b_variables;
        std::rotate(order.begin(), order.begin() + e * 5, order.end());
        records.push_back(Record(TAG_ADD_COMPONENT, "KindA"));
        value(e == 1 ? std::string("y\0junk", 6) : "y", 10 * e + 1);
        value("x", 10 * e + 2);
        value("z", 10 * e + 3);
        expected.push_back({entity, "KindA", "y", 10 * e + 1});
        expected.push_back({entity, "KindA", "x", 10 * e + 2});
        expected.push_back({entity, "KindA", "z", e == 2 ? 10 * e + 3 : 0});
        records.push_back(Record(TAG_ADD_COMPONENT, "KindB"));
        for (size_t v = 0; v < order.size(); ++v)
        {
            value(order[v], 1000 * e + static_cast<int32_t>(v));
            expected.push_back({entity, "KindB", order[v], 1000 * e + static_cast<int32_t>(v)});
        }
        records.push_back(Record(TAG_ADD_COMPONENT, "KindC"));
        for (size_t v = 0; v < c_variables.size(); ++v)
        {
            value(c_variables[(v + e) % c_variables.size()], -static_cast<int32_t>(v) - 100 * e);
            expected.push_back({entity, "KindC", c_variables[(v + e) % c_variables.size()],
                                -static_cast<int32_t>(v) - 100 * e});
        }
        if (e == 1)
        {
            // KindA, the last kind the stream defined, gains "z" after E0 and E1 asked for it.
            records.push_back(Record(TAG_SCRIPT_KIND_VARIABLE, "z", VARIABLE_INTEGER));
        }
    }
    records.push_back(Record(TAG_END_CHILDREN));
    WriteBytes("Kinds.ebr", EncodeBuild(records, 0));
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Kinds.ebr").c_str()));
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.entity + " " + e.kind + "." + e.variable);
        const Entity* entity = world_->FindEntityByPath(e.entity.c_str());
        ASSERT_NE(entity, nullptr);
        ComponentType* kind_type = world_->FindComponentType(e.kind.c_str());
        ASSERT_NE(kind_type, nullptr);
        const ComponentHandle handle = entity->FindComponentByName(e.kind.c_str());
        ASSERT_NE(handle, COMPONENT_NONE);
        int32_t number = -1;
        kind_type->GetInstanceValue(handle & 0xFFFF, kind_type->FindVariable(e.variable.c_str()), &number, 0);
        EXPECT_EQ(number, e.value);
    }
}

// Components of one kind that give a variable the same text one after another, or texts that differ only
// in their last byte, by a byte more or less, past the first 24 bytes, in case, or that name the same number
// another way: each component holds what its own text says, as in the binary twin, whose converter reads
// every text on its own.
TEST_F(BuildLoadTest, RepeatedComponentTextsEachReadAsTheirOwn)
{
    const char* const positions[] = {
        "1 2 3",
        "1 2 3",
        "1 2 4",
        "1 2",
        "",
        "1 2 3",
        "0.125 0.25 0.375 0.4375",
        "0.125 0.25 0.375 0.43755",
        "0.125 0.25 0.375 0.43755",
        "0.125 0.25 0.375 0.4375",
        "junk",
        "1.0000000000000000000001 2 3",
        "1.0000000000000000000001 2 3",
        "1.0000000000000000000001 2 4",
        "1 2 3 ",
        "1 2 3",
    };
    const char* const types[] = {"LIGHT_OMNI", "LIGHT_OMNI", "light_omni",  "LIGHT_SPOT", "202",
                                 "LIGHT_SPOT", "LIGHT_SPO",  "LIGHT_SPOTS", "LIGHT_SPOT", "",
                                 "7",          "7",          "LIGHT_OMNI"};
    const char* const radii[] = {"4", "4", "4.5", "abc", "4", "-4", "4", "4e1", "4e1", "4"};
    std::string xml = "<Root>";
    for (size_t e = 0; e < std::size(positions); ++e)
    {
        xml += "<Entity name=\"E" + std::to_string(e) + "\"><Component name=\"Node3D\" position=\"" +
               positions[e] + "\" scale=\"2 2 2\"/><Component name=\"Light\" type=\"" +
               types[e % std::size(types)] + "\" radius=\"" + radii[e % std::size(radii)] + "\"/></Entity>";
    }
    xml += "</Root>";
    EXPECT_TRUE(WriteTwins(xml.c_str()).empty());
    const std::string dump = LoadAndDump("Game.eb5");
    EXPECT_EQ(LoadAndDump("Game.ebr"), dump);
    struct Shown
    {
        const char* entity;
        const char* variable;
        std::vector<float> floats;
    };
    const Shown shown[] = {
        {"E1", "position", {1, 2, 3}},
        {"E2", "position", {1, 2, 4}},
        {"E3", "position", {1, 2, 0}},
        {"E4", "position", {0, 0, 0}},
        {"E6", "position", {0.125f, 0.25f, 0.375f}},
        {"E7", "position", {0.125f, 0.25f, 0.375f}},
        {"E13", "position", {1, 2, 4}},
        {"E15", "position", {1, 2, 3}},
        {"E2", "radius", {4.5f}},
        {"E3", "radius", {0}},
        {"E5", "radius", {-4}},
        {"E8", "radius", {40}},
    };
    ComponentType* node3d = world_->FindComponentType("Node3D");
    ComponentType* light = world_->FindComponentType("Light");
    ASSERT_NE(node3d, nullptr);
    ASSERT_NE(light, nullptr);
    for (const Shown& value : shown)
    {
        SCOPED_TRACE(std::string(value.entity) + " " + value.variable);
        const Entity* entity = world_->FindEntityByPath(value.entity);
        ASSERT_NE(entity, nullptr);
        ComponentType* kind = value.floats.size() == 1 ? light : node3d;
        float floats[4] = {-1, -1, -1, -1};
        kind->GetInstanceValue(entity->FindComponentByName(kind->GetName().CStr()) & 0xFFFF,
                               kind->FindVariable(value.variable), floats, 0);
        EXPECT_EQ(std::vector<float>(floats, floats + value.floats.size()), value.floats);
    }
    // The light's type by name in any case, by number, and a name one byte short or long (no name: 0).
    const int32_t light_types[] = {202, 202, 202, 200, 202, 200, 0, 0, 200, 0, 7, 7, 202, 202, 202, 202};
    for (size_t e = 0; e < std::size(positions); ++e)
    {
        const Entity* entity = world_->FindEntityByPath(("E" + std::to_string(e)).c_str());
        ASSERT_NE(entity, nullptr);
        int32_t type = -1;
        light->GetInstanceValue(entity->FindComponentByName("Light") & 0xFFFF, light->FindVariable("type"),
                                &type, 0);
        EXPECT_EQ(type, light_types[e]) << "E" << e << " " << types[e % std::size(types)];
    }
}

// A component whose numbers go into its instance in place (floats, vectors, enumeration names) in turn with
// values that go through the entity (a boolean, a text) holds every one of them, the later in-place ones
// after an instance of its kind was made in between too, with its changed bit as the binary twin leaves it.
TEST_F(BuildLoadTest, NumbersInPlaceAndValuesThroughTheEntityAllLand)
{
    const char* const xml = R"(<Root>
  <Entity name="A">
    <Component name="Light" radius="3" cast_shadows="true" color="0.5 0.25 1" type="LIGHT_SPOT" power="2"/>
    <Component name="Light" cast_shadows="true" radius="7"/>
    <Component name="Label2D" caption="Hi" align="ALIGN_CENTER"/>
  </Entity>
  <Entity name="B">
    <Component name="Light" power="4" cast_shadows="false" radius="9" angle="30"/>
  </Entity>
</Root>)";
    EXPECT_TRUE(WriteTwins(xml).empty());
    struct Expected
    {
        const char* entity;
        uint32_t slot;
        const char* variable;
        std::vector<float> floats; // or one integer, as a float
    };
    const Expected expected[] = {
        {"A", 0, "radius", {3}},       {"A", 0, "color", {0.5f, 0.25f, 1}}, {"A", 0, "power", {2}},
        {"A", 0, "cast_shadows", {1}}, {"A", 1, "radius", {7}},             {"A", 1, "cast_shadows", {1}},
        {"A", 1, "power", {1}},        {"B", 0, "power", {4}},              {"B", 0, "radius", {9}},
        {"B", 0, "angle", {30}},       {"B", 0, "cast_shadows", {0}},
    };
    std::string changed_in_binary;
    for (const char* build : {"Game.ebr", "Game.eb5"})
    {
        SCOPED_TRACE(build);
        ASSERT_TRUE(world_->LoadBuild(EnginePath(build).c_str()));
        ComponentType* light = world_->FindComponentType("Light");
        ASSERT_NE(light, nullptr);
        for (const Expected& e : expected)
        {
            SCOPED_TRACE(std::string(e.entity) + " " + e.variable);
            const Entity* entity = world_->FindEntityByPath(e.entity);
            ASSERT_NE(entity, nullptr);
            const uint32_t variable = light->FindVariable(e.variable);
            const VariableDescriptor* descriptor = light->GetVariable(variable);
            ASSERT_NE(descriptor, nullptr);
            float floats[4] = {-1, -1, -1, -1};
            int32_t integer = -1;
            uint8_t boolean = 9;
            void* value = descriptor->Type() == VARIABLE_BOOLEAN   ? static_cast<void*>(&boolean)
                          : descriptor->Type() == VARIABLE_INTEGER ? static_cast<void*>(&integer)
                                                                   : static_cast<void*>(floats);
            light->GetInstanceValue(entity->GetComponentHandle(e.slot) & 0xFFFF, variable, value, 0);
            if (value == floats)
            {
                EXPECT_EQ(std::vector<float>(floats, floats + e.floats.size()), e.floats);
            }
            else
            {
                EXPECT_EQ(value == &boolean ? boolean : integer, static_cast<int32_t>(e.floats[0]));
            }
        }
        int32_t type = -1;
        light->GetInstanceValue(world_->FindEntityByPath("A")->GetComponentHandle(0) & 0xFFFF,
                                light->FindVariable("type"), &type, 0);
        EXPECT_EQ(type, 200);
        std::string changed;
        for (uint32_t i = 0; i < light->GetInstanceCount(); ++i)
        {
            changed += light->IsChanged(i) ? '1' : '0';
        }
        if (changed_in_binary.empty())
        {
            changed_in_binary = changed;
        }
        EXPECT_EQ(changed, changed_in_binary);
        EXPECT_EQ(changed.size(), 3u);
    }
    EXPECT_EQ(LoadAndDump("Game.eb5"), LoadAndDump("Game.ebr"));
}

// The position of the Node3D in the given slot of an entity, or a marker when there is none.
std::string PositionInSlot(World& world, const char* path, uint32_t slot)
{
    const Entity* entity = world.FindEntityByPath(path);
    ComponentType* node3d = world.FindComponentType("Node3D");
    if (entity == nullptr || node3d == nullptr || slot >= entity->GetComponentCount())
    {
        return "none";
    }
    float position[4] = {};
    node3d->GetInstanceValue(entity->GetComponentHandle(slot) & 0xFFFF, node3d->FindVariable("position"),
                             position, 0);
    return std::to_string(static_cast<int>(position[0])) + " " +
           std::to_string(static_cast<int>(position[1]));
}

// Values reach a component only through an address a script could name too: the components of an entity's
// first 16 slots, and only while their entity is the current one. The 17th component keeps its defaults in
// both forms; a binary value after another entity began goes nowhere, and one after its own entity was
// selected again lands.
TEST_F(BuildLoadTest, ComponentValuesReachOnlyAddressableComponentsOfTheCurrentEntity)
{
    std::string xml = "<Root><Entity name=\"Crowd\">";
    for (int i = 0; i < 17; ++i)
    {
        xml += "<Component name=\"Node3D\" position=\"" + std::to_string(i + 1) + " 1 0\"/>";
    }
    xml += "</Entity></Root>";
    EXPECT_TRUE(WriteTwins(xml.c_str()).empty());
    for (const char* build : {"Game.eb5", "Game.ebr"})
    {
        SCOPED_TRACE(build);
        ASSERT_TRUE(world_->LoadBuild(EnginePath(build).c_str()));
        EXPECT_EQ(PositionInSlot(*world_, "Crowd", 0), "1 1");
        EXPECT_EQ(PositionInSlot(*world_, "Crowd", 15), "16 1");
        EXPECT_EQ(PositionInSlot(*world_, "Crowd", 16), "0 0");
    }

    std::vector<BuildRecord> records;
    auto position = [&](float x)
    {
        records.push_back(Record(TAG_COMPONENT_VALUE, "position", VARIABLE_VECTOR3));
        records.back().value.floats[0] = x;
        records.back().value.floats[1] = 1;
    };
    records.push_back(Record(TAG_ENTITY_BEGIN, "Root"));
    records.push_back(Record(TAG_BEGIN_CHILDREN));
    records.push_back(Record(TAG_ENTITY_BEGIN, "A"));
    records.push_back(Record(TAG_ADD_COMPONENT, "Node3D"));
    records.push_back(Record(TAG_ADD_COMPONENT, "Node3D"));
    position(2);
    records.push_back(Record(TAG_ENTITY_BEGIN, "B"));
    records.push_back(Record(TAG_ADD_COMPONENT, "Camera"));
    records.push_back(Record(TAG_ADD_COMPONENT, "Node3D"));
    records.push_back(Record(TAG_SELECT_ENTITY, "A"));
    position(3); // B's Node3D is the current component: A is not its entity
    records.push_back(Record(TAG_ENTITY_BEGIN, "C"));
    records.push_back(Record(TAG_ADD_COMPONENT, "Node3D"));
    records.push_back(Record(TAG_ENTITY_BEGIN, "D"));
    position(4); // C's Node3D, D current
    records.push_back(Record(TAG_SELECT_ENTITY, "C"));
    position(5);
    records.push_back(Record(TAG_END_CHILDREN));
    WriteBytes("Current.ebr", EncodeBuild(records, 0));
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Current.ebr").c_str()));
    EXPECT_EQ(PositionInSlot(*world_, "A", 0), "0 0");
    EXPECT_EQ(PositionInSlot(*world_, "A", 1), "2 1");
    EXPECT_EQ(PositionInSlot(*world_, "B", 1), "0 0");
    EXPECT_EQ(PositionInSlot(*world_, "C", 0), "5 1");
    EXPECT_EQ(PositionInSlot(*world_, "D", 0), "none");
}

// An entity's name is the record's bytes up to their first NUL, as a C string reads them: the entity is
// found by that much of its name, and its record holds no more of it.
TEST_F(BuildLoadTest, EntityNamesAreCutAtTheirFirstNul)
{
    std::vector<BuildRecord> records = {Record(TAG_ENTITY_BEGIN, "Root"), Record(TAG_BEGIN_CHILDREN)};
    for (const std::string& name :
         {std::string("Door\0Hall", 9), std::string("\0Hidden", 7), std::string("Gate")})
    {
        records.push_back(Record(TAG_ENTITY_BEGIN, ""));
        records.back().name = name;
        records.back().byte = 7;
    }
    records.push_back(Record(TAG_END_CHILDREN));
    WriteBytes("Names.ebr", EncodeBuild(records, 0));
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Names.ebr").c_str()));
    const Entity* root = world_->GetRoot();
    ASSERT_EQ(root->GetChildCount(), 3u);
    const char* const expected[] = {"Door", "", "Gate"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        const Entity* child = root->GetChild(i);
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->GetName().CStr(), expected[i]);
        // The header, the name and its NUL: nothing of the name past the cut.
        EXPECT_EQ(child->RecordSize(), 14u + std::strlen(expected[i])) << i;
    }
    EXPECT_EQ(world_->FindEntityByPath("Door"), root->GetChild(0));
    EXPECT_EQ(world_->FindEntityByPath("Door\0Hall"), root->GetChild(0));
}

// Components name their kind by its name as it stands at their record: a kind the stream defines later is
// none before and found after, and a name cut by a NUL names the kind before the NUL.
TEST_F(BuildLoadTest, ComponentKindsAreFoundByTheNameAtTheirRecord)
{
    std::vector<BuildRecord> records;
    records.push_back(Record(TAG_ENTITY_BEGIN, "Root"));
    records.push_back(Record(TAG_BEGIN_CHILDREN));
    for (const char* entity : {"Before", "After"})
    {
        records.push_back(Record(TAG_ENTITY_BEGIN, entity));
        records.push_back(Record(TAG_ADD_COMPONENT, "Later"));
        records.push_back(Record(TAG_ADD_COMPONENT, "Node3D"));
        records.back().name = std::string("Node3D\0Light", 12);
        if (std::string(entity) == "Before")
        {
            records.push_back(Record(TAG_SCRIPT_KIND, "Later"));
        }
    }
    records.push_back(Record(TAG_END_CHILDREN));
    WriteBytes("Kinds.ebr", EncodeBuild(records, 0));
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Kinds.ebr").c_str()));
    const Entity* before = world_->FindEntityByPath("Before");
    const Entity* after = world_->FindEntityByPath("After");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(before->GetComponentCount(), 1u);
    EXPECT_EQ(before->FindComponentByName("Later"), COMPONENT_NONE);
    EXPECT_NE(before->FindComponentByName("Node3D"), COMPONENT_NONE);
    EXPECT_EQ(after->GetComponentCount(), 2u);
    EXPECT_NE(after->FindComponentByName("Later"), COMPONENT_NONE);
    EXPECT_NE(after->FindComponentByName("Node3D"), COMPONENT_NONE);
    EXPECT_EQ(after->FindComponentByName("Light"), COMPONENT_NONE);
}

TEST_F(BuildLoadTest, EmptyBrokenAndMissingBuildsAreRefused)
{
    Write("Empty.eb5", "");
    Write("Empty.ebr", "");
    Write("Zero.ebr", std::string(1, '\0'));
    Write("Text.eb5", "no markup at all");
    Write("Broken.eb5", "<Root></Foo>");
    Write("Cut.eb5", "<Root><Entity name=\"Kept\"/><Entity name=\"Open\"");
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    for (const char* name :
         {"Empty.eb5", "Empty.ebr", "Zero.ebr", "Text.eb5", "Broken.eb5", "Cut.eb5", "Missing.eb5"})
    {
        EXPECT_FALSE(world_->LoadBuild(EnginePath(name).c_str())) << name;
        ASSERT_NE(world_->GetRoot(), nullptr) << name;
    }
    EXPECT_EQ(world_->GetRoot()->FindChild("Kept"), nullptr);
    const std::string log = Read("Engine.log");
    EXPECT_NE(log.find("Load Build: File not Exists!"), std::string::npos) << log;
    for (const char* line :
         {"Empty.ebr: the file is empty", "Zero.ebr: it does not begin with a build record",
          "Text.eb5: Warning: No XML tag found"})
    {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST_F(BuildLoadTest, BuildFormIsChosenByItsExtensionInAnyCase)
{
    XmlBuildConversion conversion;
    ASSERT_TRUE(ConvertXmlBuild("<Root><Entity name=\"Only\"/></Root>", conversion));
    WriteBytes("Game.EBR", EncodeBuild(conversion.records, 0));
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Game.EBR").c_str()));
    ASSERT_NE(world_->GetRoot()->FindChild("Only"), nullptr);
    Write("Game.xml", "<Entity name=\"Single\"><Variable name=\"v\" type=\"integer\" value=\"1\"/></Entity>");
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Game.xml").c_str()));
    EXPECT_EQ(world_->GetRoot()->FindChild("Only"), nullptr) << "the earlier build is gone";
    Entity* single = world_->GetRoot()->FindChild("Single");
    ASSERT_NE(single, nullptr) << "a build that is one Entity element builds it below the root";
    EXPECT_NE(single->FindVariableCode("v", 0), 0u);
    const std::string log = Read("Engine.log");
    EXPECT_NE(log.find("Load Build: " + SystemPath("Game.xml")), std::string::npos) << log;
    EXPECT_NE(log.find("Load Build: Finished"), std::string::npos) << log;
}

// The texts table by its extension: binary records after a 12-byte header for "ete" in any case, the
// comma-separated table otherwise. Every load clears the registry first.
TEST_F(BuildLoadTest, TextsTableIsReadByItsExtension)
{
    BuildRecord text = Record(TAG_TEXT, "Door");
    text.number = 77;
    const char columns[] = "open\0shut\0\0\0\0\0\0\0\0\0\0";
    text.data.assign(columns, columns + sizeof columns);
    std::vector<uint8_t> binary = {'T', 'E', 'X', 'T', 1, 0, 2, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> records = EncodeBuild({text}, 0);
    binary.insert(binary.end(), records.begin(), records.end());
    WriteBytes("Texts.ETE", binary);
    Write("Texts.csv", "\"Door\",\"ajar\"\n");

    CoreRender& core = *world_->GetCore();
    ASSERT_TRUE(world_->LoadTexts(EnginePath("Texts.ETE").c_str()));
    const TextEntry* door = core.FindText(HashName("Door"));
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->GetColumn(0), "open");
    EXPECT_STREQ(door->GetColumn(1), "shut");
    EXPECT_EQ(door->GetValue(), 77u);
    EXPECT_FALSE(world_->IsLoading()) << "the loading flag is kept as it was";

    ASSERT_TRUE(world_->LoadTexts(EnginePath("Texts.csv").c_str()));
    ASSERT_NE(core.FindText(HashName("Door")), nullptr);
    EXPECT_STREQ(core.FindText(HashName("Door"))->GetColumn(0), "ajar") << "the binary texts were cleared";

    EXPECT_FALSE(world_->LoadTexts(""));
    EXPECT_NE(core.FindText(HashName("Door")), nullptr) << "an empty path leaves the registry alone";
    EXPECT_FALSE(world_->LoadTexts(EnginePath("Missing.csv").c_str()));
    EXPECT_EQ(core.FindText(HashName("Door")), nullptr) << "a missing file leaves the registry empty";
}

// A texts table that is missing or cannot be read whole writes one engine log line that names it and says
// why: the game's lines would otherwise come out blank without a word. What could be read is kept.
TEST_F(BuildLoadTest, MissingOrDamagedTextsTablesAreNamedInTheLog)
{
    BuildRecord text = Record(TAG_TEXT, "Door");
    const char columns[] = "open\0\0\0\0\0\0\0\0\0\0\0";
    text.data.assign(columns, columns + sizeof columns);
    std::vector<uint8_t> binary = {'T', 'E', 'X', 'T', 1, 0, 2, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> records = EncodeBuild({text, text}, 0);
    binary.insert(binary.end(), records.begin(), records.end());
    // Cut inside the second record; then bytes that are no records at all.
    WriteBytes("Cut.ete", std::vector<uint8_t>(binary.begin(), binary.end() - 4));
    WriteBytes("Random.ete", {'T', 'E', 'X', 'T', 1, 0, 2, 0, 0, 0, 0, 0, 0xC7, 0x31, 0x00});
    WriteBytes("Empty.ete", {'T', 'E', 'X', 'T', 1, 0, 2, 0, 0, 0, 0, 0, 0x00});
    Write("Cut.csv", "\"Door\",\"open\"\n\"Hall\",\"a long line cut in the mi");
    Write("Empty.csv", "");
    Write("Whole.csv", "\"Door\",\"open\"\n");
    // The same table saved as UTF-16, with its byte-order mark either way round and without one.
    const std::string table = "\"Door\",\"open\"\n";
    std::vector<uint8_t> little = {0xFF, 0xFE};
    std::vector<uint8_t> big = {0xFE, 0xFF};
    std::vector<uint8_t> unmarked;
    for (char c : table)
    {
        little.insert(little.end(), {static_cast<uint8_t>(c), 0});
        big.insert(big.end(), {0, static_cast<uint8_t>(c)});
        unmarked.insert(unmarked.end(), {static_cast<uint8_t>(c), 0});
    }
    WriteBytes("Little.csv", little);
    WriteBytes("Big.csv", big);
    WriteBytes("Unmarked.csv", unmarked);
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    struct Case
    {
        const char* file;
        const char* line; // after the path; null when none is written
        bool door;        // the text read before the damage is kept
    };
    const Case cases[] = {
        {"Missing.csv", "' cannot be opened: No such file or directory", false},
        {"Cut.ete", "' is damaged: its records stop before the end record (1 read whole)", true},
        {"Random.ete", "' is damaged: it does not begin with a texts record", false},
        {"Cut.csv", "' is damaged: the quoted text that opens on line 2 is never closed", true},
        {"Empty.csv", "' is damaged: it holds no texts", false},
        {"Little.csv",
         "' is in UTF-16 (little-endian), an encoding the texts reader does not take: none of its "
         "texts is read",
         false},
        {"Big.csv",
         "' is in UTF-16 (big-endian), an encoding the texts reader does not take: none of its texts "
         "is read",
         false},
        {"Unmarked.csv",
         "' is in UTF-16 (little-endian), an encoding the texts reader does not take: none of "
         "its texts is read",
         false},
        {"Empty.ete", nullptr, false},
        {"Whole.csv", nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const size_t before = Read("Engine.log").size();
        world_->LoadTexts(EnginePath(c.file).c_str());
        const std::string written = Read("Engine.log").substr(before);
        EXPECT_EQ(written, c.line != nullptr ? "Load Texts: '" + SystemPath(c.file) + c.line + "\n" : "");
        EXPECT_EQ(world_->GetCore()->FindText(HashName("Door")) != nullptr, c.door);
    }
}

// Game-data texts from a pack: a key the registry has already gains the parse's packs and keeps its text;
// a new key gets the packs and its columns.
TEST_F(BuildLoadTest, PackTextsJoinExistingKeysAndKeepTheirText)
{
    CoreRender& core = *world_->GetCore();
    const char old_columns[] = "\x01\x05old\0\0\0\0\0\0\0\0\0\0\0";
    core.AddText(HashName("Known"), std::vector<uint8_t>(old_columns, old_columns + sizeof old_columns));
    BuildRecord known = Record(TAG_TEXT, "Known");
    known.data = {'n', 'e', 'w', 0};
    BuildRecord fresh = Record(TAG_TEXT, "Fresh");
    fresh.number = 5;
    fresh.data = {'h', 'i', 0};
    std::vector<uint8_t> data(BUILD_HEADER_SIZE, 0);
    const std::vector<uint8_t> records = EncodeBuild({known, fresh}, 0);
    data.insert(data.end(), records.begin(), records.end());
    data.push_back(0);
    world_->ParseTexts(reinterpret_cast<const char*>(data.data()), data.size() - 1, 0, {2, 3});
    const TextEntry* entry = core.FindText(HashName("Known"));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetColumn(0), "old");
    EXPECT_NE(entry->FindPack(2), TextEntry::NONE);
    EXPECT_NE(entry->FindPack(3), TextEntry::NONE);
    EXPECT_NE(entry->FindPack(5), TextEntry::NONE);
    const TextEntry* added = core.FindText(HashName("Fresh"));
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->GetColumn(0), "hi");
    EXPECT_EQ(added->GetPackCount(), 2u);
    EXPECT_EQ(added->GetValue(), 5u);
    EXPECT_FALSE(world_->IsLoading());
}

} // namespace
