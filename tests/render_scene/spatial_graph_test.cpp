#include "engine/render/api/render_api.h"
#include "engine/render/math/frustum.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_node.h"
#include "render_api/render_core_fixture.h"
#include "render_scene/box_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

class QueueTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        coreSceneManager()->registerType(BoxNode::TYPE, "Box", nullptr, BoxNode::create, nullptr);
        // Looking down -z from the origin, 90 degrees wide, out to 100.
        view_.buildViewFrustum(Matrix4::identity(), 90.0f, 1.0f, 1.0f, 100.0f);
    }

    NodeHandle addBoxAt(NodeHandle parent, const char* name, float z)
    {
        SceneNodeTemplate tpl(BoxNode::TYPE, name);
        tpl.translation = Vec3(0, 0, z);
        return coreSceneManager()->addNodes(coreSceneManager()->resolveNode(parent), tpl);
    }

    std::vector<std::string> queued(int order, const Frustum* second = nullptr)
    {
        coreSceneManager()->updateQueues(view_, second, order, true, true);
        std::vector<std::string> names;
        for (const RenderQueueItem& item : coreSceneManager()->renderQueue())
            names.push_back(item.node->name);
        return names;
    }

    Frustum view_;
};

} // namespace

TEST_F(QueueTest, RenderQueueHoldsVisibleDrawablesInTheAskedOrder)
{
    addBoxAt(1, "near", -10);
    addBoxAt(1, "behind", 10);
    const NodeHandle group = addGroupNode(1, "group");
    addBoxAt(group, "far", -50);
    addBoxAt(1, "beyond", -200);

    EXPECT_EQ(queued(0), (std::vector<std::string>{"near", "far"}));
    EXPECT_EQ(queued(1), (std::vector<std::string>{"near", "far"}));
    EXPECT_EQ(queued(2), (std::vector<std::string>{"far", "near"}));
    // The sort key is the distance from the eye to the nearest point of the box.
    EXPECT_FLOAT_EQ(coreSceneManager()->renderQueue()[0].node->sortKey, 49.0f);
    EXPECT_EQ(coreSceneManager()->renderQueue()[0].type, BoxNode::TYPE);

    // Deactivating a group drops its drawables from the next queue; reactivating brings them back.
    setNodeActivation(group, false);
    EXPECT_EQ(queued(2), std::vector<std::string>{"near"});
    setNodeActivation(group, true);
    EXPECT_EQ(queued(2), (std::vector<std::string>{"far", "near"}));

    // A second frustum culls as well.
    Frustum nearOnly;
    nearOnly.buildViewFrustum(Matrix4::identity(), 90.0f, 1.0f, 1.0f, 20.0f);
    EXPECT_EQ(queued(0, &nearOnly), std::vector<std::string>{"near"});
}

TEST_F(QueueTest, QueuesFollowMovesAndLightsAreNotCulled)
{
    const NodeHandle box = addBoxAt(1, "box", 10);
    const NodeHandle light = addLightNode(1, "sun", 0, "LIGHTING", "SHADOWMAP");
    setNodeTransform(light, 0, 0, 500, 0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(queued(0).empty());
    ASSERT_EQ(coreSceneManager()->lightQueue().size(), 1u);
    EXPECT_EQ(coreSceneManager()->lightQueue()[0]->handle, light);

    setNodeTransform(box, 0, 0, -10, 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(queued(0), std::vector<std::string>{"box"});

    // Only the asked queue is rebuilt.
    coreSceneManager()->updateQueues(view_, nullptr, 0, false, true);
    EXPECT_EQ(coreSceneManager()->lightQueue().size(), 1u);
}

TEST_F(QueueTest, RemovingASpatialNodeEmptiesBothQueues)
{
    addBoxAt(1, "a", -10);
    const NodeHandle b = addBoxAt(1, "b", -20);
    addLightNode(1, "l", 0, "", "");
    const NodeHandle group = addGroupNode(1, "g");
    ASSERT_EQ(queued(0).size(), 2u);

    // A group is not in the spatial graph: the queues stay.
    removeNode(group);
    EXPECT_EQ(coreSceneManager()->renderQueue().size(), 2u);

    removeNode(b);
    EXPECT_TRUE(coreSceneManager()->renderQueue().empty());
    EXPECT_TRUE(coreSceneManager()->lightQueue().empty());
    EXPECT_EQ(queued(0), std::vector<std::string>{"a"});
    // The freed spatial slot is taken by the next drawable.
    const NodeHandle c = addBoxAt(1, "c", -5);
    EXPECT_EQ(coreSceneManager()->resolveNode(c)->spatialSlot, 2);
}

TEST_F(QueueTest, NodesWithoutADistanceSortLastAndNeverBreakTheSort)
{
    // A transform with NaN (from a script's arithmetic, say) gives a box without a distance; such boxes are
    // not culled by the planes either, so they reach the sort.
    const float nan = std::nanf("");
    for (int i = 0; i < 40; ++i)
    {
        const NodeHandle h = addBoxAt(1, i % 2 == 0 ? "nan" : "real", -2.0f - i);
        if (i % 2 == 0)
            setNodeTransform(h, nan, 0, -5, 0, 0, 0, 1, 1, 1);
    }
    for (int order : {1, 2})
    {
        const std::vector<std::string> names = queued(order);
        ASSERT_FALSE(names.empty());
        size_t firstNan = names.size();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == "nan" && firstNan == names.size())
                firstNan = i;
        for (size_t i = firstNan; i < names.size(); ++i)
            EXPECT_EQ(names[i], "nan") << "order " << order << " at " << i;
    }
}
