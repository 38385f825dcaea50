/*
 * Checks how an emitter node is built from scene-graph text and how its parameters behave
 * afterwards, without looking at particle motion. Tests build a node through the fixture, change
 * it through the handle-based calls and then read the node's own arrays and config to see the
 * effect. Refused values have to leave the earlier state alone, so several tests read a value back
 * after a failed set. Where the wording of a refusal matters, messages() is called first to drain
 * what setup logged, because the later comparison expects the exact list. The last test skips the
 * scene graph and calls the node's factory directly.
 */
#include "emitter_fixture.h"

#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST_F(EmitterTest, ElementAttributesFillTheNode)
{
    const NodeHandle h = addEmitter(
        "material=\"fire.ema\" maxCount=\"70\" respawnCount=\"-1\" delay=\"0.5\" emissionRate=\"12\" "
        "spreadAngle=\"45\" forceX=\"1\" forceY=\"2\" forceZ=\"3\" lifeMin=\"1\" lifeMax=\"2\" "
        "colAMin=\"0.25\" "
        "colAMax=\"0.75\" colARate=\"0\" startYMin=\"-1\" startYMax=\"1\" startRotMin=\"10\" aspect=\"0.5\"");
    ASSERT_NE(h, 0) << testing::PrintToString(messages());
    const EmitterNode& e = *emitter(h);
    EXPECT_EQ(getNodeParami(h, EMITTER_PARAM_MATERIAL), findResource(RESOURCE_MATERIAL, "fire.ema"));
    EXPECT_EQ(getNodeParami(h, EMITTER_PARAM_MAX_COUNT), 70);
    EXPECT_EQ(getNodeParami(h, EMITTER_PARAM_RESPAWN_COUNT), -1);
    // Each row pairs a parameter number with its expected value. The numbers are stored as floats,
    // which hold integers of this size exactly, so the cast back to int gives 704 to 709
    // unchanged.
    const float floats[][2] = {{704, 0.5f}, {705, 12}, {706, 45}, {707, 1}, {708, 2}, {709, 3}};
    for (const auto& row : floats)
        EXPECT_FLOAT_EQ(emitter(h)->getParamf(static_cast<int>(row[0])), row[1]) << row[0];
    EXPECT_FLOAT_EQ(e.config.lifeMax, 2.0f);
    EXPECT_FLOAT_EQ(e.config.colA.startMin, 0.25f);
    EXPECT_FLOAT_EQ(e.config.colA.startMax, 0.75f);
    EXPECT_FLOAT_EQ(e.config.colA.endRate, 0.0f);
    // The element gives no moveVelRate, so this reads the default, as the startRotMax check of 360
    // does below.
    EXPECT_FLOAT_EQ(e.config.moveVel.endRate, 0.0f);
    EXPECT_FLOAT_EQ(e.config.startYMin, -1.0f);
    EXPECT_FLOAT_EQ(e.config.startRotMin, 10.0f);
    EXPECT_FLOAT_EQ(e.config.startRotMax, 360.0f);
    EXPECT_FLOAT_EQ(e.config.aspect, 0.5f);
    EXPECT_EQ(e.particles.size(), 70u);
    EXPECT_EQ(e.colors.size(), 70u);
    // Size and rotation lie interleaved, two floats for each particle, so 70 particles need 140
    // entries.
    EXPECT_EQ(e.sizesAndRotations.size(), 140u);
    EXPECT_TRUE(e.renderable);
    EXPECT_EQ(e.pendingTime, 0.0f);
}

TEST_F(EmitterTest, ElementWithoutRequiredOrWithABadCountMakesNoNode)
{
    // Each row breaks one thing: the first three leave out a required attribute, the next two put
    // maxCount just outside its range, and the last spells a required name with a capital.
    const char* const refused[] = {
        "maxCount=\"1\" respawnCount=\"1\"",
        "material=\"m.ema\" respawnCount=\"1\"",
        "material=\"m.ema\" maxCount=\"1\"",
        "material=\"m.ema\" maxCount=\"-1\" respawnCount=\"1\"",
        "material=\"m.ema\" maxCount=\"65537\" respawnCount=\"1\"",
        // Attribute names count with their case.
        "Material=\"m.ema\" maxCount=\"1\" respawnCount=\"1\"",
    };
    for (const char* attributes : refused)
        EXPECT_EQ(addEmitter(attributes), 0) << attributes;
    // 65536 is the largest count accepted, one below the refused 65537 above.
    EXPECT_NE(addEmitter("material=\"m.ema\" maxCount=\"65536\" respawnCount=\"1\""), 0);
}

TEST_F(EmitterTest, ParametersReadAndWrite)
{
    const NodeHandle h = addEmitter("material=\"m.ema\" maxCount=\"4\" respawnCount=\"1\"");
    ASSERT_NE(h, 0);
    messages();
    // Each parameter gets a value of its own, 352 for 704 up to 354.5 for 709, so a setter writing
    // to the wrong field would show. Halves are exact in a float.
    for (int param = 704; param <= 709; ++param)
    {
        EXPECT_TRUE(setNodeParamf(h, param, static_cast<float>(param) * 0.5f));
        EXPECT_FLOAT_EQ(emitter(h)->getParamf(param), static_cast<float>(param) * 0.5f);
    }
    // 710 lies one past the float parameters. NaN is unequal even to itself, so the check needs
    // isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(emitter(h)->getParamf(710)));
    EXPECT_FALSE(setNodeParamf(h, 710, 1.0f));
    EXPECT_EQ(getNodeParami(h, 701), NODE_PARAM_NONE);
    EXPECT_TRUE(setNodeParami(h, EMITTER_PARAM_RESPAWN_COUNT, 7));
    EXPECT_EQ(getNodeParami(h, EMITTER_PARAM_RESPAWN_COUNT), 7);
}

TEST_F(EmitterTest, MaterialMustNameAMaterial)
{
    const NodeHandle h = addEmitter("material=\"m.ema\" maxCount=\"4\" respawnCount=\"1\"");
    ASSERT_NE(h, 0);
    const ResourceHandle before = getNodeParami(h, EMITTER_PARAM_MATERIAL);
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t.tga", 0);
    const ResourceHandle other = addResource(RESOURCE_MATERIAL, "other.ema", 0);
    // The scene graph's template holds one more.
    const int refsBefore = coreResourceManager()->resolve(before)->internalRefs;
    messages();
    const std::string refusal = "Invalid Material resource for Emitter node " + std::to_string(h);
    // Three kinds of bad handle: the null handle, a resource of the wrong type, and a number that
    // names no material. After each one the node must still have its old material.
    for (ResourceHandle bad : {0, texture, 999})
    {
        EXPECT_FALSE(setNodeParami(h, EMITTER_PARAM_MATERIAL, bad));
        EXPECT_EQ(messages(), std::vector<std::string>{refusal});
        EXPECT_EQ(getNodeParami(h, EMITTER_PARAM_MATERIAL), before);
    }
    EXPECT_TRUE(setNodeParami(h, EMITTER_PARAM_MATERIAL, other));
    EXPECT_EQ(getNodeParami(h, EMITTER_PARAM_MATERIAL), other);
    // The node holds one internal reference on its material.
    EXPECT_EQ(coreResourceManager()->resolve(other)->internalRefs, 1);
    // Switching gives back the node's own reference and no more; the one held by the template
    // stays.
    EXPECT_EQ(coreResourceManager()->resolve(before)->internalRefs, refsBefore - 1);
    removeNode(h);
    EXPECT_EQ(coreResourceManager()->resolve(other)->internalRefs, 0);
}

TEST_F(EmitterTest, NewMaxCountRestartsTheParticlesAndKeepsDelayAndCredit)
{
    const NodeHandle h =
        addEmitter("material=\"m.ema\" maxCount=\"2\" respawnCount=\"1\" emissionRate=\"1.5\" "
                   "lifeMin=\"5\" lifeMax=\"5\" delay=\"0.2\"");
    ASSERT_NE(h, 0);
    updateSceneGraph();
    // The second is cut into steps of 0.033 s. Seven of them use up the delay of 0.2, leaving
    // about -0.031. The remaining 0.769 s at rate 1.5 give a credit of about 1.15, enough for one
    // birth with about 0.15 left over. Both leftovers are nonzero, so the checks below can tell
    // keeping from resetting.
    advance(h, 1.0f);
    ASSERT_EQ(emitter(h)->particles[0].respawns, 1);
    const float credit = emitter(h)->emissionCredit;
    const float delay = emitter(h)->delay;
    EXPECT_TRUE(setNodeParami(h, EMITTER_PARAM_MAX_COUNT, 3));
    const EmitterNode& e = *emitter(h);
    EXPECT_EQ(e.particles.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(e.particles[i].respawns, 0);
        EXPECT_EQ(e.particles[i].life, 0.0f);
        EXPECT_EQ(e.positions[i].x, 0.0f);
        EXPECT_EQ(e.colors[i].w, 0.0f);
    }
    EXPECT_EQ(e.emissionCredit, credit);
    EXPECT_EQ(e.delay, delay);
    // A count below 0 (or beyond the limit) is refused and keeps the arrays.
    EXPECT_FALSE(setNodeParami(h, EMITTER_PARAM_MAX_COUNT, -5));
    EXPECT_FALSE(setNodeParami(h, EMITTER_PARAM_MAX_COUNT, EmitterNode::MAX_PARTICLE_COUNT + 1));
    EXPECT_EQ(getNodeParami(h, EMITTER_PARAM_MAX_COUNT), 3);
    EXPECT_EQ(e.particles.size(), 3u);
    // Zero is a valid count. The advance after it has to get through a simulation and a box with
    // no particles at all.
    EXPECT_TRUE(setNodeParami(h, EMITTER_PARAM_MAX_COUNT, 0));
    advance(h, 1.0f);
}

TEST_F(EmitterTest, AdvanceTimeNeedsAnEmitter)
{
    // A group is a live node of another type, so the call must check the type as well as whether
    // the handle resolves.
    const NodeHandle group = addGroupNode(1, "g");
    messages();
    EXPECT_FALSE(advanceEmitterTime(group, 0.1f));
    EXPECT_EQ(messages(), std::vector<std::string>{"Invalid Emitter node handle " + std::to_string(group) +
                                                   " in advanceEmitterTime"});
    const NodeHandle h = addEmitter("material=\"m.ema\" maxCount=\"1\" respawnCount=\"1\"");
    // Updating first keeps the dirty check at the end from passing merely because the node is new.
    updateSceneGraph();
    EXPECT_TRUE(advanceEmitterTime(h, 0.1f));
    EXPECT_TRUE(advanceEmitterTime(h, 0.2f));
    // No update runs between the two calls, so the times add up instead of the second replacing
    // the first.
    EXPECT_FLOAT_EQ(emitter(h)->pendingTime, 0.3f);
    EXPECT_TRUE(emitter(h)->dirty);
}

TEST_F(EmitterTest, PlainTemplateMakesAnEmptyEmitter)
{
    // This template carries the emitter's type number but is the base class, so create must not
    // read emitter settings from it.
    SceneNodeTemplate plain(EmitterNode::TYPE, "plain");
    NodePool pool;
    // The test owns the node. It is declared after the pool and is therefore destroyed before it.
    std::unique_ptr<SceneNode> node(EmitterNode::create(plain, pool));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(static_cast<EmitterNode*>(node.get())->maxCount, 0);
    SceneNodeTemplate group(1, "group");
    EXPECT_EQ(EmitterNode::create(group, pool), nullptr);
}

} // namespace
