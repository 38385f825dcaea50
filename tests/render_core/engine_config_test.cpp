#include "engine/render/core/core_modules.h"
#include "engine/render/core/engine_config.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

TEST(EngineConfig, Defaults)
{
    const EngineConfig config;
    // Entry 0 is only a filler, so that an option's id can be used as the index. The ids run from
    // 1 to 12, and those just outside read as 0.
    const float expected[13] = {0, 4, 512, 1, 1, 0, 1, 1, 1024, 0, 0, 0, 0};
    for (int id = 1; id <= 12; ++id)
        EXPECT_EQ(config.getOption(id), expected[id]) << "option " << id;
    EXPECT_EQ(config.getOption(0), 0.0f);
    EXPECT_EQ(config.getOption(13), 0.0f);
}

TEST(EngineConfig, SetOptionRoundsIntsAndTreatsOnlyZeroAsOff)
{
    // NaN goes two ways: as a whole number it is stored as 0, but as a switch it is on, because it
    // doesn't compare equal to zero. Minus zero does, so it means off.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int id;
        float value;
        bool accepted;
        // What getOption returns as a float. The too large 1e20 is held at the highest int,
        // 2147483647, and the float on both sides of the comparison rounds that in the same way.
        float stored;
    };
    const Case cases[] = {
        {OptLogLevelLimit, 2.0f, true, 2},
        {OptLogLevelLimit, 2.5f, true, 2}, // halves go to even
        {OptLogLevelLimit, 3.5f, true, 4},
        {OptLogLevelLimit, -1.4f, true, -1},
        {OptLogLevelLimit, nan, true, 0},
        {OptLogLevelLimit, 1e20f, true, 2147483647.0f},
        {OptAnisotropyLimit, 7.6f, true, 8},
        {OptRenderTargetSamples, 4.0f, true, 4},
        {OptMessageQueueSize, 4096.0f, true, 4096},
        {OptTextureLoading, 0.0f, true, 0},
        {OptTextureLoading, 0.5f, true, 1},
        {OptTextureLoading, -0.0f, true, 0},
        {OptTrilinearMipmaps, nan, true, 1},
        {OptReserved5, 1.0f, true, 1},
        {OptWireframe, 1.0f, true, 1},
        {OptDebugView, -3.0f, true, 1},
        {OptShaderDumpOnError, 2.0f, true, 1},
        {OptNoFrameInterpolation, 0.0f, true, 0},
    };
    for (const Case& c : cases)
    {
        // A new config for each case, so no case sees a value stored by an earlier one.
        EngineConfig config;
        EXPECT_EQ(config.setOption(c.id, c.value), c.accepted) << "option " << c.id << " = " << c.value;
        EXPECT_EQ(config.getOption(c.id), c.stored) << "option " << c.id << " = " << c.value;
    }
}

TEST(EngineConfig, UnknownIdsAreRefused)
{
    for (int id : {0, -1, 13, 100})
    {
        EngineConfig config;
        EXPECT_FALSE(config.setOption(id, 1.0f)) << id;
        // Compares all the known options with an untouched config, so a refused id can't have
        // changed some other option.
        for (int known = 1; known <= 12; ++known)
            EXPECT_EQ(config.getOption(known), EngineConfig().getOption(known));
    }
}

// Stands in for the renderer whose shadow map the option re-creates.
struct ShadowMapOwner
{
    // Each size asked for, in order, including the request that goes back to the old size.
    std::vector<int> resizes;
    bool succeeds = true;
};

// The owner comes back as the untyped pointer given at registration, so the cast must name the
// type registered there. Size 1024, the default, works even when succeeds is false, so that going
// back after a failure can succeed.
bool RecordResize(void* owner, int size)
{
    ShadowMapOwner& map = *static_cast<ShadowMapOwner*>(owner);
    map.resizes.push_back(size);
    return map.succeeds || size == 1024;
}

// The option store and the queue it warns into, as a render core holds them, made by the test itself.
class ShadowMapOption : public ::testing::Test
{
  protected:
    // Registering alone must not call the resizer, since one test expects the list to stay empty.
    void SetUp() override { config_.setShadowMapResizer(RecordResize, &owner_); }

    bool set(float size) { return setEngineOption(config_, queue_, OptShadowMapSize, size); }

    // Stands before config_, which keeps a pointer to it, and is therefore destroyed after it.
    ShadowMapOwner owner_;
    EngineConfig config_;
    MessageQueue queue_;
};

TEST_F(ShadowMapOption, ValidSizesRecreateTheMap)
{
    // Each size differs from the one before, and 128 from the default, so each has to reach the
    // owner once.
    for (int size : {128, 256, 512, 2048})
    {
        EXPECT_TRUE(set(static_cast<float>(size)));
        EXPECT_EQ(config_.shadowMapSize, size);
    }
    EXPECT_EQ(owner_.resizes, (std::vector<int>{128, 256, 512, 2048}));
}

TEST_F(ShadowMapOption, InvalidOrUnchangedSizesDoNothing)
{
    EXPECT_FALSE(set(300.0f));
    EXPECT_FALSE(set(0.0f));
    EXPECT_FALSE(set(4096.0f));
    // The size already in use is accepted without re-creating the map, and 1024.4 rounds to it.
    // The three values above are refused outright.
    EXPECT_TRUE(set(1024.0f));
    EXPECT_TRUE(set(1024.4f));
    EXPECT_EQ(config_.shadowMapSize, 1024);
    EXPECT_TRUE(owner_.resizes.empty());
    EXPECT_EQ(queue_.size(), 0u);
}

TEST_F(ShadowMapOption, FailedResizeWarnsAndRestoresTheOldSize)
{
    owner_.succeeds = false;
    EXPECT_FALSE(set(2048.0f));
    EXPECT_EQ(config_.shadowMapSize, 1024);
    // The second call re-creates the map at the old size, so that map and option agree again after
    // the failure.
    EXPECT_EQ(owner_.resizes, (std::vector<int>{2048, 1024}));

    int level = 0;
    EXPECT_STREQ(queue_.pop(&level, nullptr), "Failed to create shadow map");
    EXPECT_EQ(level, MessageWarning);
}

// A renderer that goes takes only its own resizer away, so a second renderer's map keeps following the
// option.
TEST_F(ShadowMapOption, OnlyItsOwnerDropsTheResizer)
{
    ShadowMapOwner other;
    // Dropping with another owner's pointer must do nothing: 512 still reaches the registered one.
    // After that owner drops its own, 256 is stored but no map is resized.
    config_.dropShadowMapResizer(&other);
    EXPECT_TRUE(set(512.0f));
    config_.dropShadowMapResizer(&owner_);
    EXPECT_TRUE(set(256.0f));
    EXPECT_EQ(owner_.resizes, (std::vector<int>{512}));
    EXPECT_EQ(config_.shadowMapSize, 256);
}

TEST_F(ShadowMapOption, TheFailureWarningKeepsToTheLogLimit)
{
    owner_.succeeds = false;
    // With a limit of 1 the warning is not queued, but the return value still reports the failure.
    ASSERT_TRUE(setEngineOption(config_, queue_, OptLogLevelLimit, 1.0f));
    EXPECT_FALSE(set(2048.0f));
    EXPECT_EQ(queue_.size(), 0u);
}

TEST(EngineConfig, QueueSizeOptionSetsTheQueueCapacity)
{
    EngineConfig config;
    MessageQueue queue;
    // The option takes effect on the queue itself, not just in the store; the refused id 13 below
    // leaves the capacity at 3.
    EXPECT_TRUE(setEngineOption(config, queue, OptMessageQueueSize, 3.0f));
    EXPECT_EQ(queue.getCapacity(), 3);
    EXPECT_FALSE(setEngineOption(config, queue, 13, 1.0f));
    EXPECT_EQ(queue.getCapacity(), 3);
}

} // namespace
