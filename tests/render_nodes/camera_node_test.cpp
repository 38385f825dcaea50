/*
 * Checks camera nodes from three sides: numbered parameters set through handles, attributes parsed
 * into a template, and a scene graph text turned into nodes. The fixture gives each test a
 * pipeline and a camera below node 1, and the tests compare what the API returns with the fields
 * of the CameraNode behind the handle. Plane values set by parameter mark the node dirty; the view
 * matrix, position and frustum follow at the next scene update, so a test has to update before it
 * reads them from the node. The last test also covers a light made from the same text.
 */
#include "engine/render/api/render_core.h"
#include "engine/render/device/render_device.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

class CameraNodeTest : public RenderCoreTest
{
  protected:
    // The pipeline comes first because the camera is made with its handle. The closing messages()
    // drops what the setup logged, so tests that compare the whole message list see only their
    // own. If the camera can't be made, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        pipeline_ = addResource(RESOURCE_PIPELINE, "pipelines/main.epi", 0);
        camera_ = addCameraNode(1, "eye", pipeline_);
        ASSERT_NE(camera_, 0);
        messages();
    }

    CameraNode* camera() const { return static_cast<CameraNode*>(coreSceneManager()->resolveNode(camera_)); }

    // The projection as the API hands it out (the scene is updated first).
    std::vector<float> projection() const
    {
        // Filled with -99 so that an element the call leaves unwritten shows up in the comparison.
        std::vector<float> m(16, -99.0f);
        EXPECT_TRUE(getCameraProjectionMatrix(camera_, m.data()));
        return m;
    }

    // Relies on the six plane ids being consecutive from 603 in the order left, right, bottom,
    // top, near, far.
    void setPlanes(float l, float r, float b, float t, float n, float f)
    {
        const float values[6] = {l, r, b, t, n, f};
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(setNodeParamf(camera_, 603 + i, values[i]));
    }

    ResourceHandle pipeline_ = 0;
    NodeHandle camera_ = 0;
};

TEST_F(CameraNodeTest, PerspectiveAndOrthographicProjections)
{
    setPlanes(-1, 1, -1, 1, 1, 3);
    std::vector<float> m = projection();
    // With n = 1 and f = 3: element 0 is 2n / (r - l) = 1, element 10 is -(f + n) / (f - n) = -2,
    // and element 14 is -2fn / (f - n) = -3.
    const std::vector<float> perspective = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], perspective[i]) << "element " << i;

    // Off-centre planes move elements 8 and 9.
    setPlanes(0, 2, -1, 3, 1, 3);
    // Element 8 is (r + l) / (r - l) = 2 / 2, and element 9 is (t + b) / (t - b) = 2 / 4.
    m = projection();
    EXPECT_FLOAT_EQ(m[8], 1.0f);
    EXPECT_FLOAT_EQ(m[9], 0.5f);

    EXPECT_TRUE(setNodeParami(camera_, 609, 1));
    setPlanes(-2, 2, -1, 1, 0, 10);
    m = projection();
    // Here element 0 is 2 / (r - l) = 0.5, element 10 is -2 / (f - n) = -0.2 and element 14 is -(f
    // + n) / (f - n) = -1. A near plane of 0 is fine in this form, as nothing is multiplied or
    // divided by n alone.
    const std::vector<float> ortho = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.2f, 0, 0, 0, -1, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], ortho[i]) << "element " << i;

    // Only 1 means orthographic.
    EXPECT_TRUE(setNodeParami(camera_, 609, 2));
    // The set call above reports success although the value 2 is stored as 0, so reading back is
    // the only way to notice. Element 11 at -1 marks the perspective form.
    EXPECT_EQ(getNodeParami(camera_, 609), 0);
    EXPECT_FLOAT_EQ(projection()[11], -1.0f);
}

TEST_F(CameraNodeTest, SetupViewGivesThePlanesOfTheFieldOfView)
{
    CameraNode* c = camera();
    EXPECT_FLOAT_EQ(c->rightPlane, 0.05522846f); // the template's planes
    // The angle is the full vertical one: top = 0.1 * tan(22.5 degrees) = 0.0414214, and right =
    // top * 4 / 3 = 0.0552285. Left and bottom mirror them.
    EXPECT_TRUE(setupCameraView(camera_, 45.0f, 4.0f / 3.0f, 0.1f, 1000.0f));
    EXPECT_NEAR(c->leftPlane, -0.05522846f, 1e-7f);
    EXPECT_NEAR(c->rightPlane, 0.05522846f, 1e-7f);
    EXPECT_NEAR(c->bottomPlane, -0.04142135f, 1e-7f);
    EXPECT_NEAR(c->topPlane, 0.04142135f, 1e-7f);
    EXPECT_TRUE(setupCameraView(camera_, 45.0f, 1.333f, 0.1f, 1000.0f));
    EXPECT_NEAR(c->rightPlane, 0.0552147f, 1e-7f);
    EXPECT_FLOAT_EQ(c->fov, 45.0f);
    EXPECT_FLOAT_EQ(c->aspect, 1.333f);

    // The projection follows and the orthographic flag stays.
    setNodeParami(camera_, 609, 1);
    EXPECT_TRUE(setupCameraView(camera_, 90.0f, 1.0f, 1.0f, 3.0f));
    EXPECT_EQ(getNodeParami(camera_, 609), 1);
    EXPECT_FLOAT_EQ(projection()[0], 1.0f); // 2 / (r - l), r = tan(45) * 1
}

TEST_F(CameraNodeTest, UpdateDerivesViewPositionAndFrustum)
{
    setNodeTransform(camera_, 0, 0, 10, 0, 0, 0, 1, 1, 1);
    setPlanes(-1, 1, -1, 1, 1, 100);
    // The fields read below are derived here; unlike projection(), reading them from the node
    // triggers no update.
    updateSceneGraph();
    CameraNode* c = camera();
    EXPECT_FLOAT_EQ(c->position.z, 10.0f);
    EXPECT_FLOAT_EQ(c->viewMatrix.m[14], -10.0f);
    EXPECT_FLOAT_EQ(c->frustum.getOrigin().z, 10.0f);
    BoundingBox inside;
    // The camera sits at z = 10 and looks along -z, so this box lies 9 to 10 units ahead, between
    // near 1 and far 100. The second box, at z 20 to 21, is behind the eye.
    inside.min = Vec3(-0.5f, -0.5f, 0);
    inside.max = Vec3(0.5f, 0.5f, 1);
    BoundingBox behind;
    behind.min = Vec3(-0.5f, -0.5f, 20);
    behind.max = Vec3(0.5f, 0.5f, 21);
    EXPECT_FALSE(c->frustum.cullBox(inside));
    EXPECT_TRUE(c->frustum.cullBox(behind));
}

TEST_F(CameraNodeTest, PipelineParameterNeedsAPipeline)
{
    const ResourceHandle other = addResource(RESOURCE_PIPELINE, "pipelines/other.epi", 0);
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    messages();
    const std::string refused = "Invalid Pipeline resource for Camera node " + std::to_string(camera_);
    EXPECT_EQ(getNodeParami(camera_, 600), pipeline_);
    EXPECT_TRUE(setNodeParami(camera_, 600, other));
    EXPECT_EQ(getNodeParami(camera_, 600), other);
    // No handle, a handle of the wrong type and one that names nothing are all refused with one
    // message, and the old pipeline stays. The output texture below differs: there 0 and an
    // unknown handle clear it.
    for (int bad : {0, texture, other + 100})
    {
        EXPECT_FALSE(setNodeParami(camera_, 600, bad)) << bad;
        EXPECT_EQ(messages(), std::vector<std::string>{refused}) << bad;
    }
    EXPECT_EQ(getNodeParami(camera_, 600), other);
}

TEST_F(CameraNodeTest, OutputTextureParameterTakesTwoDimensionalTexturesOnly)
{
    const ResourceHandle cube = addResource(RESOURCE_TEXTURE, "cube", 0); // unloaded textures are cube maps
    const ResourceHandle flat = addResource(RESOURCE_TEXTURE, "flat", 0);
    static_cast<TextureResource*>(coreResourceManager()->resolve(flat))->kind = TEXTURE_KIND_2D;
    messages();
    const std::string refused = "Invalid Texture resource for Camera node " + std::to_string(camera_);

    EXPECT_TRUE(setNodeParami(camera_, 601, flat));
    EXPECT_EQ(getNodeParami(camera_, 601), flat);
    // An existing resource of the wrong kind or type is refused and the flat texture stays.
    EXPECT_FALSE(setNodeParami(camera_, 601, cube));
    EXPECT_FALSE(setNodeParami(camera_, 601, pipeline_));
    EXPECT_EQ(messages(), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(getNodeParami(camera_, 601), flat);

    EXPECT_TRUE(setNodeParami(camera_, 601, flat + 50)); // past the end: cleared
    EXPECT_EQ(getNodeParami(camera_, 601), 0);
    EXPECT_TRUE(setNodeParami(camera_, 601, flat));
    EXPECT_TRUE(setNodeParami(camera_, 601, 0));
    EXPECT_EQ(getNodeParami(camera_, 601), 0);
}

TEST_F(CameraNodeTest, IntegerAndFloatParameters)
{
    EXPECT_TRUE(setNodeParami(camera_, 602, 1));
    EXPECT_EQ(getNodeParami(camera_, 602), 1);
    EXPECT_TRUE(setNodeParami(camera_, 611, 1));
    EXPECT_EQ(getNodeParami(camera_, 611), 1);
    EXPECT_TRUE(camera()->noEnvironment);
    EXPECT_TRUE(setNodeParami(camera_, 611, 3));
    EXPECT_EQ(getNodeParami(camera_, 611), 0);

    for (int param = 603; param <= 608; ++param)
    {
        // The update clears the dirty flag left by the previous round, so the flag checked below
        // can only come from this one set call.
        updateSceneGraph();
        EXPECT_TRUE(setNodeParamf(camera_, param, 0.25f * param));
        EXPECT_FLOAT_EQ(camera()->getParamf(param), 0.25f * param);
        EXPECT_TRUE(camera()->dirty) << param;
    }
    EXPECT_FALSE(setNodeParamf(camera_, 501, 1.0f)); // a Light's id: the base refuses
}

TEST_F(CameraNodeTest, ElementAttributesBecomeTheTemplate)
{
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "textures/mirror", 0);
    // The texture was added beforehand because parse only looks it up, while the pipeline is added
    // by parse itself.
    NodeAttributeMap attributes = {{"pipeline", "pipelines/mirror.epi"},
                                   {"outputTex", "textures/mirror"},
                                   {"outputBufferIndex", "1"},
                                   {"leftPlane", "-2"},
                                   {"farPlane", "50"},
                                   {"orthographic", "TRUE"}};
    std::unique_ptr<SceneNodeTemplate> tpl(CameraNode::parse(attributes, *coreResourceManager()));
    ASSERT_NE(tpl, nullptr);
    const CameraNodeTemplate& cam = static_cast<const CameraNodeTemplate&>(*tpl);
    Resource* pipeline = coreResourceManager()->findByName(PipelineResource::TYPE, "pipelines/mirror.epi");
    ASSERT_NE(pipeline, nullptr);
    // The template holds the pipeline without a user reference, since no API caller asked for it.
    EXPECT_EQ(pipeline->userRefs, 0);
    EXPECT_EQ(cam.pipeline.get(), pipeline);
    EXPECT_EQ(cam.outputTexture.handle(), texture);
    EXPECT_EQ(cam.outputBufferIndex, 1);
    EXPECT_FLOAT_EQ(cam.leftPlane, -2.0f);
    EXPECT_FLOAT_EQ(cam.rightPlane, 0.05522846f);
    EXPECT_FLOAT_EQ(cam.farPlane, 50.0f);
    EXPECT_TRUE(cam.orthographic);
    EXPECT_FALSE(cam.occlusionCulling);

    // An output texture that does not exist is not added.
    attributes["outputTex"] = "textures/none";
    // The old template is deleted here, so cam must not be used from this point on.
    tpl.reset(CameraNode::parse(attributes, *coreResourceManager()));
    ASSERT_NE(tpl, nullptr);
    EXPECT_FALSE(static_cast<const CameraNodeTemplate&>(*tpl).outputTexture);
    EXPECT_EQ(coreResourceManager()->findByName(TextureResource::TYPE, "textures/none"), nullptr);

    attributes.erase("pipeline");
    // The pipeline attribute is required: without it there is no template, and so nothing to free.
    EXPECT_EQ(CameraNode::parse(attributes, *coreResourceManager()), nullptr);
}

TEST_F(CameraNodeTest, SceneGraphFilesMakeLightsAndCamerasWithTheirAttributes)
{
    const std::string text = R"(<Group name="room">
        <Camera name="fileEye" pipeline="pipelines/file.epi" nearPlane="0.5" orthographic="1" tz="4" />
        <Light name="lamp" lightingContext="LIT" shadowContext="SHD" radius="12" fov="200" col_B="0.25" />
    </Group>)";
    const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, "models/room.emo", 0);
    ASSERT_TRUE(loadResource(graph, text.c_str(), static_cast<int>(text.size()) + 1));
    ASSERT_NE(addNodes(1, graph), 0);
    ASSERT_EQ(findNodes(1, "fileEye", NODE_CAMERA), 1);
    const NodeHandle eye = getNodeFindResult(0);
    ASSERT_EQ(findNodes(1, "lamp", NODE_LIGHT), 1);
    const NodeHandle lamp = getNodeFindResult(0);

    EXPECT_EQ(getNodeParami(eye, 600), findResource(RESOURCE_PIPELINE, "pipelines/file.epi"));
    EXPECT_EQ(getNodeParami(eye, 609), 1);
    std::vector<float> m(16);
    ASSERT_TRUE(getCameraProjectionMatrix(eye, m.data()));
    // The orthographic element 10 again, with near 0.5 from the file and far 1000 from the
    // template's default.
    EXPECT_FLOAT_EQ(m[10], -2.0f / (1000.0f - 0.5f));
    const float* absolute = nullptr;
    ASSERT_TRUE(getNodeTransformMatrices(eye, nullptr, &absolute));
    EXPECT_FLOAT_EQ(absolute[14], 4.0f);

    LightNode* light = static_cast<LightNode*>(coreSceneManager()->resolveNode(lamp));
    EXPECT_FLOAT_EQ(light->getParamf(501), 12.0f);
    // A cone of 200 degrees is kept as written, not cut to 180.
    EXPECT_FLOAT_EQ(light->getParamf(502), 200.0f);
    EXPECT_FLOAT_EQ(light->getParamf(505), 0.25f);
    EXPECT_EQ(light->lightingContext, "LIT");
}

} // namespace
