/*
 * Drives the render core through its handle-based calls and then looks behind them, resolving
 * handles to the real nodes and resources to check fields and reference counts. The process has
 * one core at a time, so a test that releases the core the fixture gave it starts another before
 * it ends. Adding, refusing and failing show in the return value and in the queued texts, which
 * messages() hands over and empties; tests therefore call it once to drop setup noise before the
 * step they check. The log hook and the shadow level live outside the core and are tested without
 * the fixture.
 */
#include "engine/render/api/render_core.h"
#include "engine/render/core/core_state.h"
#include "engine/render/core/engine_log_hook.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/animation_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Gets the typed object behind a handle, so that a test can fill in fields directly instead of
// loading data. The manager keeps ownership: the pointer must not be deleted, nor used after the
// resource or the core is gone.
template <class T> T* resource(ResourceHandle h)
{
    return resourceAs<T>(coreResourceManager()->resolve(h));
}

} // namespace

// A second start returns true but must leave the running core as it is; only a release followed by
// a start gives an empty one.
TEST_F(RenderCoreTest, RepeatedStartKeepsEverythingAndReleaseClearsIt)
{
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    addGroupNode(1, "g");
    EXPECT_TRUE(initRenderCoreWithoutRenderer());
    EXPECT_STREQ(getResourceName(texture), "t");
    // The count of 2 is the root plus the group "g". After the release and the new start it is 1,
    // the root alone.
    EXPECT_EQ(findNodes(1, "", 0), 2);

    releaseRenderCore();
    EXPECT_FALSE(isRenderCoreInitialised());
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    // 0 is the "no resource" handle, so asking for the first one and getting 0 means that the
    // texture went with the old core.
    EXPECT_EQ(getNextResource(0), 0);
    EXPECT_EQ(findNodes(1, "", 0), 1);
    EXPECT_STREQ(getNodeName(1), "RootNode");
    EXPECT_STREQ(getVersionString(), "Vantor 1.0.0 Beta3");
}

namespace
{

// Global because the hook is a plain function without a user pointer, so it has nowhere else to
// put its lines.
std::vector<std::string> gEngineLogLines;
// The text arrives with its arguments already filled in. Level and text are joined, so that one
// comparison checks both: level 2 with "started %d" and 1 gives "2:started 1".
void RecordEngineLog(int level, const char* text)
{
    gEngineLogLines.push_back(std::to_string(level) + ":" + text);
}

} // namespace

// The host hands its shadow level and engine log over whether or not the core runs (the Root component may
// set the level before the core starts): what it set before a start holds after it, and what it set while a
// core ran outlives the release.
TEST(RenderCoreSettings, HoldAcrossTheCoresStartAndRelease)
{
    // The list outlives the test, so a repeated run in the same process would otherwise begin with
    // the lines of the run before.
    gEngineLogLines.clear();
    setRenderCoreShadowLevel(1);
    setRenderCoreEngineLog(RecordEngineLog);
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    EXPECT_EQ(getRenderCoreShadowLevel(), 1);
    render_core::writeEngineLog(2, "started %d", 1);

    // Set while the core runs and read once it is gone, then read again in the next core: the 0
    // has to survive both steps.
    setRenderCoreShadowLevel(0);
    releaseRenderCore();
    EXPECT_EQ(getRenderCoreShadowLevel(), 0);
    // No core runs at this point, yet the line must still reach the hook.
    render_core::writeEngineLog(2, "released %d", 2);
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    EXPECT_EQ(getRenderCoreShadowLevel(), 0);
    render_core::writeEngineLog(1, "restarted %d", 3);

    // A null hook turns the forwarding off, which is why "dropped" is missing from the list
    // compared at the end.
    setRenderCoreEngineLog(nullptr);
    render_core::writeEngineLog(2, "dropped");
    setRenderCoreShadowLevel(2);
    releaseRenderCore();
    EXPECT_EQ(getRenderCoreShadowLevel(), 2);
    EXPECT_EQ(gEngineLogLines, (std::vector<std::string>{"2:started 1", "2:released 2", "1:restarted 3"}));
}

TEST_F(RenderCoreTest, EveryTypeIsRegisteredWithItsName)
{
    // Pairs each type number with the name that the "Adding ..." message uses. The numbers have
    // gaps, so they can't be replaced by a running index.
    const struct
    {
        int type;
        const char* typeString;
    } types[] = {{1, "SceneGraph"}, {2, "Geometry"}, {3, "Animation"}, {4, "Material"},
                 {5, "Code"},       {6, "Shader"},   {7, "Texture"},   {8, "ParticleEffect"},
                 {9, "Pipeline"},   {11, "Eia"},     {14, "Esa"},      {16, "Efo"},
                 {19, "Efi"}};
    for (const auto& t : types)
    {
        // The same name "r" serves for every type. Each call must still give a resource of the
        // type asked for, so a name is looked up within its type and not across all of them.
        const ResourceHandle h = addResource(t.type, "r", 0);
        ASSERT_NE(h, 0) << t.typeString;
        EXPECT_EQ(getResourceType(h), t.type);
        // The earlier rounds' messages have been taken already, so exactly one text may be waiting
        // here.
        EXPECT_EQ(messages(),
                  std::vector<std::string>{std::string("Adding ") + t.typeString + " resource 'r'"});
    }
    // Numbers below, between and above the registered ones: each must be refused with handle 0.
    for (int notAType : {0, 10, 12, 13, 15, 17, 20})
        EXPECT_EQ(addResource(notAType, "r", 0), 0) << notAType;
    // Node type numbers start at 1 and the array at 0, hence id - 1: "Group" is 1 and "Emitter" is
    // 7. Looking up by name and by number must end at the same registration.
    const char* nodeTypes[] = {"Group", "Model", "Mesh", "Joint", "Light", "Camera", "Emitter"};
    for (int id = 1; id <= 7; ++id)
        EXPECT_EQ(coreSceneManager()->findType(nodeTypes[id - 1]), coreSceneManager()->findType(id)) << id;
}

// Each layer finds the running core's part of its own, the nodes find no renderer's services in a core
// without one, and after the release none of them names a deleted part.
TEST_F(RenderCoreTest, EachLayerReachesTheRunningCoresPartsAndNoneAfterTheRelease)
{
    ASSERT_NE(renderCore(), nullptr);
    // The accessors must give the very objects the core owns, so addresses are compared, not
    // contents.
    EXPECT_EQ(coreEngineConfig(), renderCore()->engineConfig.get());
    EXPECT_EQ(coreMessageQueue(), renderCore()->messageQueue.get());
    EXPECT_EQ(coreStatManager(), renderCore()->statManager.get());
    EXPECT_EQ(coreResourceManager(), renderCore()->resourceManager.get());
    EXPECT_EQ(coreSceneManager(), renderCore()->sceneManager.get());
    // The core was started without a renderer, so null is the right answer here and in the root
    // node's services below.
    EXPECT_EQ(coreRenderer(), nullptr);
    EXPECT_EQ(coreSceneManager()->root()->renderServices(), nullptr);
    const NodeHandle camera = addCameraNode(1, "c", 0);
    // Switching occlusion culling on is accepted, but the set is something the renderer's services
    // would hand out. Without them the camera must stay at -1, no set, and not fail.
    ASSERT_TRUE(setNodeParami(camera, CAMERA_PARAM_OCCLUSION_CULLING, 1));
    EXPECT_EQ(static_cast<CameraNode*>(coreSceneManager()->resolveNode(camera))->occlusionSet, -1);

    releaseRenderCore();
    // The accessors have to fall back to null at the release; one that kept its old address would
    // point at a deleted object.
    EXPECT_EQ(coreEngineConfig(), nullptr);
    EXPECT_EQ(coreMessageQueue(), nullptr);
    EXPECT_EQ(coreStatManager(), nullptr);
    EXPECT_EQ(coreResourceManager(), nullptr);
    EXPECT_EQ(coreSceneManager(), nullptr);
    // The test began with a running core, so it leaves one running.
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
}

TEST_F(RenderCoreTest, RendererFunctionsDoNothingWithoutARenderer)
{
    const ResourceHandle material = addResource(RESOURCE_MATERIAL, "m", 0);
    // Both overlay calls get a valid material, so that the missing renderer is the only reason for
    // them to do nothing.
    drawOverlayText("Hi", 0, 0, 0.1f, 1, 1, 1, material, 0);
    showOverlay(0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, material, 0);
    resize(0, 0, 640, 480, true);
    clearOverlays();
    // A stored overlay would need its material to stay alive. A count of 0 shows that neither call
    // kept hold of it.
    EXPECT_EQ(coreResourceManager()->resolve(material)->internalRefs, 0);
    releaseRenderCore();
    resize(0, 0, 640, 480, true); // before a start: nothing
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
}

TEST_F(RenderCoreTest, TypedNodeConstructors)
{
    const ResourceHandle material = addResource(RESOURCE_MATERIAL, "m", 0);
    const ResourceHandle pipeline = addResource(RESOURCE_PIPELINE, "p", 0);
    // Drops the two "Adding" texts of the resources, so that the next check sees the light's
    // message alone.
    messages();

    const NodeHandle light = addLightNode(1, "lamp", material, "LIGHTING", "SHADOWMAP");
    ASSERT_NE(light, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Adding Light node 'lamp'"});
    // The cast has no check of its own; it is valid because addLightNode has just made this node.
    const LightNode* lamp = static_cast<LightNode*>(coreSceneManager()->resolveNode(light));
    EXPECT_EQ(lamp->material.handle(), material);
    EXPECT_EQ(lamp->lightingContext, "LIGHTING");
    EXPECT_FLOAT_EQ(lamp->radius, 100.0f);
    // The template's reference went with the template; the node holds its own.
    EXPECT_EQ(coreResourceManager()->resolve(material)->internalRefs, 1);

    // No resource at all counts as none.
    const NodeHandle bare = addLightNode(1, "bare", 999, nullptr, nullptr);
    // Handle 999 names no resource. The light is still made, with an empty material and with null
    // accepted for both contexts.
    ASSERT_NE(bare, 0);
    EXPECT_FALSE(static_cast<LightNode*>(coreSceneManager()->resolveNode(bare))->material);

    // The camera hangs below the light, not below the root. The clean-up at the end relies on
    // this.
    const NodeHandle camera = addCameraNode(light, "cam", pipeline);
    ASSERT_NE(camera, 0);
    EXPECT_EQ(getNodeParent(camera), light);
    EXPECT_EQ(static_cast<CameraNode*>(coreSceneManager()->resolveNode(camera))->pipeline.handle(), pipeline);
    EXPECT_TRUE(setupCameraView(camera, 60, 1.5f, 0.5f, 200));
    float projection[16];
    EXPECT_TRUE(getCameraProjectionMatrix(camera, projection));
    // A missing output array is answered with false instead of being written to.
    EXPECT_FALSE(getCameraProjectionMatrix(camera, nullptr));

    // Null names count as "".
    const NodeHandle unnamed = addGroupNode(1, nullptr);
    EXPECT_STREQ(getNodeName(unnamed), "");

    // Removing the nodes lets their resources go.
    messages();
    // The camera is not removed by name: it goes with its parent light, and that frees the
    // pipeline it refers to.
    removeNode(light);
    removeNode(bare);
    // Gives up the hold that addResource gave the test. The nodes' references are gone by now, so
    // releaseUnusedResources can delete both resources, and the manager ends up empty.
    removeResource(material);
    removeResource(pipeline);
    releaseUnusedResources();
    EXPECT_EQ(getNextResource(0), 0);
}

TEST_F(RenderCoreTest, MaterialSamplersRebindEveryBindingOfTheName)
{
    const ResourceHandle mat = addResource(RESOURCE_MATERIAL, "m", 0);
    const ResourceHandle first = addResource(RESOURCE_TEXTURE, "first", 0);
    const ResourceHandle second = addResource(RESOURCE_TEXTURE, "second", 0);
    const ResourceHandle notTexture = addResource(RESOURCE_SHADER, "s", 0);
    MaterialResource* material = resource<MaterialResource>(mat);
    // "albedoMap" is bound twice, at index 0 and 2, with another name between them, so code that
    // stops at the first match is caught.
    material->samplers.push_back(MaterialSampler{"albedoMap", ResourceRef()});
    material->samplers.push_back(MaterialSampler{"normalMap", ResourceRef()});
    material->samplers.push_back(MaterialSampler{"albedoMap", ResourceRef()});
    messages();

    EXPECT_EQ(getMaterialSampler(mat, "albedoMap"), 0);
    setMaterialSampler(mat, "albedoMap", first);
    EXPECT_EQ(getMaterialSampler(mat, "albedoMap"), first);
    // Two references, one for each of the two bindings with that name.
    EXPECT_EQ(coreResourceManager()->resolve(first)->internalRefs, 2);
    setMaterialSampler(mat, "albedoMap", second);
    // Rebinding has to give back both references to the old texture, or it could never be
    // released.
    EXPECT_EQ(coreResourceManager()->resolve(first)->internalRefs, 0);
    EXPECT_EQ(coreResourceManager()->resolve(second)->internalRefs, 2);
    // getMaterialSampler returns a single handle for a name, so the second binding is checked in
    // the material itself.
    EXPECT_EQ(material->samplers[2].texture.handle(), second);
    EXPECT_EQ(getMaterialSampler(mat, "normalMap"), 0);

    // Names compare byte for byte; other types and null names change nothing.
    setMaterialSampler(mat, "ALBEDOMAP", first);
    setMaterialSampler(mat, "albedoMap", notTexture);
    setMaterialSampler(mat, nullptr, first);
    // Here the target is wrong: a texture handle is passed where the material belongs.
    setMaterialSampler(first, "albedoMap", second);
    EXPECT_EQ(getMaterialSampler(mat, "albedoMap"), second);
    EXPECT_EQ(getMaterialSampler(mat, nullptr), 0);
    // The refused calls are silent as well; none of them queues a message.
    EXPECT_TRUE(messages().empty());
}

// The frame is the time multiplied by the frame rate, with the fraction cut off. At 10 frames a
// second 150 ms is 1.5, so frame 1, and 300 ms would be frame 3, which is held at the last one, 2.
TEST_F(RenderCoreTest, AnimationEntitySamplesClampToTheLastFrame)
{
    const ResourceHandle h = addResource(RESOURCE_ANIMATION, "walk.ean", 0);
    AnimationResource* animation = resource<AnimationResource>(h);
    animation->framesPerSecond = 10.0f; // 100 ms per frame
    AnimationEntity moving;
    moving.name = "hip";
    for (int i = 0; i < 3; ++i)
    {
        AnimationFrame frame;
        // Frame i stands at x = i with the same turn in each, so x tells which frame was taken
        // while the angle must not change.
        frame.matrix = MakeTranslation(static_cast<float>(i), 0, 0) * Matrix4::rotation(0, 0, 0.5f);
        moving.frames.push_back(frame);
    }
    AnimationEntity still;
    still.name = "head";
    AnimationFrame only;
    only.matrix = MakeTranslation(0, 9, 0);
    still.frames.push_back(only);
    // "hip" comes second, so the lookup can't succeed by taking the first entity.
    animation->entities = {still, moving};

    const struct
    {
        // -1 ms is -0.01 frames and cuts to frame 0, but -100 ms is frame -1, which is out of
        // range and ends at the last frame.
        int timeMs;
        float x;
    } cases[] = {{0, 0}, {99, 0}, {150, 1}, {250, 2}, {300, 2}, {100000, 2}, {-1, 0}, {-100, 2}};
    for (const auto& c : cases)
    {
        // Starts at -1, which is no expected x, so an output left unwritten would show.
        float t[3] = {-1, -1, -1};
        float r[3] = {};
        ASSERT_TRUE(getAnimEntityTransform(h, "hip", c.timeMs, t, r, 0, nullptr, nullptr)) << c.timeMs;
        EXPECT_FLOAT_EQ(t[0], c.x) << c.timeMs;
        EXPECT_NEAR(r[2], 28.64789f, 1e-3f) << c.timeMs; // 0.5 rad in degrees
    }

    float tA[3], tB[3], rB[3];
    // One call samples the entity at two times. Outputs passed as null are skipped, and "head" has
    // one frame, so 5000 ms and 120 ms both give it.
    ASSERT_TRUE(getAnimEntityTransform(h, "head", 5000, tA, nullptr, 120, tB, rB));
    EXPECT_FLOAT_EQ(tA[1], 9.0f);
    EXPECT_FLOAT_EQ(tB[1], 9.0f);
    // Entity names are case-sensitive, so "Hip" does not find "hip".
    EXPECT_FALSE(getAnimEntityTransform(h, "Hip", 0, tA, nullptr, 0, nullptr, nullptr));
    EXPECT_FALSE(getAnimEntityTransform(h, nullptr, 0, tA, nullptr, 0, nullptr, nullptr));
}

TEST_F(RenderCoreTest, ModelAnimationStages)
{
    // The model is built from a template through the scene manager, and starts without any
    // animation stage set up.
    SceneNodeTemplate tpl(NODE_MODEL, "model");
    const NodeHandle model = coreSceneManager()->addNodes(coreSceneManager()->root(), tpl);
    const ResourceHandle animation = addResource(RESOURCE_ANIMATION, "a", 0);
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    messages();

    EXPECT_TRUE(setupModelAnimStage(model, 3, animation, "spine", true));
    ResourceHandle got = 0;
    const char* start = nullptr;
    bool additive = false;
    getModelAnimStage(model, 3, &got, &start, &additive);
    EXPECT_EQ(got, animation);
    EXPECT_STREQ(start, "spine");
    EXPECT_TRUE(additive);
    EXPECT_TRUE(setModelAnimParams(model, 3, 0.5f, 0.25f));
    // Stage 4 is within range but was never set up, so there is nothing for the parameters to act
    // on.
    EXPECT_FALSE(setModelAnimParams(model, 4, 0.5f, 0.25f));

    // Stage 16 and beyond: nothing is written.
    got = 77;
    getModelAnimStage(model, 16, &got, &start, &additive);
    EXPECT_EQ(got, 77);
    // Unlike stage 16, stage 5 exists and is merely empty, so the outputs are written, with 0 and
    // null.
    getModelAnimStage(model, 5, &got, &start, &additive);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(start, nullptr);
    EXPECT_FALSE(setupModelAnimStage(model, 16, animation, "", false));

    // A handle of the wrong type is refused with a message naming the node, while the stage number
    // out of range above is refused silently; the single expected text proves both.
    EXPECT_FALSE(setupModelAnimStage(model, 0, texture, "", false));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Invalid Animation resource for Model node " + std::to_string(model)});
    // Resource 0 is a valid request that clears the stage. The stage's reference to the animation
    // goes with it, as the count of 0 below shows.
    EXPECT_TRUE(setupModelAnimStage(model, 3, 0, "", false));
    getModelAnimStage(model, 3, &got, &start, &additive);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(coreResourceManager()->resolve(animation)->internalRefs, 0);
}

// A load that refuses its data leaves the resource counted as loaded (the base load marks it before the
// reader runs), so the failure is told apart by its own note, which the next load or an unload clears.
TEST_F(RenderCoreTest, AFailedLoadIsNotedUntilTheNextLoadOrUnload)
{
    const ResourceHandle material = addResource(RESOURCE_MATERIAL, "materials\\m.ema", 0);
    // Not well-formed XML, so the reader must refuse it, whereas the other text is a complete,
    // empty material.
    const std::string broken = "<<<<";
    const std::string whole = "<Material/>";
    EXPECT_FALSE(didResourceLoadFail(material));
    // The size passed counts the closing zero byte too: 5 for the four characters of the broken
    // text.
    EXPECT_FALSE(loadResource(material, broken.c_str(), static_cast<int>(broken.size()) + 1));
    EXPECT_TRUE(isResourceLoaded(material));
    EXPECT_TRUE(didResourceLoadFail(material));
    // Refused as loaded already: that says nothing of the data.
    EXPECT_FALSE(loadResource(material, whole.c_str(), static_cast<int>(whole.size()) + 1));
    EXPECT_TRUE(didResourceLoadFail(material));
    EXPECT_TRUE(unloadResource(material));
    EXPECT_FALSE(didResourceLoadFail(material));
    EXPECT_TRUE(loadResource(material, whole.c_str(), static_cast<int>(whole.size()) + 1));
    EXPECT_FALSE(didResourceLoadFail(material));
    // Unloaded once more, since a load into a loaded resource is refused before its data is looked
    // at and would not test the missing data.
    EXPECT_TRUE(unloadResource(material));
    // No data at all (a file not found) is a failed load too.
    EXPECT_FALSE(loadResource(material, nullptr, 0));
    EXPECT_TRUE(didResourceLoadFail(material));
}
