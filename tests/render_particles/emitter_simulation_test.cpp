/*
 * Checks the particle simulation step by step: births, motion, fading, the bounding box and how
 * handed-over time is consumed. The main test runs a hand-written model beside the real emitter
 * and compares slots and generator state after each update, so the model must draw random numbers
 * in the same order and cut time into the same steps. The other tests pick settings whose results
 * can be worked out by hand, often with equal minimum and maximum so that chance plays no part.
 * Tests update the scene once after adding an emitter, before handing it any time.
 */
#include "emitter_fixture.h"

#include "engine/render/math/matrix4.h"
#include "engine/render/math/quaternion.h"
#include "engine/render/scene/particle_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The emitter of the table test, written out by hand from the simulation's rules: a node at (1, 2, 3)
// without rotation, so that the spread alone turns the -Z axis.
struct ReferenceEmitter
{
    // One particle place, reused after its particle dies. The values from moveVel to a are those
    // drawn at birth and stay fixed for that life; drawnSize, rotation and color are what the
    // current step shows.
    struct Slot
    {
        float life = 0, maxLife = 0;
        Vec3 direction;
        int respawns = 0;
        float moveVel = 0, rotVel = 0, size = 0, r = 0, g = 0, b = 0, a = 0;
        Vec3 position;
        float drawnSize = 0, rotation = 0;
        Vec4 color;
    };

    // Has to start in the same state as the scene's generator, since the test compares the two
    // states after each update.
    ParticleRandom rng;
    std::vector<Slot> slots = std::vector<Slot>(3);
    float delay = 0.1f, credit = 0.0f;
    // Rate, spread, force and origin repeat attributes of kTableEmitter, as do the delay, the
    // three slots and the ranges in step. A change on one side needs the same change on the other.
    const float rate = 20.0f, spread = 30.0f;
    const Vec3 force{0.0f, -1.0f, 0.5f}, origin{1.0f, 2.0f, 3.0f};

    // Runs linearly from start at t = 0 to start * rate at t = 1. With start 1 and rate 0.5 it
    // gives 0.75 at t = 0.5.
    static float value(float start, float rate, float t) { return start * ((rate - 1.0f) * t + 1.0f); }

    void step(float dt)
    {
        // A step either shortens the delay or earns credit, so time left over when the delay ends
        // is not credited. With 0.1 and full steps the delay goes 0.067, 0.034, 0.001, -0.032, and
        // the fifth step is the first to earn, 0.66.
        if (delay > 0.0f)
            delay -= dt;
        else
            credit += dt * rate;
        // Slots share the credit and the generator, so their order decides which one is born first
        // and which numbers it gets.
        for (Slot& s : slots)
        {
            // A birth needs a dead slot, a birth left out of the respawnCount of 2, and one whole
            // credit. Several slots can be born in one step while the credit lasts.
            if (s.life <= 0.0f && s.respawns < 2 && credit >= 1.0f)
            {
                s.life = s.maxLife = rng.draw(0.4f, 0.8f);
                // The factor is pi / 360: it halves the angle and turns it into radians. A spread
                // of 30 gives 0.2618, that is 15 degrees to either side.
                const float h = spread * 0.008726646f;
                // Separate variables fix the order of the draws; as function arguments they could
                // be evaluated in any order. The first draw ends up as the last Euler argument.
                const float d1 = rng.draw(-h, h), d2 = rng.draw(-h, h), d3 = rng.draw(-h, h);
                s.direction =
                    Matrix4(Quaternion::fromEuler(d3, d2, d1)).rotateVector(Vec3(0, 0, -1)).normalized();
                ++s.respawns;
                s.moveVel = rng.draw(1.0f, 2.0f);
                s.rotVel = rng.draw(10.0f, 20.0f);
                s.size = rng.draw(0.1f, 0.3f);
                s.r = rng.draw(0.2f, 1.0f);
                s.g = rng.draw(0.0f, 0.5f);
                // Equal bounds give the fixed value 0.5 without moving the generator on. The y
                // offset below works the same way.
                s.b = rng.draw(0.5f, 0.5f);
                s.a = rng.draw(0.5f, 1.0f);
                // The offsets are drawn z first and x last, and swapping them would give the axes
                // different numbers.
                const float oz = rng.draw(0.0f, 1.0f), oy = rng.draw(0.0f, 0.0f), ox = rng.draw(-0.5f, 0.5f);
                s.position = origin + Vec3(ox, oy, oz);
                s.drawnSize = s.size;
                s.rotation = rng.draw(0.0f, 360.0f);
                s.color = Vec4(s.a * s.r, s.a * s.g, s.a * s.b, s.a);
                // Each birth costs one credit and the fraction carries over to later slots and
                // steps.
                credit = std::fmax(credit - 1.0f, 0.0f);
            }
            // Also runs for a particle born just above, which therefore moves in its first step,
            // with t = 0.
            if (s.life > 0.0f)
            {
                // Taken before life is reduced, so t is the age at the start of the step. A life
                // of 0.6 with 0.45 left gives 0.25.
                const float t = 1.0f - s.life / s.maxLife;
                s.drawnSize = value(s.size, 2.0f, t);
                s.color =
                    Vec4(value(s.r, 1.0f, t), value(s.g, 0.5f, t), value(s.b, 1.0f, t), value(s.a, 0.0f, t));
                s.position += s.direction * (value(s.moveVel, 0.5f, t) * dt);
                // The force acts as a constant velocity and does not build up: a full step moves y
                // by -0.033 however old the particle is.
                s.position += force * dt;
                s.rotation += value(s.rotVel, 1.0f, t) * dt;
                s.life -= dt;
                // Death hides the particle by its size alone; position, rotation and colour keep
                // their last values until a rebirth.
                if (s.life <= 0.0f)
                    s.drawnSize = 0.0f;
            }
        }
    }
};

// startY and startRot are left out, so their defaults apply, 0 for the height and 0 to 360 for the
// rotation, which the model draws too.
const char* const kTableEmitter =
    "material=\"m.ema\" maxCount=\"3\" respawnCount=\"2\" delay=\"0.1\" emissionRate=\"20\" "
    "spreadAngle=\"30\" "
    "forceY=\"-1\" forceZ=\"0.5\" lifeMin=\"0.4\" lifeMax=\"0.8\" moveVelMin=\"1\" moveVelMax=\"2\" "
    "moveVelRate=\"0.5\" rotVelMin=\"10\" rotVelMax=\"20\" rotVelRate=\"1\" sizeMin=\"0.1\" sizeMax=\"0.3\" "
    "sizeRate=\"2\" colRMin=\"0.2\" colRMax=\"1\" colRRate=\"1\" colGMin=\"0\" colGMax=\"0.5\" "
    "colGRate=\"0.5\" "
    "colBMin=\"0.5\" colBMax=\"0.5\" colBRate=\"1\" colAMin=\"0.5\" colAMax=\"1\" colARate=\"0\" "
    "startXMin=\"-0.5\" startXMax=\"0.5\" startZMin=\"0\" startZMax=\"1\" tx=\"1\" ty=\"2\" tz=\"3\"";

TEST_F(EmitterTest, TwoSecondsMatchTheTableOfTheRules)
{
    const NodeHandle h = addEmitter(kTableEmitter);
    ASSERT_NE(h, 0) << testing::PrintToString(messages());
    updateSceneGraph();
    ReferenceEmitter reference;
    // Every update hands 0.25 s, so that births, deaths and the second respawns all fall inside the run.
    for (int update = 0; update < 8; ++update)
    {
        advance(h, 0.25f);
        float remaining = 0.25f;
        for (;;)
        {
            // Cuts the time as the emitter must: 0.25 s becomes seven steps of 0.033 and one of
            // 0.019. The test for the end follows the step, so exactly 0.033 would give a full
            // step and then one of length 0.
            reference.step(remaining > 0.033f ? 0.033f : remaining);
            if (remaining < 0.033f)
                break;
            remaining -= 0.033f;
        }
        const EmitterNode& e = *emitter(h);
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE("update " + std::to_string(update) + ", slot " + std::to_string(i));
            const ReferenceEmitter::Slot& s = reference.slots[i];
            EXPECT_EQ(e.particles[i].respawns, s.respawns);
            EXPECT_NEAR(e.particles[i].life, s.life, 1e-5f);
            EXPECT_NEAR(e.positions[i].x, s.position.x, 1e-4f);
            EXPECT_NEAR(e.positions[i].y, s.position.y, 1e-4f);
            EXPECT_NEAR(e.positions[i].z, s.position.z, 1e-4f);
            EXPECT_NEAR(e.sizesAndRotations[i * 2], s.drawnSize, 1e-5f);
            // Rotation is in degrees and can pass 360, where a float is coarser, hence the wider
            // tolerance.
            EXPECT_NEAR(e.sizesAndRotations[i * 2 + 1], s.rotation, 1e-3f);
            EXPECT_NEAR(e.colors[i].x, s.color.x, 1e-5f);
            EXPECT_NEAR(e.colors[i].y, s.color.y, 1e-5f);
            EXPECT_NEAR(e.colors[i].z, s.color.z, 1e-5f);
            EXPECT_NEAR(e.colors[i].w, s.color.w, 1e-5f);
        }
        // Equal states show that the emitter made the same number of draws, which the slot values
        // alone might not reveal.
        EXPECT_EQ(generatorState(), reference.rng.state());
    }
    // Every slot has borne its two particles; all are dead with size 0 where they stopped.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(emitter(h)->particles[i].respawns, 2);
        EXPECT_LE(emitter(h)->particles[i].life, 0.0f);
        EXPECT_EQ(emitter(h)->sizesAndRotations[i * 2], 0.0f);
    }
    // The box is the world box around the last positions.
    const EmitterNode& e = *emitter(h);
    float lowY = e.positions[0].y;
    for (const Vec3& p : e.positions)
        lowY = std::fmin(lowY, p.y);
    EXPECT_FLOAT_EQ(e.boundingBox.min.y, lowY);
}

TEST_F(EmitterTest, FixedValuesChangeOverLifeWithoutTheGenerator)
{
    // Life 2 and size 1 with rate 0.5: at t = 0.5 the size is 0.75.
    const NodeHandle h =
        addEmitter("material=\"m.ema\" maxCount=\"1\" respawnCount=\"1\" emissionRate=\"100\" lifeMin=\"2\" "
                   "lifeMax=\"2\" sizeMin=\"1\" sizeMax=\"1\" sizeRate=\"0.5\" startRotMax=\"0\"");
    ASSERT_NE(h, 0);
    updateSceneGraph();
    advance(h, 0.033f); // born with life 2, then one step
    EXPECT_NEAR(emitter(h)->particles[0].life, 2.0f - 0.033f, 1e-6f);
    // The step that starts with one second left is at t = 0.5. (Exactly 0.033 s would be taken as that step
    // and a second one of no length.)
    emitter(h)->particles[0].life = 1.0f;
    // 0.02 is shorter than a step, so exactly one runs. With 1 of 2 seconds left, t is 0.5 and the
    // size is 1 * ((0.5 - 1) * 0.5 + 1) = 0.75.
    advance(h, 0.02f);
    EXPECT_FLOAT_EQ(emitter(h)->sizesAndRotations[0], 0.75f);
    // The state is still the one before the first draw. This needs startRotMax at 0, because the
    // default range up to 360 would cause a draw at birth.
    EXPECT_EQ(generatorState(), 1u);
}

TEST_F(EmitterTest, RateTenBearsTheFirstParticleOnTheFourthUpdate)
{
    const NodeHandle h =
        addEmitter("material=\"m.ema\" maxCount=\"4\" respawnCount=\"1\" emissionRate=\"10\" "
                   "lifeMin=\"5\" lifeMax=\"5\"");
    ASSERT_NE(h, 0);
    updateSceneGraph();
    advance(h, 0.033f);
    EXPECT_NEAR(emitter(h)->emissionCredit, 0.33f, 1e-6f);
    // The credit grows by 0.33 an update: 0.66 and 0.99 are too little, and 1.32 on the fourth
    // pays for one birth. The 0.32 left cannot pay for the second slot.
    for (int update = 2; update <= 4; ++update)
    {
        EXPECT_EQ(emitter(h)->particles[0].respawns, 0) << "before update " << update;
        advance(h, 0.033f);
    }
    EXPECT_EQ(emitter(h)->particles[0].respawns, 1);
    EXPECT_EQ(emitter(h)->particles[1].respawns, 0);
    // The credit starts again from its remainder.
    EXPECT_NEAR(emitter(h)->emissionCredit, 0.32f, 1e-5f);
}

TEST_F(EmitterTest, FiveSecondsAdvanceTwoSecondsInSixtyOneSteps)
{
    // A particle that lives less than a step is born again in every step: its respawn count counts them.
    const NodeHandle h =
        addEmitter("material=\"m.ema\" maxCount=\"1\" respawnCount=\"-1\" emissionRate=\"1000\" "
                   "lifeMin=\"0.001\" lifeMax=\"0.001\" delay=\"100\"");
    ASSERT_NE(h, 0);
    updateSceneGraph();
    advance(h, 5.0f);
    // The delay shows how much time really passed: 2 s of the 5 handed over. The other 3 are
    // dropped, not kept for the next update.
    EXPECT_NEAR(emitter(h)->delay, 98.0f, 1e-3f);
    EXPECT_EQ(emitter(h)->pendingTime, 0.0f);
    setNodeParamf(h, EMITTER_PARAM_DELAY, 0.0f);
    advance(h, 5.0f);
    // Two seconds make 60 full steps, 1.98 s, and one of 0.02. At rate 1000 the credit never holds
    // a birth back, so the count equals the number of steps.
    EXPECT_EQ(emitter(h)->particles[0].respawns, 61);
}

TEST_F(EmitterTest, RespawnCountLimitsBirths)
{
    struct Case
    {
        const char* respawnCount;
        int expected;
    };
    // With -1 there is no limit, so the single slot bears a particle in each of the ten steps.
    // With 0 it never bears one.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"3", 3}, {"-1", 10}};
    for (const Case& c : cases)
    {
        const NodeHandle h = addEmitter(std::string("material=\"m.ema\" maxCount=\"1\" emissionRate=\"1000\" "
                                                    "lifeMin=\"0.02\" lifeMax=\"0.02\" respawnCount=\"") +
                                        c.respawnCount + "\"");
        ASSERT_NE(h, 0);
        updateSceneGraph();
        // Ten steps: the particle dies in each one.
        for (int i = 0; i < 10; ++i)
            advance(h, 0.03f);
        EXPECT_EQ(emitter(h)->particles[0].respawns, c.expected) << "respawnCount " << c.respawnCount;
        removeNode(h);
    }
}

TEST_F(EmitterTest, NoSpreadFliesAlongTheNodesMinusZWithoutDrawing)
{
    // Turned 90 degrees about y, the node's -Z axis is the world's -X.
    const NodeHandle h =
        addEmitter("material=\"m.ema\" maxCount=\"2\" respawnCount=\"1\" emissionRate=\"100\" "
                   "lifeMin=\"1\" lifeMax=\"1\" moveVelMin=\"2\" moveVelMax=\"2\" "
                   "moveVelRate=\"1\" startRotMax=\"0\" ry=\"90\" tx=\"5\"");
    ASSERT_NE(h, 0);
    updateSceneGraph();
    advance(h, 0.033f);
    const EmitterNode& e = *emitter(h);
    // One step at rate 100 earns 3.3 credits, so both slots are born together and take the same
    // path.
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(e.particles[i].direction.x, -1.0f, 1e-6f);
        EXPECT_NEAR(e.particles[i].direction.y, 0.0f, 1e-6f);
        EXPECT_NEAR(e.particles[i].direction.z, 0.0f, 1e-6f);
        // Both have already moved by a full step, 2 * 0.033 = 0.066 from x = 5. The step of length
        // 0 that follows adds nothing.
        EXPECT_NEAR(e.positions[i].x, 5.0f - 2.0f * 0.033f, 1e-6f);
    }
    EXPECT_EQ(generatorState(), 1u);
}

TEST_F(EmitterTest, BoxIncludesUnbornSlotsAtTheOriginAndWidensFlatAxes)
{
    // One slot bears a particle at (4, 0, 2); the other never does and stays at the origin.
    const NodeHandle h = addEmitter("material=\"m.ema\" maxCount=\"2\" respawnCount=\"1\" emissionRate=\"1\" "
                                    "lifeMin=\"9\" lifeMax=\"9\" tx=\"4\" tz=\"2\"");
    ASSERT_NE(h, 0);
    updateSceneGraph();
    // At rate 1 the credit reaches 1 in the last, shorter step, so one slot is born and nothing is
    // left for the other.
    advance(h, 1.0f);
    const BoundingBox& box = emitter(h)->boundingBox;
    EXPECT_FLOAT_EQ(box.min.x, 0.0f);
    EXPECT_FLOAT_EQ(box.max.x, 4.0f);
    EXPECT_FLOAT_EQ(box.min.y, 0.0f);
    // Both slots have y = 0, so the box would have no height; its upper side is moved to 0.1. The
    // x and z axes already have an extent and stay exact.
    EXPECT_FLOAT_EQ(box.max.y, 0.1f);
    EXPECT_FLOAT_EQ(box.min.z, 0.0f);
    EXPECT_FLOAT_EQ(box.max.z, 2.0f);
}

TEST_F(EmitterTest, TimeThatIsNotAFiniteNonNegativeNumberDoesNotAdvance)
{
    const NodeHandle h = addEmitter("material=\"m.ema\" maxCount=\"1\" respawnCount=\"1\" delay=\"10\"");
    ASSERT_NE(h, 0);
    updateSceneGraph();
    // The delay serves as a clock here: it would move from 10 if any of these values reached the
    // simulation.
    for (float seconds : {std::nanf(""), -0.5f, INFINITY, -INFINITY})
    {
        EXPECT_FALSE(advanceEmitterTime(h, seconds)) << seconds;
        updateSceneGraph();
        EXPECT_EQ(emitter(h)->pendingTime, 0.0f);
        EXPECT_FLOAT_EQ(emitter(h)->delay, 10.0f);
    }
    // A pending time that went bad some other way is dropped by the update instead of looping.
    emitter(h)->pendingTime = std::nanf("");
    // Writing the field does not mark the node as changed the way handing over time does, so the
    // test does it to get the update to visit the emitter.
    emitter(h)->markDirty();
    updateSceneGraph();
    EXPECT_EQ(emitter(h)->pendingTime, 0.0f);
    EXPECT_FLOAT_EQ(emitter(h)->delay, 10.0f);
    // Normal time must work again afterwards, which shows that the NaN did not stick in the
    // pending sum.
    EXPECT_TRUE(advanceEmitterTime(h, 0.5f));
    updateSceneGraph();
    EXPECT_NEAR(emitter(h)->delay, 9.5f, 1e-5f);
}

TEST_F(EmitterTest, UpdatesWithoutHandedTimeChangeNothing)
{
    const NodeHandle h =
        addEmitter("material=\"m.ema\" maxCount=\"1\" respawnCount=\"1\" emissionRate=\"100\" "
                   "lifeMin=\"1\" lifeMax=\"1\"");
    ASSERT_NE(h, 0);
    updateSceneGraph();
    // Moving the node gives the update a reason to process it although no time was handed over. At
    // rate 100, a hundredth of a second would already be enough for a birth.
    setNodeTransform(h, 1, 0, 0, 0, 0, 0, 1, 1, 1);
    updateSceneGraph();
    EXPECT_EQ(emitter(h)->particles[0].respawns, 0);
    EXPECT_EQ(emitter(h)->emissionCredit, 0.0f);
}

} // namespace
