// Animation files, built with the model writer.

#include "engine/render/formats/animation_file.h"
#include "tools/model_writer/model_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace formats;
using namespace model_writer;

namespace
{

bool read(const Bytes& bytes, AnimationFileData& data, FormatError& error)
{
    return readAnimationFile(bytes.data(), bytes.size(), data, error);
}

// The x translation marks the frame, so a test can tell which record was read. Rotation and scale
// keep the spec's defaults.
AnimationFrameSpec frameAt(float x)
{
    AnimationFrameSpec frame;
    frame.translation = {{x, 0.0f, 0.0f}};
    return frame;
}

// Frame i lies at x = i. A compressed entity gets a single frame at x = 0, whatever count is
// passed.
AnimationEntitySpec entity(const std::string& name, uint32_t frames, bool compressed = false)
{
    AnimationEntitySpec spec;
    spec.name = name;
    spec.compressed = compressed;
    for (uint32_t i = 0; i < (compressed ? 1 : frames); ++i)
        spec.frames.push_back(frameAt(static_cast<float>(i)));
    return spec;
}

// The rate of 30 is set for every version, though the reader gives it back only for version 4
// among those tested.
AnimationSpec walk(uint32_t version)
{
    AnimationSpec spec;
    spec.version = version;
    spec.frameCount = 3;
    spec.framesPerSecond = 30.0f;
    spec.entities = {entity("Hip", 3), entity("Spine", 3)};
    return spec;
}

} // namespace

// A reader that took the wrong header size or the wrong record layout would garble the second entity.
TEST(AnimationFile, ReadsTheLayoutOfEachVersion)
{
    struct Case
    {
        uint32_t version;
        size_t firstEntityOffset;
        float framesPerSecond;
    };
    // In versions 2 and 3 the entities begin at byte 16 and the rate reads as 15 in spite of the
    // spec's 30. Version 4 begins them at byte 20 and gives the 30.
    for (const Case& c : {Case{2, 16, 15.0f}, Case{3, 16, 15.0f}, Case{4, 20, 30.0f}})
    {
        const Bytes bytes = writeAnimation(walk(c.version));
        // Checks the writer by itself: the "H" of "Hip" must stand at the expected offset.
        // Otherwise a writer and a reader that shared one wrong header size would agree and pass.
        EXPECT_EQ('H', bytes[c.firstEntityOffset]) << c.version;
        AnimationFileData data;
        FormatError error;
        ASSERT_TRUE(read(bytes, data, error)) << c.version << " " << error.message;
        EXPECT_EQ(3u, data.frameCount);
        EXPECT_EQ(c.framesPerSecond, data.framesPerSecond) << c.version;
        ASSERT_EQ(2u, data.entities.size()) << c.version;
        EXPECT_EQ("Hip", data.entities[0].name);
        EXPECT_EQ("Spine", data.entities[1].name);
        ASSERT_EQ(3u, data.entities[1].frames.size());
        // This is the last frame of the last entity, so a wrong size for any record before it
        // would show here.
        EXPECT_EQ(2.0f, data.entities[1].frames[2].translation.x);
        // Element 12 holds the x translation, so the matrix was built from the same frame.
        EXPECT_EQ(2.0f, data.entities[1].frames[2].matrix.m[12]);
    }
}

// The compressed entity sits between two full ones. A reader that skipped 30 frames for it instead
// of one would lose its place and misread "Right".
TEST(AnimationFile, CompressedEntityHoldsOneFrame)
{
    AnimationSpec spec = walk(3);
    spec.frameCount = 30;
    // The reader takes this magic as well as the "EAN " of the other tests.
    spec.magic = "R3OA";
    spec.entities = {entity("Left", 30), entity("Still", 30, true), entity("Right", 30)};
    AnimationFileData data;
    FormatError error;
    ASSERT_TRUE(read(writeAnimation(spec), data, error)) << error.message;
    ASSERT_EQ(3u, data.entities.size());
    EXPECT_EQ(30u, data.entities[0].frames.size());
    EXPECT_EQ(1u, data.entities[1].frames.size());
    EXPECT_EQ(30u, data.entities[2].frames.size());
    EXPECT_EQ(29.0f, data.entities[2].frames[29].translation.x);
}

TEST(AnimationFile, FrameMatrixScalesThenRotatesThenTranslates)
{
    // With no rotation the scale shows on the diagonal (0, 5, 10) and the translation in elements
    // 12 to 14. The translation stays 1, 2, 3 and is not doubled, so it comes after the scale.
    Matrix4 plain = animationFrameMatrix(Quaternion(0, 0, 0, 1), Vec3(1, 2, 3), Vec3(2, 2, 2));
    EXPECT_EQ(2.0f, plain.m[0]);
    EXPECT_EQ(2.0f, plain.m[5]);
    EXPECT_EQ(2.0f, plain.m[10]);
    EXPECT_EQ(1.0f, plain.m[15]);
    EXPECT_EQ(1.0f, plain.m[12]);
    EXPECT_EQ(2.0f, plain.m[13]);
    EXPECT_EQ(3.0f, plain.m[14]);

    // A quarter turn about z with the scale along x only: (1, 0, 0) -> (2, 0, 0) -> (0, 2, 0) -> (10, 2, 0).
    const float half = std::sqrt(0.5f);
    // The scale is uneven so that the order matters: rotating first would turn (1, 0, 0) into (0,
    // 1, 0), which a scale along x leaves alone, and the result would be (10, 1, 0).
    AnimationSpec spec = walk(4);
    spec.frameCount = 1;
    AnimationFrameSpec turned;
    // A turn by 90 degrees has the sine and cosine of 45 degrees, both sqrt(0.5), in z and w. The
    // w comes last.
    turned.rotation = {{0.0f, 0.0f, half, half}};
    turned.translation = {{10.0f, 0.0f, 0.0f}};
    turned.scale = {{2.0f, 1.0f, 1.0f}};
    spec.entities = {AnimationEntitySpec{"Arm", false, {turned}}};
    AnimationFileData data;
    FormatError error;
    ASSERT_TRUE(read(writeAnimation(spec), data, error)) << error.message;
    const AnimationFrame& frame = data.entities[0].frames[0];
    EXPECT_NEAR(half, frame.rotation.w, 1e-7f);
    const Vec3 moved = frame.matrix * Vec3(1, 0, 0);
    EXPECT_NEAR(10.0f, moved.x, 1e-5f);
    EXPECT_NEAR(2.0f, moved.y, 1e-5f);
    EXPECT_NEAR(0.0f, moved.z, 1e-5f);
}

TEST(AnimationFile, LengthInMilliseconds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        uint32_t frames;
        float framesPerSecond;
        int expected;
    };
    // The length is frames x 1000 / rate with the fraction dropped: 24 x 1000 / 15 = 1600, and 10
    // x 1000 / 3 = 3333. Rates that are zero, negative, NaN or infinite give 0, and a result too
    // large for an int stops at INT_MAX.
    const Case cases[] = {
        {24, 15.0f, 1600}, {10, 3.0f, 3333}, {0, 15.0f, 0},
        {10, 0.0f, 0},     {10, -5.0f, 0},   {10, nan, 0},
        {10, -0.0f, 0},    {10, inf, 0},     {0xFFFFFFFFu, 0.001f, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, animationLengthMs(c.frames, c.framesPerSecond))
            << c.frames << " " << c.framesPerSecond;
}

TEST(AnimationFile, RefusesBadHeaders)
{
    struct Case
    {
        const char* what;
        std::string magic;
        uint32_t version;
        size_t keep; // bytes kept, 0 = all
        const char* message;
    };
    // Versions 1 and 5 lie just outside the accepted 2 to 4 and have a message of their own. A
    // short file or a foreign magic gets the general one.
    const Case cases[] = {
        {"seven bytes", "EAN ", 4, 7, "Invalid animation resource"},
        {"geometry magic", "EMO ", 4, 0, "Invalid animation resource"},
        {"version 1", "EAN ", 1, 0, "Unsupported version of animation resource"},
        {"version 5", "EAN ", 5, 0, "Unsupported version of animation resource"},
    };
    for (const Case& c : cases)
    {
        AnimationSpec spec = walk(c.version);
        spec.magic = c.magic;
        Bytes bytes = writeAnimation(spec);
        if (c.keep)
            bytes.resize(c.keep);
        AnimationFileData data;
        FormatError error;
        EXPECT_FALSE(read(bytes, data, error)) << c.what;
        EXPECT_EQ(c.message, error.message) << c.what;
        // A refused file leaves no entities behind, so a caller finds no half-read data.
        EXPECT_TRUE(data.entities.empty()) << c.what;
    }
}

// The lengths include cuts that fall exactly between two entities, where what remains is well
// formed and only the entity count shows that something is missing.
TEST(AnimationFile, EveryCutOfAFileIsRefused)
{
    for (uint32_t version : {2u, 3u, 4u})
    {
        const Bytes whole = writeAnimation(walk(version));
        for (size_t size = 0; size < whole.size(); ++size)
        {
            // The first cut is empty, so the reader gets a size of 0 and a pointer that may be
            // null.
            const Bytes cut(whole.begin(), whole.begin() + size);
            AnimationFileData data;
            FormatError error;
            ASSERT_FALSE(readAnimationFile(cut.data(), cut.size(), data, error)) << version << " " << size;
            EXPECT_EQ("Invalid animation resource", error.message);
            EXPECT_TRUE(data.entities.empty());
        }
    }
}

TEST(AnimationFile, CountsBeyondTheFileAreRefused)
{
    AnimationSpec manyEntities = walk(4);
    // The file claims over 16 million entities but holds two. The claim has to be checked against
    // the bytes present before it is used to size anything.
    manyEntities.entityCountOverride = 0x00FFFFFFu;
    AnimationSpec manyFrames = walk(4);
    // 2^28 frames of even 16 bytes each come to 2^32 bytes, which no longer fits in 32 bits, so a
    // product taken in that width could wrap and look small.
    manyFrames.frameCount = 0x10000000u;
    for (const AnimationSpec& spec : {manyEntities, manyFrames})
    {
        AnimationFileData data;
        FormatError error;
        EXPECT_FALSE(read(writeAnimation(spec), data, error));
        EXPECT_EQ("Invalid animation resource", error.message);
    }

    // A huge frame count is no fault while every entity is compressed: only the count is kept.
    AnimationSpec still = walk(4);
    still.frameCount = 0xFFFFFFFFu;
    still.entities = {entity("Still", 1, true)};
    AnimationFileData data;
    FormatError error;
    ASSERT_TRUE(read(writeAnimation(still), data, error)) << error.message;
    // frameCount can be far above the number of frames an entity holds, so code that indexes
    // frames must go by frames.size().
    EXPECT_EQ(0xFFFFFFFFu, data.frameCount);
    EXPECT_EQ(1u, data.entities[0].frames.size());
}

TEST(AnimationFile, FindEntityFallsBackToTheFirst)
{
    AnimationFileData data;
    FormatError error;
    ASSERT_TRUE(read(writeAnimation(walk(4)), data, error)) << error.message;
    // Comparing addresses shows that the result points into the caller's own vector. It is good
    // only while that vector lives and does not reallocate.
    EXPECT_EQ(&data.entities[1], findAnimationEntity(data.entities, "Spine"));
    EXPECT_EQ(&data.entities[0], findAnimationEntity(data.entities, "spine")); // bytes must match exactly
    // A name that is only the beginning of another is no match.
    EXPECT_EQ(&data.entities[0], findAnimationEntity(data.entities, "Spin"));
    EXPECT_EQ(&data.entities[0], findAnimationEntity(data.entities, nullptr));
    // An empty list has no first entity to fall back to, so the result is null and a caller must
    // check for it.
    EXPECT_EQ(nullptr, findAnimationEntity(std::vector<AnimationEntity>(), "Spine"));
}
