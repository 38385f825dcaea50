// The calls through which the engine host reaches the window and the driver without issuing GL itself: the
// clear and read-back of the back buffer, the driver's texts, the feature levels, and the node transform and
// lines of the debug drawing. Checked by what GL then holds or shows.

#include "engine/render/api/render_api.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/matrix4.h"
#include "render_gl/gl_fixture.h"
#include "render_math/math_expect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// As a power of two it keeps the line positions of the debug drawing test exact: 0.5 / 64 is
// 0.0078125.
const int SIDE = 64; // the test window's size

// The channels are widened from bytes to int, so they compare with plain numbers and can be
// summed.
struct Pixel
{
    int r, g, b, a;
};

// Rows are tightly packed, four bytes to a pixel, with row 0 at the bottom of the window. Pixel
// (60, 32) starts at byte (32 * 64 + 60) * 4 = 8432. Nothing checks the range: x and y must lie in
// 0 to SIDE - 1.
Pixel pixelAt(const std::vector<uint8_t>& pixels, int x, int y)
{
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * SIDE + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Reads the whole window into a buffer of exactly 64 * 64 * 4 = 16384 bytes. A failed read marks
// the test as failed but still returns the buffer, all zero, so callers can index it either way.
std::vector<uint8_t> readWindow()
{
    std::vector<uint8_t> pixels(SIDE * SIDE * 4, 0);
    EXPECT_TRUE(readWindowPixels(SIDE, SIDE, pixels.data(), static_cast<int>(pixels.size())));
    return pixels;
}

// GL writes the matrix column by column, the layout that glLoadMatrixf takes from m.m in the
// transform test, so both can be compared without transposing.
Matrix4 modelview()
{
    Matrix4 m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    return m;
}

// The number of matrices on the modelview stack, used to prove that each push is matched by a pop.
int modelviewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

class WindowApiGlTest : public StartedRenderCoreTest
{
  protected:
    void SetUp() override
    {
        // A failed ASSERT leaves only the function it stands in. Without the check that follows,
        // the GL call below would run even when the base could not start the core.
        StartedRenderCoreTest::SetUp();
        if (HasFatalFailure())
            return;
        // Makes one viewport unit one window pixel, so positions in the unit square can be turned
        // into pixels by multiplying with SIDE.
        glViewport(0, 0, SIDE, SIDE);
    }
};

} // namespace

TEST_F(WindowApiGlTest, ClearedWindowReadsBackInTheClearColour)
{
    clearWindow(1.0f, 0.0f, 0.0f, 1.0f);
    const std::vector<uint8_t> red = readWindow();
    // Samples the diagonal at 0, 32 and 63, so that both corners and the centre must have been
    // cleared.
    for (const int at : {0, SIDE / 2, SIDE - 1})
    {
        const Pixel p = pixelAt(red, at, at);
        EXPECT_EQ(p.r, 255);
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.b, 0);
        EXPECT_EQ(p.a, 255);
    }
    // The depth buffer is cleared too, to the far plane.
    GLfloat depth = 0.0f;
    glReadPixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
}

TEST_F(WindowApiGlTest, ReadBackRefusesWhatDoesNotFitAndWritesNothing)
{
    // Clears to channels of 0 and 255, so that a byte copied from the window can't be mistaken for
    // the filler value 7 below.
    clearWindow(0.0f, 1.0f, 0.0f, 1.0f);
    struct Case
    {
        const char* name;
        int width, height, size;
        // Passes null instead of the buffer while the sizes are valid, so that the pointer alone
        // is the reason to refuse.
        bool nullBuffer;
    } const cases[] = {
        {"one byte short", SIDE, SIDE, SIDE * SIDE * 4 - 1, false},
        {"no size", SIDE, SIDE, 0, false},
        {"negative size", SIDE, SIDE, -SIDE * SIDE * 4, false},
        {"no width", 0, SIDE, SIDE * SIDE * 4, false},
        {"negative height", SIDE, -1, SIDE * SIDE * 4, false},
        {"no buffer", SIDE, SIDE, SIDE * SIDE * 4, true},
    };
    for (const Case& c : cases)
    {
        // The buffer has its full size in each case, whatever size is claimed. The first and last
        // byte must still be 7, which shows that the call refuses before writing and does not copy
        // part of the window.
        std::vector<uint8_t> pixels(SIDE * SIDE * 4, 7);
        EXPECT_FALSE(readWindowPixels(c.width, c.height, c.nullBuffer ? nullptr : pixels.data(), c.size))
            << c.name;
        EXPECT_EQ(pixels.front(), 7) << c.name;
        EXPECT_EQ(pixels.back(), 7) << c.name;
    }
    // Exactly enough room for a smaller area.
    std::vector<uint8_t> corner(4 * 2 * 4, 7);
    EXPECT_TRUE(readWindowPixels(4, 2, corner.data(), static_cast<int>(corner.size())));
    // Byte 1 is the green of the first pixel, 255 after the clear to green.
    EXPECT_EQ(corner[1], 255);
}

TEST_F(WindowApiGlTest, DriverTextsAndExtensionsAreTheDriversOwn)
{
    const struct
    {
        int which;
        GLenum name;
    } texts[] = {{DRIVER_VENDOR, GL_VENDOR}, {DRIVER_RENDERER, GL_RENDERER}, {DRIVER_VERSION, GL_VERSION}};
    for (const auto& text : texts)
    {
        // GL is asked directly and its answer is the expected value, so the test holds on any
        // driver.
        const char* own = reinterpret_cast<const char*>(glGetString(text.name));
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(getDriverString(text.which), own);
    }
    // Numbers just outside the three texts give an empty string and not null, so the result can be
    // used without a check.
    EXPECT_STREQ(getDriverString(-1), "");
    EXPECT_STREQ(getDriverString(3), "");

    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // GL lists the extensions separated by spaces. If there is only one, find returns npos and
    // substr takes the whole text.
    const std::string first = extensions.substr(0, extensions.find(' '));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(hasDriverExtension(first.c_str()));
    // The cut name still occurs inside the list as a piece of text, so a plain substring search
    // would wrongly report it.
    EXPECT_FALSE(hasDriverExtension(first.substr(0, first.size() - 1).c_str())) << "a cut name is no name";
    EXPECT_FALSE(hasDriverExtension(""));
    EXPECT_FALSE(hasDriverExtension(nullptr));
}

// The two levels differ in meaning: one is what the core works at, the other what the machine
// could do.
TEST_F(WindowApiGlTest, FeatureLevelIsLoweredForTheFixedFunctionPathButTheOfferedOneStays)
{
    EXPECT_EQ(getFeatureLevel(), SHADER_PATH_LEVEL);
    EXPECT_EQ(getSupportedLevel(), SHADER_PATH_LEVEL);
    releaseRenderCore();
    // Starting with 0 selects the fixed function path, which lowers the working level to 14 while
    // the supported one stays as it was.
    ASSERT_TRUE(startRenderCore(0)) << log.all();
    EXPECT_EQ(getFeatureLevel(), 14);
    EXPECT_EQ(getSupportedLevel(), SHADER_PATH_LEVEL);
}

TEST_F(WindowApiGlTest, NodeTransformIsMultipliedOnAndGivenBack)
{
    const NodeHandle node = addGroupNode(1, "moved");
    ASSERT_NE(node, 0);
    // Move, turn and scale are all set, so a part that is left out shows in the matrix.
    ASSERT_TRUE(setNodeTransform(node, 1.0f, 2.0f, 3.0f, 0.0f, 90.0f, 0.0f, 2.0f, 2.0f, 2.0f));
    const float* absolute = nullptr;
    ASSERT_TRUE(getNodeTransformMatrices(node, nullptr, &absolute));

    glMatrixMode(GL_MODELVIEW);
    Matrix4 start;
    // Begins from a move of 5 along x and not from the identity. This tells multiplying from
    // loading, and the right order from the wrong one, in which the node's turn and scale would
    // act on the 5 as well.
    start.m[12] = 5.0f;
    glLoadMatrixf(start.m);
    // Depths are compared with this start value, so the test doesn't depend on what was pushed
    // before.
    const int depth = modelviewDepth();

    pushNodeTransform(node);
    EXPECT_EQ(modelviewDepth(), depth + 1);
    ExpectMatrixNear(modelview(), start * Matrix4(absolute));
    popNodeTransform();
    EXPECT_EQ(modelviewDepth(), depth);
    ExpectMatrixNear(modelview(), start);

    // A bad handle multiplies nothing, and the push and pop still pair.
    for (const NodeHandle bad : {0, 999})
    {
        pushNodeTransform(bad);
        EXPECT_EQ(modelviewDepth(), depth + 1);
        ExpectMatrixNear(modelview(), start);
        popNodeTransform();
        EXPECT_EQ(modelviewDepth(), depth);
    }
}

TEST_F(WindowApiGlTest, DebugLinesShowInTheirColourAndTheDrawingEndsWhereItBegan)
{
    clearWindow(0.0f, 0.0f, 0.0f, 1.0f);
    // Neither state is GL's default, which is GL_LESS and lighting off. Drawing code that resets
    // to the defaults instead of restoring what it found would therefore fail the checks below.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);
    ASSERT_TRUE(beginDebugDraw2D(nullptr));
    // The unit square, y up: one line across the middle row, one down the middle column.
    const float across[] = {0.0f, 0.5f + 0.25f / SIDE, 1.0f, 0.5f + 0.25f / SIDE};
    // x is 16.5 pixels, the middle of column 16, and the other line's y is 32.25, inside row 32.
    // Neither falls on the border between two pixels, where rounding would decide which one is
    // lit.
    const float down[] = {0.25f + 0.5f / SIDE, 0.0f, 0.25f + 0.5f / SIDE, 1.0f};
    drawDebugLines(across, 1, 0.0f, 0.0f, 1.0f);
    drawDebugLines(down, 1, 0.0f, 1.0f, 0.0f);
    // A null list and a count of 0 must both draw nothing. The second reuses the first line's
    // points in white, so drawing it would raise the green channel that is checked to be 0.
    drawDebugLines(nullptr, 3, 1.0f, 1.0f, 1.0f);
    drawDebugLines(across, 0, 1.0f, 1.0f, 1.0f);
    endDebugDraw();

    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Lighting was switched on by this test, so the test switches it off again.
    glDisable(GL_LIGHTING);

    const std::vector<uint8_t> pixels = readWindow();
    // Pixel (60, 32) is far from the crossing at column 16, so only the blue line can have
    // coloured it.
    const Pixel onAcross = pixelAt(pixels, SIDE - 4, SIDE / 2);
    EXPECT_EQ(onAcross.b, 255);
    EXPECT_EQ(onAcross.g, 0);
    const Pixel onDown = pixelAt(pixels, SIDE / 4, 4);
    EXPECT_EQ(onDown.g, 255);
    EXPECT_EQ(onDown.b, 0);
    // Pixel (60, 4) lies on neither line and must have kept the black of the clear.
    const Pixel elsewhere = pixelAt(pixels, SIDE - 4, 4);
    EXPECT_EQ(elsewhere.r + elsewhere.g + elsewhere.b, 0);
}
