#include "engine/render/api/render_core.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

class LightNodeTest : public RenderCoreTest
{
  protected:
    LightNode* light(NodeHandle handle)
    {
        return static_cast<LightNode*>(coreSceneManager()->resolveNode(handle));
    }

    static void expectVec(const Vec3& actual, const Vec3& expected, int index = -1)
    {
        EXPECT_EQ(actual.x, expected.x) << index;
        EXPECT_EQ(actual.y, expected.y) << index;
        EXPECT_EQ(actual.z, expected.z) << index;
    }

    NodeHandle addLight(const char* name = "lamp")
    {
        const NodeHandle handle = addLightNode(1, name, 0, "LIGHTING", "SHADOW");
        messages();
        return handle;
    }
};

TEST_F(LightNodeTest, TemplateDefaultsAndParameterTable)
{
    const NodeHandle h = addLight();
    ASSERT_NE(h, 0);
    LightNode* l = light(h);
    EXPECT_FLOAT_EQ(l->getParamf(501), 100.0f);
    EXPECT_FLOAT_EQ(l->getParamf(502), 90.0f);
    EXPECT_FLOAT_EQ(l->getParamf(510), 1.0f);
    EXPECT_FLOAT_EQ(l->getParamf(509), 0.6f);
    EXPECT_FLOAT_EQ(l->getParamf(508), 0.005f);
    EXPECT_FLOAT_EQ(l->getParamf(507), 0.5f);
    EXPECT_EQ(getNodeParami(h, 506), 0);
    EXPECT_EQ(getNodeParami(h, 500), 0);

    struct FloatRow
    {
        int param;
        float LightNode::*field;
        bool dirties;
    };
    const FloatRow rows[] = {
        {501, &LightNode::radius, true},         {502, &LightNode::coneAngle, true},
        {503, &LightNode::colR, false},          {504, &LightNode::colG, false},
        {505, &LightNode::colB, false},          {507, &LightNode::shadowSplitLambda, false},
        {508, &LightNode::shadowMapBias, false}, {509, &LightNode::shadowPower, false},
        {510, &LightNode::intensity, false},
    };
    for (const FloatRow& row : rows)
    {
        updateSceneGraph();
        EXPECT_TRUE(setNodeParamf(h, row.param, 42.5f)) << row.param;
        EXPECT_FLOAT_EQ(l->*row.field, 42.5f) << row.param;
        EXPECT_FLOAT_EQ(l->getParamf(row.param), 42.5f) << row.param;
        EXPECT_EQ(l->dirty, row.dirties) << row.param;
    }

    // Other ids go to the base.
    EXPECT_FALSE(setNodeParamf(h, 600, 1.0f));
    EXPECT_EQ(getNodeParami(h, 600), NODE_PARAM_NONE);
    EXPECT_TRUE(std::isnan(l->getParamf(506)));
}

TEST_F(LightNodeTest, ShadowMapCountTakesZeroToFourOnly)
{
    const NodeHandle h = addLight();
    EXPECT_TRUE(setNodeParami(h, 506, 4));
    EXPECT_FALSE(setNodeParami(h, 506, 5));
    EXPECT_FALSE(setNodeParami(h, 506, -1));
    EXPECT_EQ(getNodeParami(h, 506), 4);
    EXPECT_TRUE(setNodeParami(h, 506, 0));
    EXPECT_EQ(getNodeParami(h, 506), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// The one call a light's owner makes must leave what the nine single setters leave, on a light and on a
// handle that names none.
TEST_F(LightNodeTest, LightParamsSetTogetherAsTheSingleSettersWould)
{
    const NodeHandle h = addLight();
    LightNode* l = light(h);
    updateSceneGraph();
    const LightParams params = {7.0f, 45.0f, {0.25f, 0.5f, 0.75f}, 2.0f, 0.01f, 0.3f, 1};
    EXPECT_TRUE(setLightParams(h, params));
    EXPECT_TRUE(l->dirty);
    EXPECT_EQ(l->radius, 7.0f);
    EXPECT_EQ(l->coneAngle, 45.0f);
    EXPECT_EQ(l->colR, 0.25f);
    EXPECT_EQ(l->colG, 0.5f);
    EXPECT_EQ(l->colB, 0.75f);
    EXPECT_EQ(l->intensity, 2.0f);
    EXPECT_EQ(l->shadowMapBias, 0.01f);
    EXPECT_EQ(l->shadowPower, 0.3f);
    EXPECT_EQ(l->shadowMapCount, 1);
    EXPECT_FLOAT_EQ(l->shadowSplitLambda, 0.5f);

    // A map count out of range is refused alone, as setNodeParami refuses it.
    LightParams wide = params;
    wide.radius = 9.0f;
    wide.shadowMapCount = 5;
    EXPECT_FALSE(setLightParams(h, wide));
    EXPECT_EQ(l->radius, 9.0f);
    EXPECT_EQ(l->shadowMapCount, 1);
    EXPECT_EQ(messages(), std::vector<std::string>{});

    // A group node takes the single calls: none of them applies, and none says so.
    const NodeHandle group = addGroupNode(1, "g");
    messages();
    EXPECT_FALSE(setLightParams(group, params));
    EXPECT_EQ(messages(), std::vector<std::string>{});

    // A handle of nothing: each single call's message, in their order.
    const NodeHandle gone = h + 50;
    EXPECT_FALSE(setLightParams(gone, params));
    std::vector<std::string> expected;
    for (const char* function :
         {"setNodeParamf", "setNodeParamf", "setNodeParamf", "setNodeParamf", "setNodeParamf",
          "setNodeParamf", "setNodeParamf", "setNodeParamf", "setNodeParami"})
        expected.push_back("Invalid node handle " + std::to_string(gone) + " in " + function);
    EXPECT_EQ(messages(), expected);
}

TEST_F(LightNodeTest, MaterialParameterStoresMaterialsClearsOnNothingAndRefusesOtherTypes)
{
    const NodeHandle h = addLight();
    const ResourceHandle material = addResource(RESOURCE_MATERIAL, "m", 0);
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    messages();
    Resource* res = coreResourceManager()->resolve(material);

    EXPECT_TRUE(setNodeParami(h, 500, material));
    EXPECT_EQ(getNodeParami(h, 500), material);
    EXPECT_EQ(res->internalRefs, 1);

    EXPECT_FALSE(setNodeParami(h, 500, texture));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Invalid Material resource for Light node " + std::to_string(h)});
    EXPECT_EQ(getNodeParami(h, 500), material);

    EXPECT_TRUE(setNodeParami(h, 500, texture + 10)); // names nothing: cleared
    EXPECT_EQ(getNodeParami(h, 500), 0);
    EXPECT_EQ(res->internalRefs, 0);
    EXPECT_TRUE(setNodeParami(h, 500, material));
    EXPECT_TRUE(setNodeParami(h, 500, 0));
    EXPECT_EQ(getNodeParami(h, 500), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{});

    // The node's reference goes with the node.
    setNodeParami(h, 500, material);
    removeNode(h);
    EXPECT_EQ(res->internalRefs, 0);
}

// Lights are not derived until the scene is updated; until then every reader sees a fresh node's values,
// and one light's values never show through another's.
TEST_F(LightNodeTest, BeforeItsFirstUpdateALightReadsAsAFreshNode)
{
    const NodeHandle edited = addLight("edited");
    light(edited)->editVolume().position = Vec3(7.0f, 8.0f, 9.0f);
    LightNode* l = light(addLight("fresh"));

    const Vec3 zero;
    expectVec(l->position(), zero);
    expectVec(l->direction(), Vec3(0.0f, 0.0f, -1.0f));
    const Matrix4 identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(l->viewMatrix().m[i], identity.m[i]) << i;
    expectVec(l->frustum().getOrigin(), zero);
    for (int i = 0; i < 8; ++i)
        expectVec(l->frustum().getCorner(i), zero, i);
    for (int i = 0; i < 6; ++i)
    {
        expectVec(l->frustum().getPlane(i).normal, zero, i);
        EXPECT_EQ(l->frustum().getPlane(i).d, 0.0f) << i;
    }
    expectVec(light(edited)->position(), Vec3(7.0f, 8.0f, 9.0f));

    // The first update derives them; a later one rewrites the same storage.
    updateSceneGraph();
    const Frustum* derived = &l->frustum();
    EXPECT_NE(l->frustum().getCorner(4).z, 0.0f);
    setNodeTransform(light(edited)->handle, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    setNodeParamf(l->handle, 501, 5.0f);
    updateSceneGraph();
    EXPECT_EQ(&l->frustum(), derived);
    expectVec(light(edited)->position(), zero);
}

TEST_F(LightNodeTest, UpdateDerivesViewPositionDirectionAndFrustum)
{
    const NodeHandle h = addLight();
    LightNode* l = light(h);
    updateSceneGraph();
    EXPECT_FLOAT_EQ(l->direction().x, 0.0f);
    EXPECT_FLOAT_EQ(l->direction().y, 0.0f);
    EXPECT_FLOAT_EQ(l->direction().z, -1.0f);

    // Turned 90 degrees about y, moved and scaled: the direction stays a unit vector along the turned -z.
    setNodeTransform(h, 1, 2, 3, 0, 90, 0, 2, 2, 2);
    setNodeParamf(h, 501, 10.0f);
    setNodeParamf(h, 502, 60.0f);
    updateSceneGraph();
    EXPECT_NEAR(l->direction().x, -1.0f, 1e-5f);
    EXPECT_NEAR(l->direction().z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(l->position().x, 1.0f);
    EXPECT_FLOAT_EQ(l->position().z, 3.0f);
    const Vec3 local = l->viewMatrix() * Vec3(1, 2, 3);
    EXPECT_NEAR(local.length(), 0.0f, 1e-5f);
    // Perspective: the eye at the light, the far corners at radius 10 along the local -z (scaled by 2).
    EXPECT_NEAR(l->frustum().getOrigin().x, 1.0f, 1e-5f);
    EXPECT_NEAR(l->frustum().getCorner(4).x, 1.0f - 20.0f, 1e-3f);
}

TEST_F(LightNodeTest, ConeOf180OrMoreGetsABoxFrustumBelowAPerspectiveOne)
{
    const NodeHandle h = addLight();
    LightNode* l = light(h);
    setNodeParamf(h, 501, 5.0f);
    setNodeParamf(h, 502, 180.0f);
    updateSceneGraph();
    Vec3 min, max;
    l->frustum().calcBoundingBox(min, max);
    EXPECT_FLOAT_EQ(min.x, -5.0f);
    EXPECT_FLOAT_EQ(max.y, 5.0f);
    EXPECT_FLOAT_EQ(min.z, -5.0f);
    EXPECT_FLOAT_EQ(max.z, 5.0f);

    setNodeParamf(h, 502, 179.9f);
    updateSceneGraph();
    l->frustum().calcBoundingBox(min, max);
    EXPECT_FLOAT_EQ(max.z, -0.1f); // from the near distance 0.1 on
    EXPECT_FLOAT_EQ(min.z, -5.0f);
    EXPECT_GT(max.x, 100.0f); // nearly flat: very wide
}

TEST_F(LightNodeTest, ScreenRectangleOfTheLitVolume)
{
    const NodeHandle h = addLight();
    LightNode* l = light(h);
    // A cone of 90 degrees, radius 1, at z -1 looking along -z: its far square spans +-1 at z -2. Under a
    // projection that divides by -z, the square covers x and y from -0.5 to 0.5 and the apex (0, 0).
    setNodeTransform(h, 0, 0, -1, 0, 0, 0, 1, 1, 1);
    setNodeParamf(h, 501, 1.0f);
    setNodeParamf(h, 502, 90.0f);
    updateSceneGraph();
    Matrix4 divideByMinusZ = Matrix4::zero();
    divideByMinusZ.m[0] = 1;
    divideByMinusZ.m[5] = 1;
    divideByMinusZ.m[10] = 1;
    divideByMinusZ.m[11] = -1;
    ScreenRect rect = l->calcScreenRect(divideByMinusZ);
    EXPECT_NEAR(rect.x, 0.25f, 1e-6f);
    EXPECT_NEAR(rect.width, 0.5f, 1e-6f);
    EXPECT_NEAR(rect.y, 0.25f, 1e-6f);
    EXPECT_NEAR(rect.height, 0.5f, 1e-6f);

    // Any point behind the eye (w below 0): the whole output.
    setNodeTransform(h, 0, 0, 5, 0, 0, 0, 1, 1, 1);
    updateSceneGraph();
    rect = l->calcScreenRect(divideByMinusZ);
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.y, 0.0f);
    EXPECT_EQ(rect.width, 1.0f);
    EXPECT_EQ(rect.height, 1.0f);

    // An omnidirectional light takes the cube around its position; values are clamped into 0 to 1.
    setNodeTransform(h, 0, 0, -10, 0, 0, 0, 1, 1, 1);
    setNodeParamf(h, 502, 180.0f);
    setNodeParamf(h, 501, 100.0f);
    updateSceneGraph();
    Matrix4 identity;
    rect = l->calcScreenRect(identity); // w = 1: x' = (x + 1) / 2, far outside the unit square
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.width, 1.0f);
}

TEST_F(LightNodeTest, ElementAttributesBecomeTheTemplate)
{
    NodeAttributeMap attributes = {{"lightingContext", "LIT"},
                                   {"shadowContext", "SHD"},
                                   {"material", "materials/light.ema"},
                                   {"radius", "25"},
                                   {"fov", "40"},
                                   {"col_G", "0.5"},
                                   {"shadowMapCount", "3"},
                                   {"shadowMapBias", "0.01"}};
    std::unique_ptr<SceneNodeTemplate> tpl(LightNode::parse(attributes, *coreResourceManager()));
    ASSERT_NE(tpl, nullptr);
    const LightNodeTemplate& light = static_cast<const LightNodeTemplate&>(*tpl);
    EXPECT_EQ(light.type, 5);
    EXPECT_EQ(light.lightingContext, "LIT");
    EXPECT_EQ(light.shadowContext, "SHD");
    EXPECT_FLOAT_EQ(light.radius, 25.0f);
    EXPECT_FLOAT_EQ(light.fov, 40.0f);
    EXPECT_FLOAT_EQ(light.colR, 1.0f);
    EXPECT_FLOAT_EQ(light.colG, 0.5f);
    EXPECT_EQ(light.shadowMapCount, 3);
    EXPECT_FLOAT_EQ(light.shadowMapBias, 0.01f);
    EXPECT_FLOAT_EQ(light.shadowSplitLambda, 0.5f);
    // The material is added as an internal add: no user reference, held by the template.
    Resource* material = coreResourceManager()->findByName(MaterialResource::TYPE, "materials/light.ema");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(light.material.get(), material);
    EXPECT_EQ(material->userRefs, 0);

    attributes.erase("shadowContext");
    EXPECT_EQ(LightNode::parse(attributes, *coreResourceManager()), nullptr);
}

} // namespace

// A light keeps its two context names whole at every length, from none to names past the short form, both
// when the typed constructor makes it and when a template does.
TEST_F(LightNodeTest, ContextNamesOfEveryLengthAreKeptWhole)
{
    const std::string names[] = {"", "L", "FIFTEEN_LETTERS", "SIXTEEN_LETTERS!",
                                 "A_CONTEXT_NAME_FAR_PAST_ANY_SHORT_FORM"};
    for (const std::string& lighting : names)
        for (const std::string& shadow : names)
        {
            const NodeHandle typed = addLightNode(1, "typed", 0, lighting.c_str(), shadow.c_str());
            ASSERT_NE(typed, 0);
            EXPECT_EQ(light(typed)->lightingContext, lighting);
            EXPECT_EQ(light(typed)->shadowContext, shadow);

            LightNodeTemplate tpl("made");
            tpl.lightingContext = lighting;
            tpl.shadowContext = shadow;
            const NodeHandle made = coreSceneManager()->addFromTemplate(tpl, coreSceneManager()->root());
            ASSERT_NE(made, 0);
            EXPECT_STREQ(light(made)->lightingContext.c_str(), lighting.c_str());
            EXPECT_STREQ(light(made)->shadowContext.c_str(), shadow.c_str());
            EXPECT_TRUE(removeNode(typed) && removeNode(made));
        }
}
