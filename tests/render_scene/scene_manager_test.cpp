/*
 * Exercises the scene tree: building nodes, carrying transforms and bounding boxes through it,
 * searching, removing, relocating, and instantiating template graphs. Each test builds a small
 * tree under handle 1, the root, through the handle-based functions, then checks it through those
 * functions or by resolving a handle to its node. Transforms, boxes and dirty flags are brought up
 * to date by updateSceneGraph or by a read that needs them. findNodes leaves its hits in one
 * shared result list, and messages() empties the log it returns, so a test drains the log before
 * the step whose messages it compares.
 */
#include "engine/render/api/render_api.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/group_node.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/scene_graph_resource.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_node.h"
#include "render_api/render_core_fixture.h"
#include "render_scene/box_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Adds the Box type to the core fixture, because the tests on bounds need a node with an extent of
// its own. The expected values below rest on that box reaching 1 unit to each side of its origin.
class SceneTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        // The two null arguments are the parse and render callbacks, so boxes here are made from
        // templates by BoxNode::create.
        coreSceneManager()->registerType(BoxNode::TYPE, "Box", nullptr, BoxNode::create, nullptr);
    }

    // Gives tests direct access to fields such as dirty, parent and children. The tests resolve
    // the handle again for nearly every check instead of keeping the pointer.
    SceneNode* node(NodeHandle h) { return coreSceneManager()->resolveNode(h); }

    // Goes through addNodes with a bare template, so the parent check applies: a joint put under a
    // group comes back as handle 0.
    NodeHandle addTyped(NodeHandle parent, int type, const char* name)
    {
        SceneNodeTemplate tpl(type, name);
        return coreSceneManager()->addNodes(node(parent), tpl);
    }

    NodeHandle addBox(NodeHandle parent, const char* name) { return addTyped(parent, BoxNode::TYPE, name); }

    // Copies the hits out of the shared result list, since the next successful findNodes replaces
    // them. The result lists can then be compared whole, order included.
    std::vector<NodeHandle> findAll(NodeHandle start, const char* name, int type)
    {
        std::vector<NodeHandle> found;
        const int count = findNodes(start, name, type);
        for (int i = 0; i < count; ++i)
            found.push_back(getNodeFindResult(i));
        return found;
    }
};

// The templates a replacing factory was given: type and name.
std::vector<std::pair<int, std::string>> gFactoryCalls;

// Notes the template, then lets the built-in create function make the node, so the result is a
// real light or group that callers can go on using. Any type other than a light becomes a group,
// which suffices as the test installs it for those two types only.
SceneNode* recordingFactory(const SceneNodeTemplate& tpl, NodePool& pool)
{
    gFactoryCalls.emplace_back(tpl.type, tpl.name);
    return tpl.type == LightNode::TYPE ? LightNode::create(tpl, pool) : GroupNode::create(tpl, pool);
}

} // namespace

// Every id of the sorted type list is found, also after types registered out of order left gaps and moved
// the entries behind them; ids between, below and above the registered ones are not.
TEST_F(SceneTest, FindTypeFindsEveryRegisteredIdAndNoOther)
{
    SceneManager& manager = *coreSceneManager();
    // The order is deliberately not ascending: BoxNode::TYPE - 3 belongs before Box, and
    // BoxNode::TYPE + 1 between Box and the entry for + 2 added first, so later entries have to
    // shift.
    for (int id : {BoxNode::TYPE + 2, BoxNode::TYPE - 3, BoxNode::TYPE + 1})
        manager.registerType(id, "Extra", nullptr, BoxNode::create, nullptr);
    std::vector<int> registered;
    for (const NodeTypeEntry& entry : manager.types())
        registered.push_back(entry.id);
    // Equal neighbours would pass here too; this checks the order of the ids, not that they are
    // unique.
    ASSERT_TRUE(std::is_sorted(registered.begin(), registered.end()));
    // Runs from below zero to three past the highest id added above, which is BoxNode::TYPE + 2,
    // so both ends outside the list are tried.
    for (int id = -2; id <= BoxNode::TYPE + 5; ++id)
    {
        const bool listed = std::find(registered.begin(), registered.end(), id) != registered.end();
        const NodeTypeEntry* entry = manager.findType(id);
        if (listed)
        {
            ASSERT_NE(entry, nullptr) << "id " << id;
            EXPECT_EQ(entry->id, id);
        }
        else
        {
            EXPECT_EQ(entry, nullptr) << "id " << id;
        }
        // For an unlisted id entry is null, and the && stops before reading its factory. A listed
        // id whose factory is another function must give false as well.
        EXPECT_EQ(manager.makesWith(id, BoxNode::create), listed && entry->factory == &BoxNode::create)
            << "id " << id;
    }
}

// addGroupNode and addLightNode make their nodes directly only while the built-in factories are registered;
// a factory registered in their place is given the template as before.
TEST_F(SceneTest, TypedNodeFunctionsUseAFactoryRegisteredInPlaceOfTheBuiltIn)
{
    // The list is global and would keep entries if the test ran twice in one process.
    gFactoryCalls.clear();
    // Loops over a copy because registerType changes the manager's own list. The copy also keeps
    // typeString alive while its characters are passed to the call that replaces the entry.
    for (const NodeTypeEntry& entry : std::vector<NodeTypeEntry>(coreSceneManager()->types()))
        if (entry.id == GroupNode::TYPE || entry.id == LightNode::TYPE)
            coreSceneManager()->registerType(entry.id, entry.typeString.c_str(), entry.parse,
                                             recordingFactory, entry.render);
    const NodeHandle group = addGroupNode(1, "g");
    const NodeHandle light = addLightNode(group, nullptr, 0, "LIGHTING", "SHADOWMAP");
    // The light was added with a null name, which the factory sees as an empty string.
    const std::vector<std::pair<int, std::string>> expected = {{GroupNode::TYPE, "g"}, {LightNode::TYPE, ""}};
    EXPECT_EQ(gFactoryCalls, expected);
    ASSERT_NE(node(light), nullptr);
    // The light's own settings must arrive even though a replacement factory made the node.
    EXPECT_EQ(static_cast<LightNode*>(node(light))->shadowContext, "SHADOWMAP");
    EXPECT_EQ(node(light)->parent, node(group));
}

TEST_F(SceneTest, NewNodesAndTheirAncestorsAreDirtyUntilTheUpdate)
{
    // Starts from a clean root, so dirt found later comes from the nodes added here.
    updateSceneGraph();
    const NodeHandle group = addGroupNode(1, "g");
    const NodeHandle child = addGroupNode(group, "c");
    const NodeHandle sibling = addGroupNode(1, "s");
    updateSceneGraph();
    EXPECT_FALSE(node(1)->dirty || node(group)->dirty || node(child)->dirty || node(sibling)->dirty);

    // The nine numbers are translation, rotation in degrees and scale, three each.
    setNodeTransform(child, 1, 0, 0, 0, 0, 0, 1, 1, 1);
    // The mark climbs from the child through its group to the root, while the sibling, on another
    // branch, needs no recomputing.
    EXPECT_TRUE(node(child)->dirty && node(group)->dirty && node(1)->dirty);
    EXPECT_FALSE(node(sibling)->dirty);
    // Marking a parent dirties its subtree as well.
    updateSceneGraph();
    node(group)->markDirty();
    EXPECT_TRUE(node(child)->dirty);
}

// Moving a node dirties its ancestors, not their other children; moving an ancestor afterwards still moves
// those children (the cousins of the first node) and everything below them.
TEST_F(SceneTest, MovingAnAncestorAfterADescendantMovesEveryNodeBelowIt)
{
    // The tree is top > middle > (moved, cousin > below). Only below has an extent; the rest are
    // groups.
    const NodeHandle top = addGroupNode(1, "top");
    const NodeHandle middle = addGroupNode(top, "middle");
    const NodeHandle moved = addGroupNode(middle, "moved");
    const NodeHandle cousin = addGroupNode(middle, "cousin");
    const NodeHandle below = addBox(cousin, "below");
    updateSceneGraph();

    setNodeTransform(moved, 1, 0, 0, 0, 0, 0, 1, 1, 1);
    // top and middle are already dirty from the previous line while cousin and below are still
    // clean. Marking that stopped at an already dirty node would never reach those two, and they
    // would keep their old place.
    setNodeTransform(top, 0, 10, 0, 0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(node(cousin)->dirty && node(below)->dirty);
    const float* absolute = nullptr;
    ASSERT_TRUE(getNodeTransformMatrices(below, nullptr, &absolute));
    // Elements 12, 13 and 14 of the matrix hold the x, y and z translation, so this is the box's
    // y: 10 from top and 0 from the nodes between.
    EXPECT_FLOAT_EQ(absolute[13], 10.0f);
    ASSERT_TRUE(getNodeTransformMatrices(cousin, nullptr, &absolute));
    EXPECT_FLOAT_EQ(absolute[13], 10.0f);
    float min[3], max[3];
    ASSERT_TRUE(getNodeBB(1, min, max));
    // The box reaches 1 unit either way from y = 10, giving 9 to 11. The groups add nothing of
    // their own to the root's box.
    EXPECT_FLOAT_EQ(min[1], 9.0f);
    EXPECT_FLOAT_EQ(max[1], 11.0f);

    // The same after an update of the moved node alone, which leaves its ancestors to the next update.
    setNodeTransform(moved, 2, 0, 0, 0, 0, 0, 1, 1, 1);
    // Leaves moved clean under ancestors that are still dirty, so the next move starts from a
    // mixed state.
    updateNode(moved);
    setNodeTransform(top, 0, 20, 0, 0, 0, 0, 1, 1, 1);
    ASSERT_TRUE(getNodeTransformMatrices(below, nullptr, &absolute));
    EXPECT_FLOAT_EQ(absolute[13], 20.0f);
}

TEST_F(SceneTest, AbsoluteTransformIsParentTimesRelative)
{
    const NodeHandle parent = addGroupNode(1, "p");
    const NodeHandle child = addGroupNode(parent, "c");
    setNodeTransform(parent, 10, 0, 0, 0, 90, 0, 2, 2, 2);
    setNodeTransform(child, 0, 0, -1, 0, 0, 0, 1, 1, 1);
    const float* relative = nullptr;
    const float* absolute = nullptr;
    // Reading a dirty node brings the scene up to date first.
    ASSERT_TRUE(getNodeTransformMatrices(child, &relative, &absolute));
    // The relative matrix holds the child's own offset, untouched by the parent's scale and turn.
    EXPECT_FLOAT_EQ(relative[14], -1.0f);
    // (0, 0, -1) scaled by 2 and turned 90 degrees about y lands at (-2, 0, 0), then moved by 10 in x.
    EXPECT_NEAR(absolute[12], 8.0f, 1e-5f);
    EXPECT_NEAR(absolute[13], 0.0f, 1e-5f);
    EXPECT_NEAR(absolute[14], 0.0f, 1e-5f);
    // The read above did the update, so the flag is cleared without a call to updateSceneGraph.
    EXPECT_FALSE(node(child)->dirty);
    // Both output pointers may be null; the call still reports success for a valid node.
    EXPECT_TRUE(getNodeTransformMatrices(child, nullptr, nullptr));
}

TEST_F(SceneTest, BoxesMergeUpTheTree)
{
    const NodeHandle group = addGroupNode(1, "g");
    const NodeHandle near = addBox(group, "near");
    const NodeHandle far = addBox(group, "far");
    // far now spans z from -21 to -19 and near from -1 to 1, so the merged box runs from -21 to 1.
    setNodeTransform(far, 0, 0, -20, 0, 0, 0, 1, 1, 1);
    float min[3], max[3];
    ASSERT_TRUE(getNodeBB(1, min, max));
    EXPECT_FLOAT_EQ(min[2], -21.0f);
    EXPECT_FLOAT_EQ(max[2], 1.0f);

    // Moving a node deep in the tree shows in the root's box.
    setNodeTransform(near, 5, 0, 0, 0, 0, 0, 1, 1, 1);
    ASSERT_TRUE(getNodeBB(1, min, max));
    // near spans x from 4 to 6 after the move, and far still spans -1 to 1, which is why the
    // minimum stays at -1.
    EXPECT_FLOAT_EQ(max[0], 6.0f);
    EXPECT_FLOAT_EQ(min[0], -1.0f);
    // Either corner can be left out by passing null.
    ASSERT_TRUE(getNodeBB(group, nullptr, max));
    EXPECT_FLOAT_EQ(max[0], 6.0f);

    // A group whose last child went keeps its last box until something below it changes.
    removeNode(near);
    removeNode(far);
    ASSERT_TRUE(getNodeBB(group, min, max));
    EXPECT_FLOAT_EQ(max[0], 6.0f);
    EXPECT_FLOAT_EQ(min[2], -21.0f);
}

TEST_F(SceneTest, FindVisitsPreOrderAndMatchesNameAndType)
{
    const NodeHandle a = addGroupNode(1, "a");
    const NodeHandle b = addBox(a, "b");
    // Shares its name with the box but not its type, so the name search finds two nodes and the
    // search with a type just this one.
    const NodeHandle c = addGroupNode(1, "b");
    // An empty or null name matches every node, as does type 0, and the start node counts as a hit
    // itself. Children come right after their parent, so b precedes c.
    EXPECT_EQ(findAll(1, "", 0), (std::vector<NodeHandle>{1, a, b, c}));
    EXPECT_EQ(findAll(1, nullptr, 0).size(), 4u);
    EXPECT_EQ(findAll(1, "b", 0), (std::vector<NodeHandle>{b, c}));
    EXPECT_EQ(findAll(1, "b", NODE_GROUP), std::vector<NodeHandle>{c});
    EXPECT_EQ(findAll(a, "", 0), (std::vector<NodeHandle>{a, b}));
    // The last search found two nodes, so index 2 is just past the end; like a negative index it
    // reads as 0.
    EXPECT_EQ(getNodeFindResult(2), 0);
    EXPECT_EQ(getNodeFindResult(-1), 0);

    // A bad start keeps the previous results.
    EXPECT_EQ(findNodes(999, "", 0), 0);
    // These are still the hits of the search from a, which were a and b.
    EXPECT_EQ(getNodeFindResult(1), b);
}

TEST_F(SceneTest, FindResultsOfRemovedNodesReadZeroEvenWhenTheirSlotIsReused)
{
    const NodeHandle a = addGroupNode(1, "x");
    const NodeHandle b = addGroupNode(a, "x");
    ASSERT_EQ(findNodes(1, "x", 0), 2);
    // Takes b along as well, so both stored hits are gone.
    removeNode(a);
    EXPECT_EQ(getNodeFindResult(0), 0);
    EXPECT_EQ(getNodeFindResult(1), 0);
    const NodeHandle reused = addGroupNode(1, "y");
    // The new node takes over one of the freed handles. A result list that only asked whether a
    // handle is valid would now report y as a hit for "x".
    EXPECT_TRUE(reused == a || reused == b);
    EXPECT_EQ(getNodeFindResult(0), 0);
    EXPECT_EQ(getNodeFindResult(1), 0);
}

TEST_F(SceneTest, RemoveDeletesTheSubtreeAndReusesSlotsLastFreedFirst)
{
    const NodeHandle a = addGroupNode(1, "a");
    const NodeHandle b = addGroupNode(a, "b");
    const NodeHandle c = addGroupNode(b, "c");
    const NodeHandle keep = addGroupNode(1, "keep");
    // Drops the messages from building the tree, so the comparison below sees only those of the
    // removal.
    messages();
    EXPECT_TRUE(removeNode(a));
    // One message for the whole subtree, naming the node the caller asked to remove.
    EXPECT_EQ(messages(), std::vector<std::string>{"Removing node " + std::to_string(a)});
    EXPECT_FALSE(isNodeValid(a) || isNodeValid(b) || isNodeValid(c));
    ASSERT_EQ(node(1)->children.size(), 1u);
    EXPECT_EQ(node(1)->children.front(), node(keep));
    // Removal frees the node itself last, after its subtree (c, then b, then a).
    EXPECT_EQ(addGroupNode(1, "n1"), a);
    EXPECT_EQ(addGroupNode(1, "n2"), b);
    EXPECT_EQ(addGroupNode(1, "n3"), c);

    // Removing the root succeeds but only empties it: handle 1 stays valid, has no children and
    // still has 0 as its parent.
    EXPECT_TRUE(removeNode(1));
    EXPECT_TRUE(isNodeValid(1));
    EXPECT_TRUE(node(1)->children.empty());
    EXPECT_EQ(findNodes(1, "", 0), 1);
    EXPECT_EQ(getNodeParent(1), 0);
}

TEST_F(SceneTest, RelocateMovesTheSubtreeAndRefusesCycles)
{
    const NodeHandle a = addGroupNode(1, "a");
    const NodeHandle b = addGroupNode(a, "b");
    const NodeHandle c = addGroupNode(b, "c");
    const NodeHandle d = addGroupNode(1, "d");
    // Gives d an offset, so that moving a subtree under it shows in absolute positions.
    setNodeTransform(d, 3, 0, 0, 0, 0, 0, 1, 1, 1);
    updateSceneGraph();
    messages();

    // Into its own subtree or under itself: refused, nothing changes.
    EXPECT_FALSE(relocateNode(a, c));
    EXPECT_FALSE(relocateNode(a, a));
    const std::string refusal = "Can't attach node " + std::to_string(a) + " to parent ";
    // Each refusal logs one line with both handles.
    EXPECT_EQ(messages(), (std::vector<std::string>{refusal + std::to_string(c) + " in relocateNode",
                                                    refusal + std::to_string(a) + " in relocateNode"}));
    EXPECT_EQ(getNodeParent(a), 1);
    EXPECT_EQ(getNodeParent(c), b);

    // The root cannot be moved at all; unlike the refusals above, this one leaves no message.
    EXPECT_FALSE(relocateNode(1, d));
    EXPECT_TRUE(messages().empty());

    EXPECT_TRUE(relocateNode(b, d));
    EXPECT_EQ(getNodeParent(b), d);
    EXPECT_TRUE(node(a)->children.empty());
    const float* absolute = nullptr;
    // c was not moved itself. Its x is d's 3 plus the zero offsets of b and c, so the change of
    // parent has to dirty the whole subtree.
    getNodeTransformMatrices(c, nullptr, &absolute);
    EXPECT_FLOAT_EQ(absolute[12], 3.0f); // the moved subtree follows its new parent
}

TEST_F(SceneTest, JointsAndMeshesAcceptOnlyTheirParents)
{
    const NodeHandle group = addGroupNode(1, "g");
    const NodeHandle model = addTyped(1, NODE_MODEL, "m");
    // Model, joint and mesh form a chain in which each parent accepts its child; the refusals
    // below are measured against it.
    const NodeHandle joint = addTyped(model, NODE_JOINT, "j");
    const NodeHandle mesh = addTyped(joint, NODE_MESH, "mesh");
    ASSERT_NE(joint, 0);
    ASSERT_NE(mesh, 0);
    messages();
    EXPECT_FALSE(relocateNode(joint, group));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Can't attach node " + std::to_string(joint) + " to parent " +
                                       std::to_string(group) + " in relocateNode"});
    // A refused move leaves the node where it was.
    EXPECT_EQ(getNodeParent(joint), model);

    // The same rule holds at creation. No node is made, the result is 0, and the message uses
    // names instead of handles.
    EXPECT_EQ(addTyped(group, NODE_JOINT, "lost"), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Can't attach node 'lost' to parent 'g'"});

    // A caller placing a joint itself takes it away from the animation.
    EXPECT_FALSE(static_cast<JointNode*>(node(joint))->ignoreAnimation);
    setNodeTransform(joint, 0, 1, 0, 0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(static_cast<JointNode*>(node(joint))->ignoreAnimation);
    // A mesh follows the same rule as a joint.
    setNodeTransform(mesh, 0, 1, 0, 0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(static_cast<MeshNode*>(node(mesh))->ignoreAnimation);
}

TEST_F(SceneTest, ActivationCoversTheSubtree)
{
    const NodeHandle a = addGroupNode(1, "a");
    const NodeHandle b = addGroupNode(a, "b");
    EXPECT_TRUE(setNodeActivation(a, false));
    // Deactivation is written into each node below, not just the one named, and activating a again
    // sets b active too.
    EXPECT_FALSE(node(a)->active || node(b)->active);
    EXPECT_TRUE(setNodeActivation(a, true));
    EXPECT_TRUE(node(b)->active);
}

namespace
{

// A SceneGraph resource with a hand-built template tree, as the scene-graph reader would leave it.
ResourceHandle addGraph(const char* name, std::unique_ptr<SceneNodeTemplate> root)
{
    // Adding a name that already exists gives back the existing handle. The self-reference test
    // needs this: it adds a resource first and fills it here.
    const ResourceHandle h = addResource(RESOURCE_SCENE_GRAPH, name, 0);
    SceneGraphResource* graph = resourceAs<SceneGraphResource>(coreResourceManager()->resolve(h));
    graph->setRootTemplate(std::move(root));
    // No reader runs for a hand-built tree, and addNodes refuses a graph that is not marked as
    // loaded.
    graph->loaded = true;
    return h;
}

// The graph has to exist as a resource but need not have its tree yet, which is what lets two
// graphs refer to each other.
std::unique_ptr<SceneNodeTemplate> referenceTo(const char* name, ResourceHandle graph)
{
    return std::unique_ptr<SceneNodeTemplate>(
        new ReferenceNodeTemplate(name, coreResourceManager()->resolve(graph)));
}

} // namespace

TEST_F(SceneTest, AddNodesBuildsTheTemplateTreeAndAppliesReferences)
{
    std::unique_ptr<SceneNodeTemplate> propRoot(new SceneNodeTemplate(NODE_GROUP, "prop"));
    propRoot->addChild(std::unique_ptr<SceneNodeTemplate>(new SceneNodeTemplate(NODE_GROUP, "part")));
    const ResourceHandle prop = addGraph("models\\prop.emo", std::move(propRoot));

    std::unique_ptr<SceneNodeTemplate> roomRoot(new SceneNodeTemplate(NODE_GROUP, "room"));
    std::unique_ptr<SceneNodeTemplate> reference = referenceTo("chair", prop);
    reference->translation = Vec3(4, 0, 0);
    reference->attachment = "<Attachment/>";
    // A reference can have children of its own, next to those of the graph it points to.
    reference->addChild(std::unique_ptr<SceneNodeTemplate>(new SceneNodeTemplate(NODE_GROUP, "cushion")));
    roomRoot->addChild(std::move(reference));
    const ResourceHandle room = addGraph("models\\room.emo", std::move(roomRoot));

    messages();
    const NodeHandle made = addNodes(1, room);
    ASSERT_NE(made, 0);
    EXPECT_EQ(messages()[0], "Adding nodes from SceneGraph resource 'models\\room.emo'");
    // room, chair, part and cushion: the reference adds no node of its own, because prop's root
    // takes its place and gets the reference's name, translation and attachment.
    ASSERT_EQ(findNodes(made, "", 0), 4);
    const NodeHandle chair = getNodeFindResult(1);
    EXPECT_STREQ(getNodeName(chair), "chair");
    EXPECT_EQ(node(chair)->attachment, "<Attachment/>");
    EXPECT_FLOAT_EQ(node(chair)->relative.m[12], 4.0f);
    // The referenced graph's children come first, then those of the reference.
    EXPECT_STREQ(getNodeName(getNodeFindResult(2)), "part");
    EXPECT_STREQ(getNodeName(getNodeFindResult(3)), "cushion");
    EXPECT_EQ(getNodeParent(getNodeFindResult(3)), chair);

    // A default scene graph (reader found nothing usable) gives one empty Group named like it.
    const ResourceHandle plain = addResource(RESOURCE_SCENE_GRAPH, "plain.emo", 0);
    const char document[] = "<Foo/>"; // no node type: the default tree stays
    // sizeof counts the terminating zero as well, so 7 bytes are passed.
    ASSERT_TRUE(loadResource(plain, document, sizeof document));
    EXPECT_STREQ(getNodeName(addNodes(1, plain)), "plain.emo");
}

TEST_F(SceneTest, SelfReferencingGraphsAreInstantiatedOnce)
{
    // "loop" references itself; "ping" and "pong" reference each other.
    const ResourceHandle loop = addResource(RESOURCE_SCENE_GRAPH, "loop", 0);
    // The handle is needed to build the reference, so the empty resource is added before its tree.
    std::unique_ptr<SceneNodeTemplate> loopRoot(new SceneNodeTemplate(NODE_GROUP, "loopRoot"));
    loopRoot->addChild(referenceTo("again", loop));
    addGraph("loop", std::move(loopRoot));

    const ResourceHandle ping = addResource(RESOURCE_SCENE_GRAPH, "ping", 0);
    const ResourceHandle pong = addResource(RESOURCE_SCENE_GRAPH, "pong", 0);
    std::unique_ptr<SceneNodeTemplate> pingRoot(new SceneNodeTemplate(NODE_GROUP, "pingRoot"));
    pingRoot->addChild(referenceTo("toPong", pong));
    addGraph("ping", std::move(pingRoot));
    std::unique_ptr<SceneNodeTemplate> pongRoot(new SceneNodeTemplate(NODE_GROUP, "pongRoot"));
    pongRoot->addChild(referenceTo("toPing", ping));
    addGraph("pong", std::move(pongRoot));

    messages();
    const NodeHandle loopNode = addNodes(1, loop);
    ASSERT_NE(loopNode, 0);
    // Only loopRoot is made. The inner reference is dropped entirely, so there is no node called
    // "again".
    EXPECT_EQ(findNodes(loopNode, "", 0), 1);
    EXPECT_EQ(
        messagesOfLevel(2),
        std::vector<std::string>{"SceneGraph resource 'loop' references itself; the inner reference is not "
                                 "instantiated"});

    const NodeHandle pingNode = addNodes(1, ping);
    ASSERT_NE(pingNode, 0);
    // ping's root, then pong's root renamed after the reference; the way back to ping is cut.
    EXPECT_EQ(findNodes(pingNode, "", 0), 2);
    EXPECT_STREQ(getNodeName(getNodeFindResult(1)), "toPong");
    // One, because the call above already consumed the message about loop.
    EXPECT_EQ(messagesOfLevel(2).size(), 1u);
}

TEST_F(SceneTest, AddNodesRefusesUnloadedAndOtherResources)
{
    const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, "g", 0);
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    messages();
    // Added but never loaded. The handle is of the right kind, so the message differs from the one
    // for the texture; both calls return 0.
    EXPECT_EQ(addNodes(1, graph), 0);
    EXPECT_EQ(addNodes(1, texture), 0);
    EXPECT_EQ(
        messages(),
        (std::vector<std::string>{
            "Unloaded SceneGraph resource specified for addNodes (handle: " + std::to_string(graph) + ")",
            "Invalid SceneGraph resource handle " + std::to_string(texture) + " in addNodes"}));
}

// Parameter 1 is the name and 2 the attachment text; a template's attachment comes with its node, a text set
// later replaces it, and the empty text or none clears it. Other text parameters read "" and refuse.
TEST_F(SceneTest, NodeTextParametersHoldTheNameAndTheAttachment)
{
    SceneNodeTemplate tpl(NODE_GROUP, "shelf");
    tpl.attachment = "<Hotspot id=\"1\"/>";
    SceneNode* shelf = node(coreSceneManager()->addNodes(node(1), tpl));
    ASSERT_NE(shelf, nullptr);
    EXPECT_STREQ(shelf->getParamstr(1), "shelf");
    EXPECT_STREQ(shelf->getParamstr(2), "<Hotspot id=\"1\"/>");

    // A null name is stored as the empty string, as the first step expects.
    SceneNode* plain = node(addGroupNode(1, nullptr));
    ASSERT_NE(plain, nullptr);
    // The steps run in order on the same node, and the last two columns are its full state after
    // each one. Setting the name in the fourth step, for example, must leave "<Other/>" in place,
    // and the refused parameter 3 must change neither text.
    const struct
    {
        int param;
        const char* value;
        bool accepted;
        const char* name;
        const char* attachment;
    } steps[] = {
        {2, "", true, "", ""},
        {2, "<Attachment/>", true, "", "<Attachment/>"},
        {2, "<Other/>", true, "", "<Other/>"},
        {1, "plain", true, "plain", "<Other/>"},
        {2, nullptr, true, "plain", ""},
        {2, "<Again/>", true, "plain", "<Again/>"},
        {2, "", true, "plain", ""},
        {3, "ignored", false, "plain", ""},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(plain->setParamstr(step.param, step.value), step.accepted) << step.param;
        EXPECT_STREQ(plain->getParamstr(1), step.name);
        EXPECT_STREQ(plain->getParamstr(2), step.attachment);
        EXPECT_STREQ(plain->getParamstr(3), "");
    }
    EXPECT_STREQ(shelf->getParamstr(2), "<Hotspot id=\"1\"/>") << "each node keeps its own";
}
