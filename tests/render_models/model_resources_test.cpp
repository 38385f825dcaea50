// Geometry, animation and scene-graph resources loaded from files: what each keeps, its parameters, how it
// refuses a file (the message, the emptied resource, the kept loaded flag) and its clone.

#include "engine/render/resource/animation_resource.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_graph_resource.h"
#include "render_models/model_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace models_test;

namespace
{

// Gives the live object behind a handle, so a test can read fields such as jointMatrices and
// vertexData directly after a load or an unload.
GeometryResource* geometryOf(ResourceHandle h)
{
    return resourceAs<GeometryResource>(coreResourceManager()->resolve(h));
}

AnimationResource* animationOf(ResourceHandle h)
{
    return resourceAs<AnimationResource>(coreResourceManager()->resolve(h));
}

class ModelResourcesTest : public RenderCoreTest
{
  protected:
    // Empties the message queue up to the blank text that marks its end and returns the texts of
    // level 2 or lower. Messages above that level are taken out too and dropped, so a second call
    // reports only what was logged since the first. The tests compare whole lists, so an extra
    // warning fails them as surely as a missing one.
    std::vector<std::string> errorsAndWarnings()
    {
        std::vector<std::string> texts;
        int level = 0;
        for (const char* text = popMessage(&level, nullptr); text[0] != '\0';
             text = popMessage(&level, nullptr))
            if (level <= 2)
                texts.push_back(text);
        return texts;
    }
};

} // namespace

// Reads the loaded puppet back in three ways: through the parameters, the data pointers and the
// resource's own fields. The unload comes last, since it empties what the other checks read.
TEST_F(ModelResourcesTest, GeometryKeepsTheFileAndAnswersItsParameters)
{
    const ResourceHandle h = loadBytes(RESOURCE_GEOMETRY, "puppet.geo", mw::writeGeometry(puppetGeometry()));
    EXPECT_TRUE(errorsAndWarnings().empty());
    EXPECT_EQ(getResourceParami(h, GEOMETRY_PARAM_VERTEX_COUNT), 3);
    EXPECT_EQ(getResourceParami(h, GEOMETRY_PARAM_INDEX_COUNT), 3);
    // Positions are three packed floats per vertex: element 3 is the x of vertex 1 (1 * 3 + 0) and
    // element 7 the y of vertex 2 (2 * 3 + 1).
    const float* positions = static_cast<const float*>(getResourceData(h, GEOMETRY_PARAM_POSITIONS));
    ASSERT_NE(positions, nullptr);
    EXPECT_FLOAT_EQ(positions[3], 1.0f); // vertex 1 at (1, 1, 0)
    EXPECT_FLOAT_EQ(positions[7], 2.0f); // vertex 2 at (0, 2, 0)
    const uint32_t* indices = static_cast<const uint32_t*>(getResourceData(h, GEOMETRY_PARAM_INDICES));
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices[2], 2u);

    GeometryResource* g = geometryOf(h);
    ASSERT_EQ(g->jointMatrices.size(), 2u);
    EXPECT_FLOAT_EQ(g->jointMatrices[1].m[13], -1.0f);
    // Three vertices fit 16-bit indices, so a uint16_t copy is kept beside the 32-bit indices that
    // the parameter hands out.
    EXPECT_TRUE(g->shortIndices);
    EXPECT_EQ(g->shortIndexCopy, (std::vector<uint16_t>{0, 1, 2}));
    const StaticVertex* statics = g->vertexData->statics();
    // Vertex 2 follows joints 0 and 1. Joint 1 is kept as 3, in step with three rows a joint (1 *
    // 3), and the weight bytes 255 and 255 become 255 / 510 = 0.5 each, so the weights add up to
    // 1.
    EXPECT_EQ(statics[2].jointRows[1], 3u);
    EXPECT_FLOAT_EQ(statics[2].weights[0], 0.5f);
    EXPECT_FALSE(loadResource(h, "EMO ", 5)); // loaded once

    // An emptied resource answers 0 and null pointers. The pointers fetched above are not read
    // again after this.
    EXPECT_TRUE(unloadResource(h));
    EXPECT_EQ(getResourceParami(h, GEOMETRY_PARAM_VERTEX_COUNT), 0);
    EXPECT_EQ(getResourceData(h, GEOMETRY_PARAM_POSITIONS), nullptr);
    EXPECT_EQ(getResourceData(h, GEOMETRY_PARAM_INDICES), nullptr);
}

// Each spec starts as the valid puppet and gets one defect, so the message can only come from that
// defect. Versions 4 and 6 are the neighbours of the accepted 5.
TEST_F(ModelResourcesTest, GeometryFilesThatAreRefused)
{
    mw::GeometrySpec version4 = puppetGeometry();
    version4.version = 4;
    mw::GeometrySpec version6 = puppetGeometry();
    version6.version = 6;
    mw::GeometrySpec badNormals = puppetGeometry();
    badNormals.streams.push_back(mw::rawStream(1, 12, 3));
    mw::GeometrySpec indexPastVertices = puppetGeometry();
    indexPastVertices.indices = {0, 1, 3};
    mw::GeometrySpec jointPastMatrices = puppetGeometry();
    // One matrix is left while the third vertex still names joint 1.
    jointPastMatrices.joints.pop_back();
    mw::GeometrySpec countsPastTheData = puppetGeometry();
    // Only the count grows; three indices are still written, so a reader that went by the count
    // would run far past the end of the data.
    countsPastTheData.indexCountOverride = 1000000;
    mw::Bytes wrongMagic = mw::writeGeometry(puppetGeometry());
    wrongMagic[3] = 'X';

    // The seven-byte row has the right four-byte mark but stops three bytes later, inside the
    // version number.
    const struct
    {
        const char* what;
        mw::Bytes file;
        std::string message;
    } cases[] = {
        {"seven bytes", mw::Bytes{'E', 'M', 'O', ' ', 5, 0, 0}, "Invalid geometry resource"},
        {"wrong magic", wrongMagic, "Invalid geometry resource"},
        {"version 4", mw::writeGeometry(version4), "Unsupported version of geometry file"},
        {"version 6", mw::writeGeometry(version6), "Unsupported version of geometry file"},
        {"normals of 12 bytes", mw::writeGeometry(badNormals), "Invalid normal base stream"},
        {"an index at the vertex count", mw::writeGeometry(indexPastVertices), "Invalid geometry resource"},
        {"a joint past the matrices", mw::writeGeometry(jointPastMatrices), "Invalid geometry resource"},
        {"an index count past the data", mw::writeGeometry(countsPastTheData), "Invalid geometry resource"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // Every case needs a new resource: a loaded one refuses a second load, and a refused file
        // also leaves its resource marked as loaded.
        const std::string name = "bad" + std::to_string(++n);
        const ResourceHandle h = loadBytes(RESOURCE_GEOMETRY, name.c_str(), c.file);
        EXPECT_EQ(errorsAndWarnings(),
                  std::vector<std::string>{"Geometry resource '" + name + "': " + c.message})
            << c.what;
        // The flag does not tell that the file was good; the zero vertex count and the null
        // vertexData show the refusal.
        EXPECT_TRUE(isResourceLoaded(h)) << c.what;
        EXPECT_EQ(getResourceParami(h, GEOMETRY_PARAM_VERTEX_COUNT), 0) << c.what;
        EXPECT_TRUE(geometryOf(h)->jointMatrices.empty()) << c.what;
        EXPECT_EQ(geometryOf(h)->vertexData, nullptr) << c.what;
    }
}

TEST_F(ModelResourcesTest, GeometryWarningsDefaultsAndClones)
{
    mw::GeometrySpec many = puppetGeometry();
    // 76 is one more than the limit; the same spec cut to 75 below shows that the limit itself
    // draws no joint warning.
    many.joints.assign(76, mw::identityMatrix());
    // Stream 9 goes in front, so the loader has to step over its 48 bytes (3 elements of 16)
    // before it reaches the positions.
    many.streams.insert(many.streams.begin(), mw::rawStream(9, 16, 3));
    loadBytes(RESOURCE_GEOMETRY, "many.geo", mw::writeGeometry(many));
    EXPECT_EQ(
        errorsAndWarnings(),
        (std::vector<std::string>{
            "Geometry resource 'many.geo': Model has more than 75 joints; this may cause defective behavior",
            "Geometry resource 'many.geo': Ignoring unsupported vertex base stream"}));
    many.joints.resize(75);
    loadBytes(RESOURCE_GEOMETRY, "enough.geo", mw::writeGeometry(many));
    EXPECT_EQ(errorsAndWarnings().size(), 1u); // only the stream

    // No joints: one identity joint. No indices: loads, with the shared buffers.
    mw::GeometrySpec bare = puppetGeometry();
    bare.joints.clear();
    bare.streams.resize(1);
    bare.indices.clear();
    const ResourceHandle h = loadBytes(RESOURCE_GEOMETRY, "bare.geo", mw::writeGeometry(bare));
    EXPECT_TRUE(errorsAndWarnings().empty());
    GeometryResource* g = geometryOf(h);
    ASSERT_EQ(g->jointMatrices.size(), 1u);
    EXPECT_EQ(g->jointMatrices[0].m[0], 1.0f);
    EXPECT_EQ(g->vertexCount, 3u);
    EXPECT_EQ(g->vertexBuffer, coreResourceManager()->sharedObjects().geometryVertexBuffer);
    EXPECT_EQ(g->indexBuffer, coreResourceManager()->sharedObjects().geometryIndexBuffer);
    EXPECT_FLOAT_EQ(g->vertexData->statics()[1].weights[0], 1.0f); // no weight stream: 1, 0, 0, 0
    EXPECT_FALSE(g->shortIndices);

    // A clone owns its copy of everything; one without vertices is none.
    const ResourceHandle copy = coreResourceManager()->cloneResource(h, "");
    ASSERT_NE(copy, 0);
    GeometryResource* c = geometryOf(copy);
    // Written through the clone; the source must keep vertex 0 at x = 0.
    c->vertexData->positions()[0] = Vec3(7, 7, 7);
    EXPECT_FLOAT_EQ(g->vertexData->positions()[0].x, 0.0f);
    EXPECT_EQ(c->jointMatrices.size(), 1u);
    const ResourceHandle empty = addResource(RESOURCE_GEOMETRY, "empty.geo", 0);
    EXPECT_EQ(coreResourceManager()->cloneResource(empty, ""), 0);
}

TEST_F(ModelResourcesTest, AnimationVersionsParametersAndEntities)
{
    mw::AnimationSpec v2;
    v2.version = 2;
    v2.frameCount = 24;
    v2.framesPerSecond = 99.0f; // not written by version 2
    v2.entities = {{"hip", false, std::vector<mw::AnimationFrameSpec>(24)}};
    v2.entities[0].frames[1].translation = {{1, 2, 3}};
    v2.entities[0].frames[1].scale = {{2, 2, 2}};
    const ResourceHandle a2 = loadBytes(RESOURCE_ANIMATION, "a2", mw::writeAnimation(v2));
    EXPECT_EQ(getResourceParami(a2, ANIMATION_PARAM_FRAME_COUNT), 24);
    // Version 2 files carry no rate and get 15 frames a second whatever the spec says: 24 / 15 =
    // 1.6 s, the 1600 ms checked next.
    EXPECT_FLOAT_EQ(animationOf(a2)->getParamf(ANIMATION_PARAM_FRAMES_PER_SECOND), 15.0f);
    EXPECT_EQ(getResourceParami(a2, ANIMATION_PARAM_LENGTH_MS), 1600);
    // Each frame's parts are folded into one matrix: with no rotation the scale 2 sits on the
    // diagonal (elements 0 and 10) and the z translation in element 14.
    const Matrix4& m = animationOf(a2)->entities[0].frames[1].matrix;
    EXPECT_FLOAT_EQ(m.m[0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[10], 2.0f);
    EXPECT_FLOAT_EQ(m.m[14], 3.0f);

    mw::AnimationSpec v4;
    v4.frameCount = 10;
    v4.framesPerSecond = 3.0f;
    // Entity b is flagged and holds a single frame between two entities of ten. The sizes of b and
    // c together show that the reader took one frame for b and found c right behind it.
    v4.entities = {{"a", false, std::vector<mw::AnimationFrameSpec>(10)},
                   {"b", true, std::vector<mw::AnimationFrameSpec>(1)},
                   {"c", false, std::vector<mw::AnimationFrameSpec>(10)}};
    const ResourceHandle a4 = loadBytes(RESOURCE_ANIMATION, "a4", mw::writeAnimation(v4));
    EXPECT_EQ(getResourceParami(a4, ANIMATION_PARAM_LENGTH_MS), 3333);
    AnimationResource* anim = animationOf(a4);
    ASSERT_EQ(anim->entities.size(), 3u);
    EXPECT_EQ(anim->entities[1].frames.size(), 1u);
    EXPECT_EQ(anim->entities[2].frames.size(), 10u);
    EXPECT_EQ(anim->findEntity("c"), &anim->entities[2]);
    // An unknown name falls back to the first entity, so null does not signal a missing name. The
    // next check gets null because that resource has no entities at all.
    EXPECT_EQ(anim->findEntity("nobody"), &anim->entities[0]);
    EXPECT_EQ(animationOf(addResource(RESOURCE_ANIMATION, "none", 0))->findEntity("a"), nullptr);

    // A rate of 0 must give the length 0, not a division by zero. a4 was loaded before this
    // change, so its clone below still has the rate 3.
    v4.framesPerSecond = 0.0f;
    EXPECT_EQ(getResourceParami(loadBytes(RESOURCE_ANIMATION, "still", mw::writeAnimation(v4)),
                                ANIMATION_PARAM_LENGTH_MS),
              0);

    const ResourceHandle copy = coreResourceManager()->cloneResource(a4, "");
    ASSERT_NE(copy, 0);
    EXPECT_EQ(animationOf(copy)->entities.size(), 3u);
    EXPECT_FLOAT_EQ(animationOf(copy)->framesPerSecond, 3.0f);
    EXPECT_TRUE(errorsAndWarnings().empty());
}

TEST_F(ModelResourcesTest, AnimationFilesThatAreRefused)
{
    mw::AnimationSpec version5 = waveAnimation();
    version5.version = 5;
    mw::AnimationSpec short_ = waveAnimation();
    // The file announces three entities but holds two. Reading runs out of data at the third, and
    // the whole file is refused, the two complete entities included.
    short_.entityCountOverride = 3;
    const struct
    {
        mw::Bytes file;
        const char* message;
    } cases[] = {
        {mw::Bytes{'E', 'A', 'N', ' ', 4, 0, 0}, "Invalid animation resource"},
        {mw::writeAnimation(version5), "Unsupported version of animation resource"},
        {mw::writeAnimation(short_), "Invalid animation resource"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string name = "bad" + std::to_string(++n);
        const ResourceHandle h = loadBytes(RESOURCE_ANIMATION, name.c_str(), c.file);
        EXPECT_EQ(errorsAndWarnings(),
                  std::vector<std::string>{"Animation resource '" + name + "': " + c.message});
        EXPECT_TRUE(isResourceLoaded(h));
        EXPECT_EQ(getResourceParami(h, ANIMATION_PARAM_FRAME_COUNT), 0);
        EXPECT_TRUE(animationOf(h)->entities.empty());
    }
}

TEST_F(ModelResourcesTest, SceneGraphTemplatesWarningsAndReferences)
{
    // One tree holds the cases to tell apart: attribute names in mixed case (NAME, Tx), a second
    // Attachment, a Mesh without batchCount, and an unknown element with a child.
    const std::string document =
        "<Group name=\"room\">"
        "<Model NAME=\"crate\" Tx=\"2\" geometry=\"crate.geo\" lodDist1=\"50\">"
        "<Attachment><Info a=\"1\"/></Attachment><Attachment><Second/></Attachment>"
        "<Mesh name=\"lid\" material=\"wood.ema\" batchStart=\"3\" batchCount=\"6\" vertRStart=\"0\" "
        "vertREnd=\"8\" lodLevel=\"1\"/>"
        "<Mesh name=\"broken\" material=\"wood.ema\" batchStart=\"0\" vertRStart=\"0\" vertREnd=\"8\"/>"
        "</Model>"
        "<Foo><Group name=\"lost\"/></Foo>"
        "<Reference name=\"empty\" sceneGraph=\"\"/>"
        "<Reference name=\"chair\" sceneGraph=\"chair.emo\" ty=\"1\"/>"
        "</Group>";
    const ResourceHandle graph = loadText(RESOURCE_SCENE_GRAPH, "room.emo", document);
    EXPECT_TRUE(isResourceLoaded(graph));
    const std::string prefix = "SceneGraph resource 'room.emo': Unknown node type or missing attribute for '";
    // A bad element costs only itself and what lies under it: the graph still loads, with one
    // warning for each in document order. The Group inside Foo gets no warning of its own.
    EXPECT_EQ(errorsAndWarnings(),
              (std::vector<std::string>{prefix + "Mesh'", prefix + "Foo'", prefix + "Reference'"}));

    // The referenced graph and the named resources are added, unloaded, for the packs to fill.
    const ResourceHandle chair = findResource(RESOURCE_SCENE_GRAPH, "chair.emo");
    ASSERT_NE(chair, 0);
    EXPECT_FALSE(isResourceLoaded(chair));
    const ResourceHandle crate = findResource(RESOURCE_GEOMETRY, "crate.geo");
    ASSERT_NE(crate, 0);
    const ResourceHandle wood = findResource(RESOURCE_MATERIAL, "wood.ema");
    ASSERT_NE(wood, 0);

    const SceneNodeTemplate* root =
        resourceAs<SceneGraphResource>(coreResourceManager()->resolve(graph))->rootTemplate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "room");
    ASSERT_EQ(root->children.size(), 2u);
    const ModelNodeTemplate* model = dynamic_cast<const ModelNodeTemplate*>(root->children[0].get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, "crate");
    EXPECT_FLOAT_EQ(model->translation.x, 2.0f);
    EXPECT_FLOAT_EQ(model->lodDistances[0], 50.0f);
    EXPECT_EQ(model->geometry.handle(), crate);
    EXPECT_NE(model->attachment.find("Info"), std::string::npos);
    EXPECT_EQ(model->attachment.find("Second"), std::string::npos);
    ASSERT_EQ(model->children.size(), 1u);
    EXPECT_EQ(root->children[1]->type, SceneNodeTemplate::REFERENCE_TYPE);

    // Loaded, the chair comes in under the reference's name and place.
    ASSERT_TRUE(loadResource(chair, "<Group name=\"seat\"/>", 21));
    const NodeHandle made = addNodes(1, graph);
    // The results run depth first: room 0, crate 1, lid 2, chair 3. The seat group takes the
    // reference's name and adds no fifth node.
    ASSERT_EQ(findNodes(made, "", 0), 4);
    const NodeHandle crateNode = getNodeFindResult(1);
    EXPECT_EQ(getNodeParami(crateNode, MODEL_PARAM_GEOMETRY), crate);
    const NodeHandle lid = getNodeFindResult(2);
    // 300, 302 and 305 read back the lid's material, its batchCount of 6 and its lodLevel of 1.
    EXPECT_EQ(getNodeParami(lid, 300), wood);
    EXPECT_EQ(getNodeParami(lid, 302), 6);
    EXPECT_EQ(getNodeParami(lid, 305), 1);
    EXPECT_STREQ(getNodeName(getNodeFindResult(3)), "chair");
}

TEST_F(ModelResourcesTest, SceneGraphDataMustEndWithItsNul)
{
    const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, "raw.emo", 0);
    const char text[] = "<Group name=\"g\"/>";
    // sizeof counts the literal's NUL, so taking 1 off hands over the text without it.
    EXPECT_FALSE(loadResource(graph, text, sizeof text - 1));
    EXPECT_EQ(errorsAndWarnings(),
              std::vector<std::string>{"SceneGraph resource 'raw.emo': Data block not NULL-terminated"});
    const ResourceHandle broken = addResource(RESOURCE_SCENE_GRAPH, "broken.emo", 0);
    const char notXml[] = "<Group></Other>";
    // Here the NUL is included and the closing tag is wrong. The false result is the sign to go
    // by, as no message of level 2 or lower is logged.
    EXPECT_FALSE(loadResource(broken, notXml, sizeof notXml));
    EXPECT_TRUE(errorsAndWarnings().empty());
}
