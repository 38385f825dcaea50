// A node's relative matrix as its template gives it: whatever the template says, the node holds exactly (bit
// for bit) the matrix that setting the same transform later composes, so that nodes made by the typed
// constructors, by scene files and by the world's handlers agree to the last bit.

#include "engine/render/api/render_api.h"
#include "engine/render/scene/group_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

struct TemplateTransform
{
    const char* what;
    Vec3 translation;
    Vec3 rotation;
    Vec3 scale;
};

// The bits of each element, so that a -0 against a +0 or two different NaNs show.
std::string Bits(const Matrix4& m)
{
    std::string text;
    for (float value : m.m)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        text += std::to_string(bits) + " ";
    }
    return text;
}

Matrix4 ComposedBySetTransform(const TemplateTransform& t)
{
    GroupNode node(SceneNodeTemplate(GroupNode::TYPE, "set"));
    node.setTransform(t.translation.x, t.translation.y, t.translation.z, t.rotation.x, t.rotation.y,
                      t.rotation.z, t.scale.x, t.scale.y, t.scale.z);
    return node.relative;
}

class NodeTransformTest : public RenderCoreTest
{
};

} // namespace

TEST_F(NodeTransformTest, ATemplateGivesTheMatrixThatSettingItsTransformComposes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TemplateTransform cases[] = {
        {"the default", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1)},
        {"a negative zero translation", Vec3(-0.0f, 0, -0.0f), Vec3(0, 0, 0), Vec3(1, 1, 1)},
        {"a negative zero rotation", Vec3(0, 0, 0), Vec3(-0.0f, 0, -0.0f), Vec3(1, 1, 1)},
        {"a negative zero scale", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, -0.0f, 1)},
        {"a plain transform", Vec3(1.5f, -2, 3), Vec3(10, 200, -30), Vec3(2, 0.5f, -1)},
        {"a half turn", Vec3(0, 0, 0), Vec3(0, 180, 0), Vec3(1, 1, 1)},
        {"an infinite translation", Vec3(inf, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1)},
        {"a NaN rotation", Vec3(0, 0, 0), Vec3(nan, 0, 0), Vec3(1, 1, 1)},
    };
    for (const TemplateTransform& t : cases)
    {
        SceneNodeTemplate tpl(GroupNode::TYPE, "made");
        tpl.translation = t.translation;
        tpl.rotation = t.rotation;
        tpl.scale = t.scale;
        GroupNode made(tpl);
        EXPECT_EQ(Bits(made.relative), Bits(ComposedBySetTransform(t))) << t.what;
    }
}

// Setting a transform stores exactly translation x rotation x scale as the two full products give it: the
// signs of zeros and the NaNs that infinite or NaN values spread through the zero factors included.
TEST_F(NodeTransformTest, SettingATransformStoresTheFullProductBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const TemplateTransform cases[] = {
        {"the default", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1)},
        {"negative zeros everywhere", Vec3(-0.0f, -0.0f, -0.0f), Vec3(-0.0f, -0.0f, -0.0f),
         Vec3(-0.0f, -0.0f, -0.0f)},
        {"a plain transform", Vec3(1.5f, -2, 3), Vec3(10, 200, -30), Vec3(2, 0.5f, -1)},
        {"quarter turns", Vec3(0, 0, 0), Vec3(90, -90, 270), Vec3(1, 1, 1)},
        {"half turns", Vec3(-1, 0, 1), Vec3(180, 180, -180), Vec3(1, -1, 1)},
        {"a zero scale", Vec3(4, 5, 6), Vec3(0, 30, 0), Vec3(0, 1, -0.0f)},
        {"negative scales", Vec3(0, 0, 0), Vec3(45, 45, 45), Vec3(-3, -0.25f, -7)},
        {"extreme finite values", Vec3(3.0e38f, -tiny, tiny), Vec3(1.0e30f, -1.0e-30f, 720),
         Vec3(3.0e38f, tiny, -1.0e-20f)},
        {"an infinite translation", Vec3(0, -inf, 0), Vec3(0, 30, 0), Vec3(1, 1, 1)},
        {"an infinite scale", Vec3(1, 2, 3), Vec3(0, 0, 0), Vec3(inf, 1, 1)},
        {"an infinite angle", Vec3(1, 2, 3), Vec3(0, inf, 0), Vec3(1, 1, 1)},
        {"a NaN translation", Vec3(nan, 0, 0), Vec3(10, 0, 0), Vec3(1, 1, 1)},
        {"a NaN rotation", Vec3(0, 0, 0), Vec3(0, 0, nan), Vec3(1, 1, 1)},
        {"a NaN scale", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, nan)},
    };
    for (const TemplateTransform& t : cases)
    {
        const Matrix4 expected = MakeTranslation(t.translation.x, t.translation.y, t.translation.z) *
                                 Matrix4::rotation(t.rotation.x * 0.017453292f, t.rotation.y * 0.017453292f,
                                                   t.rotation.z * 0.017453292f) *
                                 Matrix4::scaling(t.scale.x, t.scale.y, t.scale.z);
        EXPECT_EQ(Bits(ComposedBySetTransform(t)), Bits(expected)) << t.what;
    }
}

// Every pairing of angles about the three axes, zeros of both signs, turns that make parts of the rotation
// zero and angles that round, composes to the full products' bits, under a scale and translation that keep
// the rotation's elements apart.
TEST_F(NodeTransformTest, EveryCombinationOfAxisTurnsStoresTheFullProductBitForBit)
{
    const float angles[] = {0.0f, -0.0f, 30.0f, -45.0f, 90.0f, 180.0f, -270.0f, 1.0e-30f, 123.456f, 1.0e20f};
    const Vec3 scales[] = {Vec3(1, 1, 1), Vec3(-2, 0.5f, 3)};
    for (const Vec3& scale : scales)
        for (float rx : angles)
            for (float ry : angles)
                for (float rz : angles)
                {
                    const TemplateTransform t{"", Vec3(0.25f, -0.0f, 7), Vec3(rx, ry, rz), scale};
                    const Matrix4 expected =
                        MakeTranslation(t.translation.x, t.translation.y, t.translation.z) *
                        Matrix4::rotation(rx * 0.017453292f, ry * 0.017453292f, rz * 0.017453292f) *
                        Matrix4::scaling(scale.x, scale.y, scale.z);
                    ASSERT_EQ(Bits(ComposedBySetTransform(t)), Bits(expected))
                        << "rotation " << rx << " " << ry << " " << rz << ", scale " << scale.x;
                }
}

TEST_F(NodeTransformTest, TypedConstructorsMakeNodesAtTheIdentityWithTheirAbsoluteFromTheParent)
{
    const NodeHandle group = addGroupNode(1, "g");
    ASSERT_TRUE(setNodeTransform(group, 1, 2, 3, 0, 90, 0, 1, 1, 1));
    const NodeHandle light = addLightNode(group, "l", 0, "LIGHTING", "SHADOWMAP");
    ASSERT_NE(light, 0);
    const float* relative = nullptr;
    const float* absolute = nullptr;
    ASSERT_TRUE(getNodeTransformMatrices(light, &relative, &absolute));
    EXPECT_EQ(Bits(Matrix4(relative)), Bits(Matrix4()));
    EXPECT_EQ(Bits(Matrix4(relative)),
              Bits(ComposedBySetTransform({"", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1)})));
    const float* groupAbsolute = nullptr;
    ASSERT_TRUE(getNodeTransformMatrices(group, nullptr, &groupAbsolute));
    EXPECT_EQ(Bits(Matrix4(absolute)), Bits(Matrix4(groupAbsolute)));
    // The light derives its place and direction from it.
    const LightNode* node = static_cast<const LightNode*>(coreSceneManager()->resolveNode(light));
    EXPECT_FLOAT_EQ(node->position().x, 1.0f);
    EXPECT_FLOAT_EQ(node->position().z, 3.0f);
    EXPECT_NEAR(node->direction().x, -1.0f, 1e-6f);
}

TEST(NodeRotation, ZeroAnglesTurnExactlyAsTheLibrarysSineAndCosineTurnThem)
{
    // Radians; the zeros of each sign beside turns of every axis, the way node rotations mostly come.
    const Vec3 cases[] = {Vec3(0, 0, 0),         Vec3(-0.0f, 0, -0.0f), Vec3(0, 1.25f, 0),
                          Vec3(-0.0f, -2.5f, 0), Vec3(0.5f, 0, -0.0f),  Vec3(1e-30f, 0, 3.0f)};
    for (const Vec3& c : cases)
    {
        // Through volatile copies, so that the reference is the library's at run time as the node's is.
        volatile float angles[3] = {c.x * 0.5f, c.y * 0.5f, c.z * 0.5f};
        const Quaternion qx(std::sin(angles[0]), 0.0f, 0.0f, std::cos(angles[0]));
        const Quaternion qy(0.0f, std::sin(angles[1]), 0.0f, std::cos(angles[1]));
        const Quaternion qz(0.0f, 0.0f, std::sin(angles[2]), std::cos(angles[2]));
        const Matrix4 expected((qy * qx) * qz);
        EXPECT_EQ(Bits(Matrix4::rotation(c.x, c.y, c.z)), Bits(expected)) << c.x << " " << c.y << " " << c.z;
    }
}
