// Every API function that takes a handle, on handles that name nothing: 0, one past the end of the list, a
// slot whose resource or node was deleted, and negative numbers. Each gives its failure value and exactly its
// message, or none.

#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The text overloads turn each result into a string, so that one table can hold functions of
// different return types and a case can join several outputs into one expected text.
std::string text(int value)
{
    return std::to_string(value);
}
std::string text(bool value)
{
    return value ? "true" : "false";
}
// The quotes keep an empty string apart from a null pointer: "" comes out as two quote characters,
// null as the bare word.
std::string text(const char* value)
{
    return value == nullptr ? "null" : "\"" + std::string(value) + "\"";
}
// Addresses vary from run to run, so only null or not is told. Without this overload a const
// float* would convert to bool and read "true" or "false".
std::string text(const void* value)
{
    return value == nullptr ? "null" : "pointer";
}

// One row of a table: a call that takes only the handle, with its other arguments fixed inside the
// lambda, and what must come of it.
struct Case
{
    // Only labels a failed expectation, so it may carry a remark, as in "relocateNode (parent)".
    const char* function;
    std::function<std::string(int)> call;
    // The result in the form the text overloads give it, so a returned empty string is written
    // with its quotes. It is truly empty for calls that return nothing.
    std::string failure;
    // In the order they are queued. An empty list is a check too: the call must then queue
    // nothing.
    std::vector<const char*> messages; // each with one %i for the handle
};

// Puts the handle into an expected message: "Invalid node handle %i in getNodeName" with -1 gives
// "Invalid node handle -1 in getNodeName". The format must hold exactly one int conversion, since
// one int is all that is passed.
std::string withHandle(const char* format, int handle)
{
    // snprintf cuts a longer text at 255 characters, and the comparison with the real message
    // would then fail. The return copies the buffer into a string before it goes out of scope.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, handle);
    return buffer;
}

// Builds lists of bad handles for resources and nodes on a freshly started core, and runs tables
// of cases over them. The base class releases the core after each test, so handles never carry
// over to the next one.
class BadHandleTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        addResource(RESOURCE_TEXTURE, "first", 0);
        // Added between two that stay, so its deletion leaves a hole inside the list and not a
        // shorter list. Otherwise this handle and the one past the end would test the same thing.
        const ResourceHandle gone = addResource(RESOURCE_TEXTURE, "gone", 0);
        validResource_ = addResource(RESOURCE_TEXTURE, "kept", 0);
        // Removing alone does not free the slot; the resource goes when the unused ones are
        // released. Without the second call this handle could still name a resource.
        removeResource(gone);
        releaseUnusedResources();
        // The neighbours of the valid range, the hole and two negatives. INT_MIN is the extreme
        // one: neither negating it nor subtracting one from it fits in an int.
        badResources_ = {0, validResource_ + 1, gone, -1, INT_MIN};

        addGroupNode(1, "first");
        // The same pattern below node 1, the root: the deleted node lies between two that stay.
        const NodeHandle goneNode = addGroupNode(1, "gone");
        validNode_ = addGroupNode(1, "kept");
        // Unlike a resource, a node needs no separate release step before its handle counts as
        // bad.
        removeNode(goneNode);
        badNodes_ = {0, validNode_ + 1, goneNode, -1, INT_MIN};
        // Drops whatever the setup itself queued, such as the note about removing a node. The
        // first case would otherwise find those messages before its own.
        messages();
    }

    // Runs every case on every handle and compares both the result and the complete list of
    // messages. The queue must be empty on entry; each round empties it again, so a stray message
    // is blamed on the call that queued it.
    void check(const std::vector<Case>& cases, const std::vector<int>& handles)
    {
        for (const Case& c : cases)
        {
            for (int handle : handles)
            {
                // The call has to come before the messages are read, as it is what queues them.
                EXPECT_EQ(c.call(handle), c.failure) << c.function << " on handle " << handle;
                std::vector<std::string> expected;
                for (const char* format : c.messages)
                    expected.push_back(withHandle(format, handle));
                // Compares whole lists, so a missing, additional, reworded or reordered message
                // fails.
                EXPECT_EQ(messages(), expected) << c.function << " on handle " << handle;
            }
        }
    }

    // The last resource and the last node added. They give the handle one past the end, and serve
    // as valid arguments where another check is under test.
    ResourceHandle validResource_ = 0;
    NodeHandle validNode_ = 0;
    std::vector<int> badResources_;
    std::vector<int> badNodes_;
};

} // namespace

// The failure value differs by function: mostly 0, false or an empty string, but -1 from
// removeResource and RESOURCE_PACK_NONE from the pack lookups. Functions that return nothing are
// judged by their messages alone.
TEST_F(BadHandleTest, ResourceFunctions)
{
    // Outputs for getFontGlyph, preset so that a write would show. The lambda holds them by
    // reference, so they must outlive the check below.
    float f[5] = {7, 7, 7, 7, 7};
    const std::vector<Case> cases = {
        {"getResourceType",
         [](int h) { return text(getResourceType(h)); },
         "0",
         {"Invalid resource handle %i in getResourceType"}},
        {"getResourceName",
         [](int h) { return text(getResourceName(h)); },
         "\"\"",
         {"Invalid resource handle %i in getResourceName"}},
        {"isResourceLoaded",
         [](int h) { return text(isResourceLoaded(h)); },
         "false",
         {"Invalid resource handle %i in isResourceLoaded"}},
        {"didResourceLoadFail",
         [](int h) { return text(didResourceLoadFail(h)); },
         "false",
         {"Invalid resource handle %i in didResourceLoadFail"}},
        {"loadResource",
         [](int h) { return text(loadResource(h, "x", 2)); },
         "false",
         {"Invalid resource handle %i in loadResource"}},
        {"unloadResource",
         [](int h) { return text(unloadResource(h)); },
         "false",
         {"Invalid resource handle %i in unloadResource"}},
        {"getResourceParami",
         [](int h) { return text(getResourceParami(h, 700)); },
         "0",
         {"Invalid resource handle %i in getResourceParami"}},
        {"setResourceParami",
         [](int h) { return text(setResourceParami(h, 700, 1)); },
         "false",
         {"Invalid resource handle %i in setResourceParami"}},
        {"getResourceParamstr",
         [](int h) { return text(getResourceParamstr(h, 1)); },
         "\"\"",
         {"Invalid resource handle %i in getResourceParamstr"}},
        {"setResourceParamstr",
         [](int h) { return text(setResourceParamstr(h, 1, nullptr)); },
         "false",
         {"Invalid resource handle %i in setResourceParamstr"}},
        {"getResourceData",
         [](int h) { return text(getResourceData(h, 700)); },
         "null",
         {"Invalid resource handle %i in getResourceData"}},
        {"removeResource",
         [](int h) { return text(removeResource(h)); },
         "-1",
         {"Invalid resource handle %i in removeResource"}},
        {"lockResource",
         [](int h) { return lockResource(h), std::string(); },
         "",
         {"Invalid resource handle %i in lockResource"}},
        {"unlockResource",
         [](int h) { return unlockResource(h), std::string(); },
         "",
         {"Invalid resource handle %i in unlockResource"}},
        {"getEIATexture",
         [](int h) { return text(getEIATexture(h, 0)); },
         "0",
         {"Invalid resource handle %i in getEIATexture"}},
        {"getPipelineRenderTargetData",
         [](int h)
         { return text(getPipelineRenderTargetData(h, "t", 0, nullptr, nullptr, nullptr, nullptr, 0)); },
         "false",
         {"Invalid Pipeline resource handle %i in getPipelineRenderTargetData"}},
        {"showOverlay",
         [](int h) {
             // The comma operator runs the call, which returns nothing, and then yields the empty
             // string the table expects. The handle under test is the material, next to last.
             return showOverlay(0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, h, 0),
                    std::string();
         },
         "",
         {"Invalid Material resource handle %i in showOverlay"}},
        {"addNodes",
         [](int h) { return text(addNodes(1, h)); },
         "0",
         {"Invalid SceneGraph resource handle %i in addNodes"}},
        // The silent ones.
        {"addResourceRef", [](int h) { return addResourceRef(h), std::string(); }, "", {}},
        {"setResourceType", [](int h) { return setResourceType(h, 7), std::string(); }, "", {}},
        {"getResourcePackType", [](int h) { return text(getResourcePackType(h)); }, "0", {}},
        {"setResourcePackType", [](int h) { return setResourcePackType(h, 10), std::string(); }, "", {}},
        {"getResourceNameHash",
         [](int h) { return text(static_cast<int>(getResourceNameHash(h))); },
         "0",
         {}},
        {"isResourceReady", [](int h) { return text(isResourceReady(h)); }, "false", {}},
        {"setResourceLoadState",
         [](int h) { return setResourceLoadState(h, true, true), std::string(); },
         "",
         {}},
        {"updateTextureData", [](int h) { return updateTextureData(h, "abcd", 4), std::string(); }, "", {}},
        {"getFontGlyph",
         [&f](int h)
         {
             // Five untouched sevens add up to 35, so the expected "35" means that a bad font
             // leaves the outputs as they were.
             getFontGlyph(h, 65, &f[0], &f[1], &f[2], &f[3], &f[4]);
             return text(static_cast<int>(f[0] + f[1] + f[2] + f[3] + f[4]));
         },
         "35",
         {}},
        {"setMaterialSampler",
         [](int h) { return setMaterialSampler(h, "albedoMap", h), std::string(); },
         "",
         {}},
        {"getMaterialSampler", [](int h) { return text(getMaterialSampler(h, "albedoMap")); }, "0", {}},
        {"getAnimEntityTransform",
         [](int h) { return text(getAnimEntityTransform(h, "e", 0, nullptr, nullptr, 0, nullptr, nullptr)); },
         "false",
         {}},
        {"getResourcePackCount", [](int h) { return text(getResourcePackCount(h)); }, "0", {}},
        {"isResourceInPack", [](int h) { return text(isResourceInPack(h, 1)); }, "false", {}},
        {"findResourcePack",
         [](int h) { return text(findResourcePack(h, 1)); },
         text(RESOURCE_PACK_NONE),
         {}},
        {"getResourcePack", [](int h) { return text(getResourcePack(h, 0)); }, text(RESOURCE_PACK_NONE), {}},
        {"addResourcePack", [](int h) { return addResourcePack(h, 1), std::string(); }, "", {}},
        {"removeResourcePackAt", [](int h) { return removeResourcePackAt(h, 0), std::string(); }, "", {}},
        {"renumberResourcePacks", [](int h) { return renumberResourcePacks(h, 0), std::string(); }, "", {}},
    };
    check(cases, badResources_);
    // Nothing above changed the list.
    EXPECT_EQ(getNextResource(0), 1);
    // The walk steps over the deleted slot and ends with 0: from 0 to 1, on to the kept resource,
    // then to the end.
    EXPECT_EQ(getNextResource(1), validResource_);
    EXPECT_EQ(getNextResource(validResource_), 0);
}

// Covers handles in the role of the node itself and in that of the parent. removeNode is the odd
// one: it announces the removal before it checks the handle, so a bad one queues two messages.
TEST_F(BadHandleTest, NodeFunctions)
{
    // A lambda cannot capture a member by itself, hence the local copy. Relocating needs a valid
    // node here, or the call would fail on the node before it looked at the parent.
    const NodeHandle valid = validNode_;
    const std::vector<Case> cases = {
        {"addGroupNode",
         [](int h) { return text(addGroupNode(h, "n")); },
         "0",
         {"Invalid parent node handle %i in addGroupNode"}},
        {"addLightNode",
         [](int h) { return text(addLightNode(h, "n", 0, "", "")); },
         "0",
         {"Invalid parent node handle %i in addLightNode"}},
        {"addCameraNode",
         [](int h) { return text(addCameraNode(h, "n", 0)); },
         "0",
         {"Invalid parent node handle %i in addCameraNode"}},
        {"addNodes",
         [](int h) { return text(addNodes(h, 1)); },
         "0",
         {"Invalid parent node handle %i in addNodes"}},
        {"removeNode",
         [](int h) { return text(removeNode(h)); },
         "false",
         {"Removing node %i", "Invalid node handle %i in removeNode"}},
        {"relocateNode",
         [](int h) { return text(relocateNode(h, 1)); },
         "false",
         {"Invalid node handle %i in relocateNode"}},
        {"relocateNode (parent)",
         [valid](int h) { return text(relocateNode(valid, h)); },
         "false",
         {"Invalid parent node handle %i in relocateNode"}},
        {"getNodeParent",
         [](int h) { return text(getNodeParent(h)); },
         "0",
         {"Invalid node handle %i in getNodeParent"}},
        {"getNodeName",
         [](int h) { return text(getNodeName(h)); },
         "\"\"",
         {"Invalid node handle %i in getNodeName"}},
        {"setNodeActivation",
         [](int h) { return text(setNodeActivation(h, false)); },
         "false",
         {"Invalid node handle %i in setNodeActivation"}},
        {"setNodeTransform",
         [](int h) { return text(setNodeTransform(h, 0, 0, 0, 0, 0, 0, 1, 1, 1)); },
         "false",
         {"Invalid node handle %i in setNodeTransform"}},
        {"getNodeTransformMatrices",
         [](int h)
         {
             // Starting from null, the expected "falsenullnull" shows that no matrix pointer is
             // handed out along with the failure.
             const float* rel = nullptr;
             const float* abs = nullptr;
             return text(getNodeTransformMatrices(h, &rel, &abs)) + text(rel) + text(abs);
         },
         "falsenullnull",
         {"Invalid node handle %i in getNodeTransformMatrices"}},
        {"getNodeBB",
         [](int h)
         {
             // The 5 must survive, so a refused call leaves the box alone. The null maximum is
             // never reached either, because the handle is checked first.
             float min[3] = {5, 5, 5};
             return text(getNodeBB(h, min, nullptr)) + text(static_cast<int>(min[0]));
         },
         "false5",
         {"Invalid node handle %i in getNodeBB"}},
        {"setNodeParamf",
         [](int h) { return text(setNodeParamf(h, 501, 1.0f)); },
         "false",
         {"Invalid node handle %i in setNodeParamf"}},
        {"getNodeParami",
         [](int h) { return text(getNodeParami(h, 200)); },
         text(NODE_PARAM_NONE),
         {"Invalid node handle %i in getNodeParami"}},
        {"setNodeParami",
         [](int h) { return text(setNodeParami(h, 200, 1)); },
         "false",
         {"Invalid node handle %i in setNodeParami"}},
        {"findNodes",
         [](int h) { return text(findNodes(h, "", 0)); },
         "0",
         {"Invalid node handle %i in findNodes"}},
        {"setupModelAnimStage",
         [](int h) { return text(setupModelAnimStage(h, 0, 0, "", false)); },
         "false",
         {"Invalid Model node handle %i in setupModelAnimStage"}},
        {"setModelAnimParams",
         [](int h) { return text(setModelAnimParams(h, 0, 0, 1)); },
         "false",
         {"Invalid Model node handle %i in setModelAnimParams"}},
        {"getModelAnimStage",
         [](int h)
         {
             // The reverse of getNodeBB: the outputs start as 9, "x" and true, and must come back
             // as 0, null and false. Callers can thus read them after a failure.
             ResourceHandle animation = 9;
             const char* start = "x";
             bool additive = true;
             getModelAnimStage(h, 0, &animation, &start, &additive);
             return text(animation) + text(start) + text(additive);
         },
         "0nullfalse",
         {"Invalid Model node handle %i in getModelAnimStage"}},
        {"setupCameraView",
         [](int h) { return text(setupCameraView(h, 45, 1, 0.1f, 100)); },
         "false",
         {"Invalid Camera node handle %i in setupCameraView"}},
        {"getCameraProjectionMatrix",
         [](int h)
         {
             // Filled only to give the call a valid target; its content is not compared.
             float m[16] = {};
             return text(getCameraProjectionMatrix(h, m));
         },
         "false",
         {"Invalid Camera node handle %i in getCameraProjectionMatrix"}},
        {"advanceEmitterTime",
         [](int h) { return text(advanceEmitterTime(h, 0.5f)); },
         "false",
         {"Invalid Emitter node handle %i in advanceEmitterTime"}},
        // The silent ones.
        {"isNodeValid", [](int h) { return text(isNodeValid(h)); }, "false", {}},
        {"updateNode", [](int h) { return updateNode(h), std::string(); }, "", {}},
        {"render", [](int h) { return text(render(h)); }, "false", {}},
        {"findBillboard", [](int h) { return text(static_cast<const void*>(findBillboard(h))); }, "null", {}},
        {"removeBillboard", [](int h) { return removeBillboard(h), std::string(); }, "", {}},
        {"setBillboardFlag", [](int h) { return setBillboardFlag(h, 1), std::string(); }, "", {}},
    };
    check(cases, badNodes_);
    // The root and the two kept groups. A failed add that still left a node under the root, or a
    // failed remove that took one away, would change the count.
    EXPECT_EQ(findNodes(1, "", 0), 3);
}

// These handles name something that exists, so only the check of the type can refuse them. The
// typed messages are the same as for handles that name nothing.
TEST_F(BadHandleTest, TypedChecksRefuseAValidHandleOfAnotherType)
{
    const NodeHandle group = validNode_;
    const ResourceHandle texture = validResource_;
    const std::vector<Case> nodeCases = {
        {"setupModelAnimStage",
         [](int h) { return text(setupModelAnimStage(h, 0, 0, "", false)); },
         "false",
         {"Invalid Model node handle %i in setupModelAnimStage"}},
        {"setupCameraView",
         [](int h) { return text(setupCameraView(h, 45, 1, 0.1f, 100)); },
         "false",
         {"Invalid Camera node handle %i in setupCameraView"}},
        {"getCameraProjectionMatrix",
         [](int h)
         {
             float m[16] = {};
             return text(getCameraProjectionMatrix(h, m));
         },
         "false",
         {"Invalid Camera node handle %i in getCameraProjectionMatrix"}},
        {"advanceEmitterTime",
         [](int h) { return text(advanceEmitterTime(h, 1)); },
         "false",
         {"Invalid Emitter node handle %i in advanceEmitterTime"}},
        {"render", [](int h) { return text(render(h)); }, "false", {}},
    };
    // A list of one: the group is neither a model, a camera nor an emitter.
    check(nodeCases, {group});
    // The parent is the valid node 1 throughout, so the adding functions get as far as the
    // resource. The light and camera messages say "resource" without "handle". getEIATexture is
    // silent for a wrong type, though it reports a handle that names nothing.
    const std::vector<Case> resourceCases = {
        {"getPipelineRenderTargetData",
         [](int h)
         { return text(getPipelineRenderTargetData(h, "t", 0, nullptr, nullptr, nullptr, nullptr, 0)); },
         "false",
         {"Invalid Pipeline resource handle %i in getPipelineRenderTargetData"}},
        {"showOverlay",
         [](int h) {
             return showOverlay(0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, h, 0),
                    std::string();
         },
         "",
         {"Invalid Material resource handle %i in showOverlay"}},
        {"addNodes",
         [](int h) { return text(addNodes(1, h)); },
         "0",
         {"Invalid SceneGraph resource handle %i in addNodes"}},
        {"addLightNode",
         [](int h) { return text(addLightNode(1, "l", h, "", "")); },
         "0",
         {"Invalid Material resource %i in addLightNode"}},
        {"addCameraNode",
         [](int h) { return text(addCameraNode(1, "c", h)); },
         "0",
         {"Invalid Pipeline resource %i in addCameraNode"}},
        {"getEIATexture", [](int h) { return text(getEIATexture(h, 0)); }, "0", {}},
        {"getMaterialSampler", [](int h) { return text(getMaterialSampler(h, "albedoMap")); }, "0", {}},
        {"getAnimEntityTransform",
         [](int h) { return text(getAnimEntityTransform(h, "e", 0, nullptr, nullptr, 0, nullptr, nullptr)); },
         "false",
         {}},
    };
    check(resourceCases, {texture});

    // A null value is refused after the handle check.
    EXPECT_FALSE(setResourceParamstr(texture, 1, nullptr));
    // The same null value with a bad handle brought only the handle message in ResourceFunctions,
    // which fixes the order of the two checks.
    EXPECT_EQ(messages(), std::vector<std::string>{"Invalid value for setResourceParamstr: NULL"});
}
