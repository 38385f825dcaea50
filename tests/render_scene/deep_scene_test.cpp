// Scene chains as deep as the deepest entity tree a world holds (65,535 levels), made, updated, activated,
// searched, relocated and removed: every walk of the tree keeps its depth off the call stack (the sanitizer
// build's frames are large, so a walk that recursed per level overflows here), and the deepest node still
// gets its transform and box.

#include "engine/render/api/render_api.h"
#include "engine/render/math/frustum.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_graph_resource.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_node.h"
#include "render_api/render_core_fixture.h"
#include "render_scene/box_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const int DEPTH = 65535;

class DeepSceneTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        coreSceneManager()->registerType(BoxNode::TYPE, "Box", nullptr, BoxNode::create, nullptr);
        // Looking down -z from the origin, far enough to see the bottom of the chain.
        view_.buildViewFrustum(Matrix4::identity(), 90.0f, 1.0f, 1.0f, 1.0e6f);
    }

    SceneNode* node(NodeHandle h) { return coreSceneManager()->resolveNode(h); }

    // A chain of DEPTH nodes below the root, each one unit further down -z than its parent, as a game makes
    // it: node by node, each placed after it was attached. The deepest is a drawable box.
    std::vector<NodeHandle> makeChain()
    {
        std::vector<NodeHandle> chain;
        NodeHandle parent = 1;
        for (int level = 1; level <= DEPTH; ++level)
        {
            const NodeHandle made =
                level < DEPTH
                    ? addGroupNode(parent, "link")
                    : coreSceneManager()->addNodes(node(parent), SceneNodeTemplate(BoxNode::TYPE, "end"));
            if (made == 0)
                return {};
            setNodeTransform(made, 0, 0, -1, 0, 0, 0, 1, 1, 1);
            chain.push_back(made);
            parent = made;
        }
        return chain;
    }

    float absoluteZ(NodeHandle h)
    {
        const float* absolute = nullptr;
        return getNodeTransformMatrices(h, nullptr, &absolute) ? absolute[14] : 0.0f;
    }

    size_t queuedDrawables()
    {
        coreSceneManager()->updateQueues(view_, nullptr, 0, true, true);
        return coreSceneManager()->renderQueue().size();
    }

    Frustum view_;
};

} // namespace

TEST_F(DeepSceneTest, DeepChainIsPlacedBoundedActivatedAndFound)
{
    const std::vector<NodeHandle> chain = makeChain();
    ASSERT_EQ(chain.size(), static_cast<size_t>(DEPTH));
    const NodeHandle top = chain.front();
    const NodeHandle deepest = chain.back();

    EXPECT_FLOAT_EQ(absoluteZ(deepest), -float(DEPTH));
    float min[3], max[3];
    ASSERT_TRUE(getNodeBB(1, min, max));
    EXPECT_FLOAT_EQ(min[2], -float(DEPTH) - 1.0f);
    EXPECT_FLOAT_EQ(max[2], -float(DEPTH) + 1.0f);
    for (NodeHandle h : {NodeHandle(1), top, chain[DEPTH / 2], deepest})
        EXPECT_FALSE(node(h)->dirty) << "node " << h;

    // Moving the top and a node halfway down moves everything below each, and the bounds with it.
    setNodeTransform(top, 0, 0, -3, 0, 0, 0, 1, 1, 1);
    setNodeTransform(chain[DEPTH / 2], 5, 0, -1, 0, 0, 0, 1, 1, 1);
    EXPECT_FLOAT_EQ(absoluteZ(deepest), -float(DEPTH) - 2.0f);
    ASSERT_TRUE(getNodeBB(top, min, max));
    EXPECT_FLOAT_EQ(min[0], 4.0f);
    EXPECT_FLOAT_EQ(max[0], 6.0f);
    EXPECT_FLOAT_EQ(min[2], -float(DEPTH) - 3.0f);

    EXPECT_EQ(queuedDrawables(), 1u);
    ASSERT_TRUE(setNodeActivation(top, false));
    EXPECT_FALSE(node(deepest)->active);
    EXPECT_EQ(queuedDrawables(), 0u);
    ASSERT_TRUE(setNodeActivation(top, true));
    EXPECT_TRUE(node(deepest)->active);
    EXPECT_EQ(queuedDrawables(), 1u);

    EXPECT_EQ(findNodes(1, "", 0), DEPTH + 1);
    EXPECT_EQ(findNodes(1, "end", 0), 1);
    EXPECT_EQ(getNodeFindResult(0), deepest);

    // Under its own deepest node the chain would close a cycle; the deepest moves up to the root instead.
    EXPECT_FALSE(relocateNode(top, deepest));
    ASSERT_TRUE(relocateNode(deepest, 1));
    EXPECT_FLOAT_EQ(absoluteZ(deepest), -1.0f);
    EXPECT_FLOAT_EQ(absoluteZ(chain[DEPTH - 2]), -float(DEPTH) - 1.0f);
}

// Removal frees the chain from the bottom up, so the top's slot, freed last, is the next one taken; removing
// the root's subtree leaves the root alone.
TEST_F(DeepSceneTest, DeepChainIsRemovedWholeByItsTopOrByTheRoot)
{
    std::vector<NodeHandle> chain = makeChain();
    ASSERT_EQ(chain.size(), static_cast<size_t>(DEPTH));
    updateSceneGraph();
    EXPECT_TRUE(removeNode(chain.front()));
    EXPECT_FALSE(isNodeValid(chain.front()) || isNodeValid(chain[DEPTH / 2]) || isNodeValid(chain.back()));
    EXPECT_TRUE(node(1)->children.empty());
    EXPECT_EQ(findNodes(1, "", 0), 1);
    EXPECT_EQ(queuedDrawables(), 0u);
    EXPECT_EQ(addGroupNode(1, "next"), chain.front());
    EXPECT_TRUE(removeNode(chain.front()));

    chain = makeChain();
    ASSERT_EQ(chain.size(), static_cast<size_t>(DEPTH));
    EXPECT_TRUE(removeNode(1));
    EXPECT_TRUE(isNodeValid(1));
    EXPECT_FALSE(isNodeValid(chain.back()));
    EXPECT_EQ(findNodes(1, "", 0), 1);
}

// A skeleton as deep: each Joint finds its Model as it joins, the Model lists every Joint, and the deepest
// Joint is placed below all of them.
TEST_F(DeepSceneTest, DeepJointChainBelongsToItsModel)
{
    const NodeHandle model = coreSceneManager()->addNodes(node(1), SceneNodeTemplate(NODE_MODEL, "m"));
    ASSERT_NE(model, 0);
    NodeHandle parent = model;
    for (int level = 1; level < DEPTH; ++level)
    {
        SceneNodeTemplate tpl(NODE_JOINT, "joint");
        tpl.translation = Vec3(0, 0, -1);
        parent = coreSceneManager()->addNodes(node(parent), tpl);
        ASSERT_NE(parent, 0);
    }
    ModelNode* m = static_cast<ModelNode*>(node(model));
    EXPECT_EQ(static_cast<JointNode*>(node(parent))->model, m);
    EXPECT_EQ(m->animNodes().size(), static_cast<size_t>(DEPTH - 1));
    EXPECT_FLOAT_EQ(absoluteZ(parent), -float(DEPTH - 1));
    setNodeActivation(model, false);
    EXPECT_FALSE(node(parent)->active);
    EXPECT_TRUE(removeNode(model));
    EXPECT_FALSE(isNodeValid(parent));
}

// Scene graphs that reference one another nest as deep as all their files together: 256 graphs, each a chain
// of 256 groups whose deepest references the next graph, make one chain of 65,536 nodes.
TEST_F(DeepSceneTest, GraphsReferencingGraphsMakeOneDeepChain)
{
    const int GRAPHS = 256;
    const int GRAPH_DEPTH = 256;
    std::vector<ResourceHandle> graphs;
    for (int i = 0; i < GRAPHS; ++i)
        graphs.push_back(addResource(RESOURCE_SCENE_GRAPH, ("graph" + std::to_string(i)).c_str(), 0));
    for (int i = 0; i < GRAPHS; ++i)
    {
        auto top = std::make_unique<SceneNodeTemplate>(NODE_GROUP, "link");
        SceneNodeTemplate* at = top.get();
        at->translation = Vec3(0, 0, -1);
        for (int level = 1; level < GRAPH_DEPTH; ++level)
        {
            at = at->addChild(std::make_unique<SceneNodeTemplate>(NODE_GROUP, "link"));
            at->translation = Vec3(0, 0, -1);
        }
        if (i + 1 < GRAPHS)
        {
            SceneNodeTemplate* reference = at->addChild(std::unique_ptr<SceneNodeTemplate>(
                new ReferenceNodeTemplate("joined", coreResourceManager()->resolve(graphs[i + 1]))));
            reference->translation = Vec3(0, 0, -1);
        }
        else
        {
            at->addChild(std::make_unique<SceneNodeTemplate>(BoxNode::TYPE, "end"));
        }
        SceneGraphResource* graph = resourceAs<SceneGraphResource>(coreResourceManager()->resolve(graphs[i]));
        ASSERT_NE(graph, nullptr);
        graph->setRootTemplate(std::move(top));
        graph->loaded = true;
    }
    SceneGraphResource* first = resourceAs<SceneGraphResource>(coreResourceManager()->resolve(graphs[0]));
    const NodeHandle top = coreSceneManager()->addNodes(node(1), *first);
    ASSERT_NE(top, 0);
    EXPECT_EQ(findNodes(1, "", 0), GRAPHS * GRAPH_DEPTH + 2);
    EXPECT_EQ(findNodes(1, "joined", 0), GRAPHS - 1);
    ASSERT_EQ(findNodes(1, "end", 0), 1);
    const NodeHandle end = getNodeFindResult(0);
    EXPECT_FLOAT_EQ(absoluteZ(end), -float(GRAPHS * GRAPH_DEPTH));
    EXPECT_TRUE(removeNode(top));
    EXPECT_FALSE(isNodeValid(end));
}
