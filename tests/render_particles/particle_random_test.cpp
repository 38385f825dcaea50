#include "engine/render/scene/particle_random.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

TEST(ParticleRandomTest, StartsAtOneAndRepeatsTheSameSequence)
{
    ParticleRandom rng;
    EXPECT_EQ(rng.state(), 1u);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected)
        EXPECT_EQ(rng.next(), value);
    rng.reset();
    EXPECT_EQ(rng.next(), 41);
}

TEST(ParticleRandomTest, DrawsInStepsOf255thsFromTheRoundedEnds)
{
    ParticleRandom rng;
    // 41 mod 255 = 41.
    EXPECT_FLOAT_EQ(rng.draw(0.0f, 1.0f), 41.0f / 255.0f);
    // 18467 mod 510 = 107, above min.
    EXPECT_FLOAT_EQ(rng.draw(-1.0f, 1.0f), -1.0f + 107.0f / 255.0f);
    // A falling range: the remainder of a negative span is not negative (6334 mod 255 = 214).
    EXPECT_FLOAT_EQ(rng.draw(1.0f, 0.0f), 1.0f + 214.0f / 255.0f);
}

TEST(ParticleRandomTest, EqualStepsGiveMinWithoutADraw)
{
    ParticleRandom rng;
    EXPECT_FLOAT_EQ(rng.draw(0.25f, 0.25f), 0.25f);
    // 0.001 and 0.0015 both round to step 0.
    EXPECT_FLOAT_EQ(rng.draw(0.001f, 0.0015f), 0.001f);
    EXPECT_FLOAT_EQ(rng.draw(-0.0f, 0.0f), -0.0f);
    EXPECT_EQ(rng.state(), 1u);
}

TEST(ParticleRandomTest, HalvesRoundToEven)
{
    const float half = 0.5f / 255.0f;
    const float oneAndHalf = 1.5f / 255.0f;
    const float twoAndHalf = 2.5f / 255.0f;
    ASSERT_EQ(half * 255.0f, 0.5f);
    ASSERT_EQ(oneAndHalf * 255.0f, 1.5f);
    ASSERT_EQ(twoAndHalf * 255.0f, 2.5f);
    ParticleRandom rng;
    // 1.5 and 2.5 both round to 2: no draw.
    EXPECT_FLOAT_EQ(rng.draw(oneAndHalf, twoAndHalf), oneAndHalf);
    EXPECT_EQ(rng.state(), 1u);
    // 0.5 rounds to 0 and 1.5 to 2: a span of 2, and 41 mod 2 = 1.
    EXPECT_FLOAT_EQ(rng.draw(half, oneAndHalf), half + 1.0f / 255.0f);
}

TEST(ParticleRandomTest, EndsOutsideTheIntRangeDoNotBreakTheDraw)
{
    ParticleRandom rng;
    const float values[] = {3.0e38f, -3.0e38f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (float a : values)
        for (float b : values)
            rng.draw(a, b);
    // The far end counts as the lowest int: a draw below 32768 / 255 above min.
    const float far = rng.draw(0.0f, 3.0e38f);
    EXPECT_TRUE(far >= 0.0f && far < 32768.0f / 255.0f);
}

} // namespace
