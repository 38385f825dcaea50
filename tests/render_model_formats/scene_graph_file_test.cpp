// Scene-graph files.

#include "engine/render/formats/scene_graph_file.h"
#include "tools/model_writer/model_writer.h"

#include <gtest/gtest.h>

#include <climits>

using namespace formats;

namespace
{

// The length includes the NUL that c_str() puts after the text, because the reader refuses a block
// that doesn't end in one. The check decides which nodes are kept; tests that don't care use the
// engine's own.
bool read(const std::string& text, SceneGraphFile& file, FormatError& error,
          SceneGraphNodeCheck check = hasRequiredNodeAttributes)
{
    return readSceneGraphFile(text.c_str(), text.size() + 1, file, error, check);
}

// The reader uses one wording for an unknown type and for a missing attribute, so a test can't
// tell the two apart by the warning alone.
std::string unknown(const char* element)
{
    return std::string("Unknown node type or missing attribute for '") + element + "'";
}

} // namespace

TEST(SceneGraphFile, ReadsTheNodeTreeAndDropsUnknownElements)
{
    // Covers nesting, common attributes, attributes of one type only, and an unknown element with
    // a known one inside.
    const std::string text = "<?xml version=\"1.0\"?>\n"
                             "<Group name=\"room\" tx=\"1\" ty=\"2.5\" tz=\"-3\" ry=\"90\" sx=\"2\">\n"
                             "  <Model name=\"chair\" geometry=\"models/chair.geo\" lodDist1=\"10\">\n"
                             "    <Mesh name=\"seat\" material=\"m.ema\" batchStart=\"0\" batchCount=\"6\"\n"
                             "          vertRStart=\"0\" vertREnd=\"3\"/>\n"
                             "    <Joint name=\"leg\" jointIndex=\"1\"/>\n"
                             "  </Model>\n"
                             "  <Foo><Group name=\"hidden\"/></Foo>\n"
                             "  <Light name=\"lamp\" lightingContext=\"LIGHT\" shadowContext=\"SHADOW\"/>\n"
                             "</Group>\n";
    SceneGraphFile file;
    FormatError error;
    ASSERT_TRUE(read(text, file, error)) << error.message;
    ASSERT_TRUE(file.hasRoot);
    const SceneGraphNode& room = file.root;
    // The numbers seen in this test are 1 for Group, 2 for Model, 3 for Mesh, 4 for Joint and 5
    // for Light.
    EXPECT_EQ(1, room.type);
    EXPECT_EQ("room", room.name);
    EXPECT_EQ(1.0f, room.translation.x);
    EXPECT_EQ(2.5f, room.translation.y);
    EXPECT_EQ(-3.0f, room.translation.z);
    EXPECT_EQ(90.0f, room.rotation.y);
    EXPECT_EQ(2.0f, room.scale.x);
    // Only sx is given. A scale that is absent stays 1, while translations and rotations start
    // from 0.
    EXPECT_EQ(1.0f, room.scale.y);
    // Name and transform attributes go to fields of the node and don't appear in the map when
    // spelled exactly like this.
    EXPECT_TRUE(room.attributes.empty());

    // Foo leaves no gap: the chair and the lamp are neighbours, and the Group inside Foo isn't
    // moved up to the room.
    ASSERT_EQ(2u, room.children.size());
    const SceneGraphNode& chair = room.children[0];
    EXPECT_EQ(2, chair.type);
    EXPECT_EQ("models/chair.geo", chair.attributes.at("geometry"));
    // The map keeps the text as written. Turning it into a number is left to the element readers
    // tested further down.
    EXPECT_EQ("10", chair.attributes.at("lodDist1"));
    EXPECT_EQ(0u, chair.attributes.count("name"));
    ASSERT_EQ(2u, chair.children.size());
    EXPECT_EQ(3, chair.children[0].type);
    EXPECT_EQ("seat", chair.children[0].name);
    EXPECT_EQ(4, chair.children[1].type);
    EXPECT_EQ(5, room.children[1].type);
    // One warning for the whole dropped branch; the Group hidden in it isn't reported.
    EXPECT_EQ((std::vector<std::string>{unknown("Foo")}), file.warnings);
}

TEST(SceneGraphFile, ElementsWithoutTheirRequiredAttributesAreDropped)
{
    struct Case
    {
        const char* element;
        bool loads;
    };
    // Presence is what counts, not content: a Model with an empty geometry loads, one without the
    // attribute doesn't. Most failing entries have a passing partner that adds just what was
    // missing.
    const Case cases[] = {
        {"<Mesh material=\"m\" batchStart=\"0\" vertRStart=\"0\" vertREnd=\"2\"/>", false},
        {"<Mesh material=\"m\" batchStart=\"0\" batchCount=\"3\" vertRStart=\"0\" vertREnd=\"2\"/>", true},
        {"<Model/>", false},
        {"<Model geometry=\"\"/>", true},
        {"<Joint/>", false},
        {"<Light lightingContext=\"L\"/>", false},
        {"<Camera pipeline=\"p.epi\"/>", true},
        {"<Camera/>", false},
        {"<Emitter material=\"m\" maxCount=\"10\"/>", false},
        {"<Emitter material=\"m\" maxCount=\"10\" respawnCount=\"1\"/>", true},
        {"<group/>", false}, // type strings count case
    };
    for (const Case& c : cases)
    {
        // The sibling comes before the tested element, so dropping the element shows as one child
        // instead of two and must leave the sibling in first place.
        const std::string text = std::string("<Group><Group name=\"sibling\"/>") + c.element + "</Group>";
        SceneGraphFile file;
        FormatError error;
        // A dropped element is a warning only; reading the file still succeeds.
        ASSERT_TRUE(read(text, file, error)) << c.element;
        EXPECT_EQ(c.loads ? 2u : 1u, file.root.children.size()) << c.element;
        EXPECT_EQ(c.loads ? 0u : 1u, file.warnings.size()) << c.element;
        EXPECT_EQ("sibling", file.root.children[0].name);
    }
}

TEST(SceneGraphFile, ReferencesNeedASceneGraph)
{
    // The first reference has an empty sceneGraph, the second a filled one together with an
    // attribute no reference knows. Both have a child, to show what happens to it.
    const std::string text = "<Group>"
                             "<Reference name=\"none\" sceneGraph=\"\"><Group/></Reference>"
                             "<Reference name=\"door\" tx=\"4\" sceneGraph=\"models/door.emo\" other=\"x\">"
                             "<Group name=\"knob\"/></Reference>"
                             "</Group>";
    SceneGraphFile file;
    FormatError error;
    ASSERT_TRUE(read(text, file, error)) << error.message;
    // For a reference an empty sceneGraph is as bad as none, unlike an empty geometry on a Model.
    // Its child Group goes with it.
    ASSERT_EQ(1u, file.root.children.size());
    const SceneGraphNode& door = file.root.children[0];
    EXPECT_EQ(kSceneGraphReferenceType, door.type);
    EXPECT_EQ("door", door.name);
    EXPECT_EQ(4.0f, door.translation.x);
    EXPECT_EQ("models/door.emo", door.sceneGraph);
    // The path has a field of its own, and the attribute "other" is not kept: a reference fills no
    // map.
    EXPECT_TRUE(door.attributes.empty());
    ASSERT_EQ(1u, door.children.size());
    EXPECT_EQ("knob", door.children[0].name);
    EXPECT_EQ((std::vector<std::string>{unknown("Reference")}), file.warnings);
}

TEST(SceneGraphFile, CommonAttributesIgnoreCaseAndAlsoReachTheMap)
{
    // Mixes spellings on purpose. Fields are matched without regard to case, but only exact
    // spellings are kept out of the map.
    const std::string text =
        "<Model NAME=\"box\" Tx=\"7\" geometry=\"a\" Geometry=\"b\" softwareSkinning rz=\"x\" sy=\"oops\"/>";
    SceneGraphFile file;
    FormatError error;
    ASSERT_TRUE(read(text, file, error)) << error.message;
    const SceneGraphNode& model = file.root;
    EXPECT_EQ("box", model.name);
    EXPECT_EQ(7.0f, model.translation.x);
    EXPECT_EQ(0.0f, model.rotation.z); // no number
    // Text that is no number reads as 0 and replaces the default, so sy becomes 0 while sz, which
    // is absent, keeps 1.
    EXPECT_EQ(0.0f, model.scale.y);
    EXPECT_EQ(1.0f, model.scale.z);
    // NAME and Tx set their fields and still appear here, while the exactly spelled rz and sy
    // don't. The keys differ by case, so geometry and Geometry are two entries, and an attribute
    // without a value is kept with empty text.
    const SceneGraphAttributes expected = {
        {"NAME", "box"}, {"Tx", "7"}, {"geometry", "a"}, {"Geometry", "b"}, {"softwareSkinning", ""}};
    EXPECT_EQ(expected, model.attributes);
}

TEST(SceneGraphFile, KeepsTheFirstAttachmentAsText)
{
    const std::string text = "<Model geometry=\"g\">"
                             "<Attachment><Hotspot id=\"3\"/></Attachment>"
                             "<Attachment><Second/></Attachment>"
                             "<Joint jointIndex=\"0\"/>"
                             "</Model>";
    SceneGraphFile file;
    FormatError error;
    ASSERT_TRUE(read(text, file, error)) << error.message;
    const SceneGraphNode& model = file.root;
    EXPECT_NE(std::string::npos, model.attachment.find("<Attachment>"));
    // The text searched for ends before the closing slash, so the test doesn't depend on how the
    // kept XML is spaced there.
    EXPECT_NE(std::string::npos, model.attachment.find("<Hotspot id=\"3\""));
    // A second attachment is ignored: it is neither joined to the first nor put in its place.
    EXPECT_EQ(std::string::npos, model.attachment.find("Second"));
    ASSERT_EQ(1u, model.children.size()); // neither attachment is a node
    EXPECT_EQ(4, model.children[0].type);
    EXPECT_TRUE(file.warnings.empty());
}

TEST(SceneGraphFile, RootOutcomes)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool hasRoot;
        const char* rootName;
        size_t warnings;
    };
    // A Mesh without its required attributes fails as the root, and its child Group doesn't take
    // its place. Under an Attachment each child is tried as the root in turn: a is set, Foo gives
    // the one warning, then b replaces a.
    const Case cases[] = {
        {"failing root keeps the default tree", "<Mesh name=\"m\"><Group/></Mesh>", false, "", 1},
        {"attachment root goes on with its children, the last one wins",
         "<Attachment><Group name=\"a\"/><Foo/><Group name=\"b\"/></Attachment>", true, "b", 1},
        {"declaration before the root", "<?xml version=\"1.0\"?><Group name=\"g\"/>", true, "g", 0},
        {"comment before the root", "<!-- made by hand --><Group name=\"g\"/>", true, "g", 0},
    };
    for (const Case& c : cases)
    {
        SceneGraphFile file;
        FormatError error;
        // Even a file without a usable root is read successfully; callers have to look at hasRoot.
        ASSERT_TRUE(read(c.text, file, error)) << c.what;
        EXPECT_EQ(c.hasRoot, file.hasRoot) << c.what;
        EXPECT_EQ(c.rootName, file.root.name) << c.what;
        EXPECT_EQ(c.warnings, file.warnings.size()) << c.what;
    }
}

TEST(SceneGraphFile, RefusesBlocksWithoutTheirNulAndXmlThatDoesNotParse)
{
    const std::string text = "<Group/>";
    SceneGraphFile file;
    FormatError error;
    // Passes size() without the extra one, so the last byte of the block is '>' and not the NUL
    // that follows it in memory.
    EXPECT_FALSE(readSceneGraphFile(text.c_str(), text.size(), file, error));
    EXPECT_EQ("Data block not NULL-terminated", error.message);

    // The resource queues nothing of its own for an XML failure.
    for (const char* broken : {"<Group></Other>", "", "just text"})
    {
        // A new error for each text, since the one above already holds the NUL message and would
        // hide an empty result.
        FormatError xmlError;
        EXPECT_FALSE(read(broken, file, xmlError)) << broken;
        EXPECT_EQ("", xmlError.message) << broken;
        EXPECT_FALSE(file.hasRoot);
    }
}

TEST(SceneGraphFile, DropsNodesNestedTooDeeply)
{
    std::string text;
    // Ten levels more than are allowed.
    const int depth = kSceneGraphMaxDepth + 10;
    for (int i = 0; i < depth; ++i)
        text += "<Group>";
    for (int i = 0; i < depth; ++i)
        text += "</Group>";
    SceneGraphFile file;
    FormatError error;
    ASSERT_TRUE(read(text, file, error)) << error.message;
    // Starts at one because the root is itself a level; the loop then follows the only child down
    // to the node that has none.
    int levels = 1;
    for (const SceneGraphNode* node = &file.root; !node->children.empty(); node = &node->children[0])
        ++levels;
    EXPECT_EQ(kSceneGraphMaxDepth, levels);
    // The first node past the limit is dropped with everything below it, so ten levels too many
    // still give one warning.
    EXPECT_EQ(1u, file.warnings.size());
}

TEST(SceneGraphFile, UsesTheGivenCheck)
{
    const std::string text = "<Group><Model geometry=\"g\"/><Group name=\"kept\"/></Group>";
    SceneGraphFile file;
    FormatError error;
    // This check refuses type 2, the Model, although its geometry is present and the default check
    // would accept it. So the given check replaces the default and isn't added to it.
    ASSERT_TRUE(read(text, file, error, [](int type, const SceneGraphAttributes&) { return type != 2; }))
        << error.message;
    ASSERT_EQ(1u, file.root.children.size());
    EXPECT_EQ("kept", file.root.children[0].name);
    EXPECT_EQ((std::vector<std::string>{unknown("Model")}), file.warnings);
}

TEST(SceneGraphElements, ModelSwitchAndDistances)
{
    ModelElement model;
    // The element readers look up exact keys, so the capital G counts as a missing geometry.
    EXPECT_FALSE(readModelElement({{"Geometry", "g"}}, model));
    ASSERT_TRUE(readModelElement({{"geometry", "box.geo"}, {"lodDist2", "12.5"}}, model));
    EXPECT_EQ("box.geo", model.geometry);
    EXPECT_FALSE(model.softwareSkinning);
    // lodDist2 fills the second entry. A distance that isn't given holds the largest finite float,
    // so no real distance lies beyond it.
    EXPECT_EQ(3.4028235e38f, model.lodDistances[0]);
    EXPECT_EQ(12.5f, model.lodDistances[1]);
    for (const char* on : {"true", "TRUE", "1"})
    {
        ASSERT_TRUE(readModelElement({{"geometry", ""}, {"softwareSkinning", on}}, model));
        EXPECT_TRUE(model.softwareSkinning) << on;
    }
    // The same model object is used throughout and was left with skinning on by the loop above, so
    // these cases also show that a read sets the switch back. "truex" shows that the whole word
    // has to match.
    for (const char* off : {"yes", "2", "", "truex"})
    {
        ASSERT_TRUE(readModelElement({{"geometry", ""}, {"softwareSkinning", off}}, model));
        EXPECT_FALSE(model.softwareSkinning) << off;
    }
}

TEST(SceneGraphElements, MeshAndJointNumbers)
{
    // Complete apart from odd numbers: a negative one, and one with a letter behind it, which is
    // read up to the letter as 3.
    const SceneGraphAttributes mesh = {{"material", "m.ema"}, {"batchStart", "6"}, {"batchCount", "12"},
                                       {"vertRStart", "2"},   {"vertREnd", "-1"},  {"lodLevel", "3x"}};
    MeshElement element;
    ASSERT_TRUE(readMeshElement(mesh, element));
    EXPECT_EQ("m.ema", element.material);
    EXPECT_EQ(6u, element.batchStart);
    EXPECT_EQ(12u, element.batchCount);
    EXPECT_EQ(2u, element.vertexRangeStart);
    EXPECT_EQ(0xFFFFFFFFu, element.vertexRangeEnd); // read as an int, held as unsigned
    EXPECT_EQ(3u, element.lodLevel);
    for (const char* required : {"material", "batchStart", "batchCount", "vertRStart", "vertREnd"})
    {
        SceneGraphAttributes partial = mesh;
        // Removes one key from a fresh copy each time, so each of the five is shown to be required
        // by itself.
        partial.erase(required);
        EXPECT_FALSE(readMeshElement(partial, element)) << required;
    }
    JointElement joint;
    EXPECT_FALSE(readJointElement({}, joint));
    ASSERT_TRUE(readJointElement({{"jointIndex", "99999999999"}}, joint));
    // The text is larger than an int can hold and ends at the largest int, 2147483647, instead of
    // wrapping to some other joint.
    EXPECT_EQ(static_cast<uint32_t>(INT_MAX), joint.jointIndex);
}

TEST(SceneGraphElements, LightAndCameraDefaultsAndValues)
{
    LightElement light;
    EXPECT_FALSE(readLightElement({{"lightingContext", "L"}}, light));
    ASSERT_TRUE(
        readLightElement({{"lightingContext", "L"}, {"shadowContext", "S"}, {"col_G", "0.5"}}, light));
    // The material is optional, and its absence is kept as a flag, so users don't have to judge an
    // empty name.
    EXPECT_FALSE(light.hasMaterial);
    EXPECT_EQ(100.0f, light.radius);
    // col_G is the second of the colour entries. Those that aren't given stay 1.
    EXPECT_EQ(0.5f, light.color[1]);
    EXPECT_EQ(1.0f, light.color[2]);
    EXPECT_EQ(0.005f, light.shadowMapBias);
    ASSERT_TRUE(readLightElement(
        {{"lightingContext", "L"}, {"shadowContext", "S"}, {"material", "l.ema"}, {"shadowMapCount", "4"}},
        light));
    EXPECT_TRUE(light.hasMaterial);
    EXPECT_EQ(4, light.shadowMapCount);

    CameraElement camera;
    // The output texture is optional and can't make up for the missing pipeline.
    EXPECT_FALSE(readCameraElement({{"outputTex", "t"}}, camera));
    ASSERT_TRUE(
        readCameraElement({{"pipeline", "p.epi"}, {"farPlane", "50"}, {"orthographic", "1"}}, camera));
    EXPECT_FALSE(camera.hasOutputTexture);
    EXPECT_EQ(0.1f, camera.nearPlane);
    EXPECT_EQ(50.0f, camera.farPlane);
    EXPECT_EQ(0.04142135f, camera.topPlane);
    EXPECT_TRUE(camera.orthographic);
    EXPECT_FALSE(camera.occlusionCulling);
}

TEST(SceneGraphFile, ReadsTheWritersSingleMeshModel)
{
    // The last two arguments are the vertex and index counts, the same numbers the writer's box
    // has in the geometry tests.
    const std::string text = model_writer::singleMeshModelXml("box", "core\\box.geo", "box.ema", 24, 36);
    SceneGraphFile file;
    FormatError error;
    ASSERT_TRUE(read(text, file, error)) << error.message;
    EXPECT_EQ(2, file.root.type);
    EXPECT_EQ("core\\box.geo", file.root.attributes.at("geometry"));
    ASSERT_EQ(1u, file.root.children.size());
    MeshElement mesh;
    ASSERT_TRUE(readMeshElement(file.root.children[0].attributes, mesh));
    EXPECT_EQ(0u, mesh.batchStart);
    EXPECT_EQ(36u, mesh.batchCount);
    // The end of the range is the last vertex itself, not one past it: 24 vertices are numbered 0
    // to 23.
    EXPECT_EQ(23u, mesh.vertexRangeEnd);
    EXPECT_TRUE(file.warnings.empty());
}
