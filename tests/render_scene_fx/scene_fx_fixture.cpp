/*
 * Gets the render core ready for the tests and builds the scene parts they share. Set-up registers
 * materials and pipelines by name, then loads a fixture folder to fill them. Emitters are made by
 * writing a scene graph as XML text, loading it as a resource of its own and stepping the new node
 * once, so that a test gets a node whose particles are already there.
 */
#include "scene_fx_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/scene_manager.h"

namespace scene_fx_test
{

void SceneFxTest::SetUp()
{
    DrawingTest::SetUp();
    for (const char* material : {kRed, kGreen, kBlue, kParticleMaterial, kBillboardMaterial, kGroundMaterial})
        addResource(RESOURCE_MATERIAL, material, 0);
    for (const char* pipeline : {kParticlePipeline, kSortedPipeline, kSpotPipeline})
        addResource(RESOURCE_PIPELINE, pipeline, 0);
    const std::string folder = std::string(VELMOTH_SOURCE_DIR) + "/tests/fixtures/particles";
    loadResourcesFromDirectories(folder.c_str());
    log.drain();
    ASSERT_EQ(log.count(1), 0) << log.all();
    // Reading a statistic also resets it, so these two readings keep the set-up's draws out of a
    // test's first count.
    takeStat(StatDrawCalls);
    takeStat(StatTriangles);
}

NodeHandle SceneFxTest::addStillEmitter(int maxCount, float x, float y, float z, float size,
                                        const char* color, float aspect, const char* material)
{
    float rgb[3] = {0, 0, 0};
    sscanf(color, "%f %f %f", &rgb[0], &rgb[1], &rgb[2]);
    const std::string s = std::to_string(size);
    std::string xml =
        "<Emitter name=\"fx\" material=\"" + std::string(material) + "\" maxCount=\"" +
        std::to_string(maxCount) + "\" respawnCount=\"1\" emissionRate=\"100000\" lifeMin=\"100\" " +
        "lifeMax=\"100\" sizeMin=\"" + s + "\" sizeMax=\"" + s + "\" sizeRate=\"1\" startRotMax=\"0\" " +
        "aspect=\"" + std::to_string(aspect) + "\" colAMin=\"1\" colAMax=\"1\" colARate=\"1\"";
    const char* channels[3] = {"colR", "colG", "colB"};
    for (int i = 0; i < 3; ++i)
    {
        const std::string v = std::to_string(rgb[i]);
        xml += std::string(" ") + channels[i] + "Min=\"" + v + "\" " + channels[i] + "Max=\"" + v + "\" " +
               channels[i] + "Rate=\"1\"";
    }
    xml += " tx=\"" + std::to_string(x) + "\" ty=\"" + std::to_string(y) + "\" tz=\"" + std::to_string(z) +
           "\"/>";
    // The running number gives each emitter's graph a resource name of its own.
    const std::string name = "emitter" + std::to_string(++graphs_);
    const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, name.c_str(), 0);
    EXPECT_TRUE(loadResource(graph, xml.c_str(), static_cast<int>(xml.size()) + 1));
    const NodeHandle node = addNodes(1, graph);
    EXPECT_NE(node, 0);
    updateSceneGraph();
    // At rate 100000 a step of 0.01 s is worth 1000 births, so a small maxCount is reached at
    // once.
    advanceEmitterTime(node, 0.01f);
    updateSceneGraph();
    return node;
}

EmitterNode* SceneFxTest::emitter(NodeHandle handle) const
{
    // The cast is unchecked: the handle must be that of an emitter node.
    return static_cast<EmitterNode*>(coreSceneManager()->resolveNode(handle));
}

NodeHandle SceneFxTest::addFxCamera(const char* pipeline)
{
    return addCamera(pipeline, 0.5f, 100.0f);
}

float SceneFxTest::takeStat(int stat)
{
    return getStat(stat, true);
}

} // namespace scene_fx_test
