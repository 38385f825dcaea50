// The world's debug lines, caught in GL feedback mode: how many segments each primitive emits, where and in
// which colour, and the attribute stack the set-up leaves for the caller's glPopAttrib.

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/scene_manager.h"
#include "render_gl/gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

struct FeedbackVertex
{
    float x, y, z;
    float r, g, b, a;
};

struct Segment
{
    FeedbackVertex from, to;
};

bool samePlace(const FeedbackVertex& a, const FeedbackVertex& b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

bool hasColor(const FeedbackVertex& v, float r, float g, float b, float a = 1.0f)
{
    return std::fabs(v.r - r) < 1e-3f && std::fabs(v.g - g) < 1e-3f && std::fabs(v.b - b) < 1e-3f &&
           std::fabs(v.a - a) < 1e-3f;
}

class DebugLinesTest : public StartedRenderCoreTest
{
  protected:
    void TearDown() override
    {
        if (renderer != nullptr)
            renderer->currentCamera = nullptr;
        StartedRenderCoreTest::TearDown();
    }

    // The segments the drawing emits, in window coordinates of the 64 x 64 window, with a view of the cube
    // from -2 to 2 so that nothing is clipped.
    std::vector<Segment> capture(const std::function<void()>& draw)
    {
        renderer->useShaderVariant(nullptr, false);
        glDisable(GL_LIGHTING);
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -2, 2, -2, 2);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        std::vector<float> buffer(1 << 18);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const int count = glRenderMode(GL_RENDER);
        EXPECT_GE(count, 0) << "feedback buffer overflow";
        std::vector<Segment> segments;
        auto vertexAt = [&](int at)
        {
            const float* f = &buffer[at];
            return FeedbackVertex{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
        };
        for (int i = 0; i < count;)
        {
            const int token = static_cast<int>(buffer[i]);
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            {
                segments.push_back({vertexAt(i + 1), vertexAt(i + 8)});
                i += 15;
            }
            else
            {
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
        }
        return segments;
    }
};

// Whether each segment starts where the one before ended; closed asks the last to end at the first.
bool chained(const std::vector<Segment>& s, bool closed)
{
    for (size_t i = 1; i < s.size(); ++i)
        if (!samePlace(s[i - 1].to, s[i].from))
            return false;
    return !closed || samePlace(s.back().to, s.front().from);
}

TEST_F(DebugLinesTest, CirclesEmitTheirSegmentCountsOfVertices)
{
    glColor3f(1, 1, 1);
    // A half circle of 16 segments is a strip of 17 vertices: 16 chained segments, open.
    for (const bool upper : {true, false})
    {
        const std::vector<Segment> half = capture([&] { drawHalfCircle(1.0f, 16, upper); });
        ASSERT_EQ(half.size(), 16u);
        EXPECT_TRUE(chained(half, false));
        EXPECT_FALSE(samePlace(half.back().to, half.front().from));
        // The window centre is at 32: the upper half lies above it, the lower below.
        for (const Segment& s : half)
            EXPECT_TRUE(upper ? s.from.y >= 31.99f : s.from.y <= 32.01f) << s.from.y;
        EXPECT_NEAR(half.front().from.x, upper ? 48.0f : 16.0f, 1e-3f);
    }
    // A circle of 32 is a loop of 32 vertices.
    const std::vector<Segment> circle = capture([] { drawCircle(1.0f, 32); });
    ASSERT_EQ(circle.size(), 32u);
    EXPECT_TRUE(chained(circle, true));
    EXPECT_NEAR(circle.front().from.x, 48.0f, 1e-3f);
    EXPECT_NEAR(circle[8].from.y, 48.0f, 1e-3f); // a quarter of the way round, on the Y axis
}

TEST_F(DebugLinesTest, GridDrawsAxesAndCellLinesInItsColours)
{
    struct Case
    {
        unsigned cellsX, cellsZ;
        bool highlighted;
        size_t segments;
        float axis, cells;
    };
    const Case cases[] = {
        {0, 0, false, 2, 0.5f, 0.25f},
        {0, 0, true, 2, 0.9f, 0.6f},
        {2, 1, false, 2 + 4 + 2, 0.5f, 0.25f},
        {1, 3, true, 2 + 2 + 6, 0.9f, 0.6f},
    };
    for (const Case& c : cases)
    {
        const std::vector<Segment> grid =
            capture([&] { drawDebugGrid(0.5f, c.cellsX, c.cellsZ, c.highlighted); });
        ASSERT_EQ(grid.size(), c.segments) << c.cellsX << " x " << c.cellsZ;
        const float axisGreen = c.highlighted ? 0.0f : c.axis;
        const float cellGreen = c.highlighted ? 0.0f : c.cells;
        for (size_t i = 0; i < grid.size(); ++i)
        {
            const bool axis = i < 2;
            EXPECT_TRUE(hasColor(grid[i].from, axis ? c.axis : c.cells, axis ? axisGreen : cellGreen,
                                 axis ? c.axis : c.cells))
                << "segment " << i;
        }
        // No cells: both axis lines have length 0.
        if (c.cellsX == 0 && c.cellsZ == 0)
        {
            for (const Segment& s : grid)
                EXPECT_TRUE(samePlace(s.from, s.to));
        }
    }
}

TEST_F(DebugLinesTest, ShapeGizmosHaveTheirLinesAndColours)
{
    struct Case
    {
        int type;
        size_t segments;
    };
    // Circles of 32, half circles of 16 (as line strips of 16 segments), eight side lines.
    const Case cases[] = {
        {310, 12},                  // the wire box: two loops of 4 and 4 uprights
        {311, 7 * 32},              // four upright circles and three horizontal ones
        {312, 2 * 32 + 8},          // two rims and eight sides
        {313, 2 * 32 + 8 + 8 * 16}, // the cylinder and four pairs of half circles
        {314, 4 * 32 + 8 * 32},     // four rings and eight small circles round the tube
        {315, 32 + 8},              // the rim and eight lines to the apex
        {309, 0},
        {316, 0},
    };
    for (const Case& c : cases)
        for (const bool selected : {false, true})
        {
            const std::vector<Segment> lines = capture([&] { drawShapeGizmo(c.type, selected); });
            ASSERT_EQ(lines.size(), c.segments) << "shape " << c.type;
            for (const Segment& s : lines)
            {
                // The box keeps the wire box's own magenta whether or not it is selected.
                if (c.type == 310)
                    EXPECT_TRUE(hasColor(s.from, 0.9f, 0.0f, 0.9f));
                else if (selected)
                    EXPECT_TRUE(hasColor(s.from, 1.0f, 0.0f, 1.0f)) << "shape " << c.type;
                else
                    EXPECT_TRUE(hasColor(s.from, 0.0f, 0.0f, 1.0f)) << "shape " << c.type;
            }
        }
}

TEST_F(DebugLinesTest, ConeEndsAtItsApexBelow)
{
    const std::vector<Segment> cone = capture([] { drawShapeGizmo(315, false); });
    ASSERT_EQ(cone.size(), 40u);
    for (size_t i = 32; i < cone.size(); ++i)
    {
        EXPECT_NEAR(cone[i].to.x, 32.0f, 1e-3f);
        EXPECT_NEAR(cone[i].to.y, 24.0f, 1e-3f); // y = -0.5
        EXPECT_NEAR(cone[i].from.y, 40.0f, 1e-3f);
    }
}

TEST_F(DebugLinesTest, CameraGizmoShowsItsViewVolumeOnlyWhenSelected)
{
    // Unselected: the small rectangle at 0.2 with its four lines to the eye, the body's twelve edges and
    // four lines below it, in cyan.
    const std::vector<Segment> plain = capture([] { drawCameraGizmo(0.5f, 1.5f, 30.0f, false); });
    ASSERT_EQ(plain.size(), 8u + 12u + 4u);
    for (const Segment& s : plain)
        EXPECT_TRUE(hasColor(s.from, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Selected: the far rectangle with its lines to the eye and the near rectangle first, half transparent.
    const std::vector<Segment> chosen = capture([] { drawCameraGizmo(0.5f, 1.5f, 30.0f, true); });
    ASSERT_EQ(chosen.size(), 12u + 8u + 12u + 4u);
    for (size_t i = 0; i < chosen.size(); ++i)
        EXPECT_TRUE(hasColor(chosen[i].from, 1.0f, 0.0f, 1.0f, i < 12 ? 0.5f : 1.0f)) << "segment " << i;
    // sin(30 degrees) = 0.5: the far rectangle's corner lies at 1.3333 x 1.5 x 0.5 = 1.0 across.
    EXPECT_NEAR(chosen[0].from.x, 16.0f, 1e-2f);
    EXPECT_NEAR(chosen[0].from.y, 44.0f, 1e-2f);
}

TEST_F(DebugLinesTest, MarkersAndRegionOutlines)
{
    const std::vector<Segment> diamond = capture(
        []
        {
            glScalef(0.1f, 0.1f, 1.0f);
            drawPointMarker2D(false);
        });
    ASSERT_EQ(diamond.size(), 6u);
    for (const Segment& s : diamond)
        EXPECT_TRUE(hasColor(s.from, 0.9f, 0.0f, 0.0f));
    const std::vector<Segment> octahedron = capture([] { drawPointMarker3D(true); });
    ASSERT_EQ(octahedron.size(), 12u);
    for (const Segment& s : octahedron)
        EXPECT_TRUE(hasColor(s.from, 0.9f, 0.0f, 0.9f));

    // One point: its marker and a line of length 0 from the point to itself, in green.
    const float one[2] = {0.5f, 0.5f};
    const std::vector<Segment> single = capture([&] { drawRegionOutline2D(10.0f, 10.0f, one, 1, false); });
    ASSERT_EQ(single.size(), 7u);
    EXPECT_TRUE(samePlace(single[6].from, single[6].to));
    EXPECT_TRUE(hasColor(single[6].from, 0.0f, 0.9f, 0.0f));
    // The diamond is scaled down by the output size: half-size 10 / 10 = one unit, 16 pixels here.
    EXPECT_NEAR(single[0].from.x, 40.0f + 16.0f, 1e-2f);

    // A triangle in 3D closes on itself; no points, or a null list, draws nothing.
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<Segment> region =
        capture([&] { drawRegionOutline3D(1.0f, 1.0f, 1.0f, triangle, 3, true); });
    ASSERT_EQ(region.size(), 3u * 13u);
    EXPECT_TRUE(samePlace(region[38].to, region[12].from));
    EXPECT_TRUE(hasColor(region[12].from, 0.9f, 0.0f, 0.9f));
    EXPECT_TRUE(capture([&] { drawRegionOutline3D(1, 1, 1, triangle, 0, true); }).empty());
    EXPECT_TRUE(capture([&] { drawRegionOutline2D(1, 1, nullptr, 4, true); }).empty());
}

bool sameMatrix(const float* a, const float* b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return false;
    return true;
}

int attribStackDepth()
{
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    return depth;
}

TEST_F(DebugLinesTest, SetUpPushesExactlyWhenItSaysSo)
{
    // Without a camera nothing is pushed, and the caller learns not to pop.
    const int before = attribStackDepth();
    EXPECT_FALSE(beginDebugDraw3D());
    EXPECT_EQ(attribStackDepth(), before);

    const NodeHandle cam = addCameraNode(1, "debugCamera", 0);
    ASSERT_NE(cam, 0);
    updateSceneGraph();
    renderer->currentCamera = static_cast<CameraNode*>(coreSceneManager()->resolveNode(cam));
    glEnable(GL_LIGHTING);
    ASSERT_TRUE(beginDebugDraw3D());
    EXPECT_EQ(attribStackDepth(), before + 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_TRUE(sameMatrix(projection, renderer->currentCamera->projectionMatrix.m));
    glPopAttrib();
    EXPECT_EQ(attribStackDepth(), before);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    glDisable(GL_LIGHTING);

    // 2D: pushed, depth function always, the matrix kept as the overlay transform.
    glDepthFunc(GL_LEQUAL);
    Matrix4 shift;
    shift.m[12] = 0.25f;
    ASSERT_TRUE(beginDebugDraw2D(shift.m));
    EXPECT_EQ(attribStackDepth(), before + 1);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_ALWAYS);
    EXPECT_TRUE(sameMatrix(renderer->overlayTransform.m, shift.m));
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_TRUE(sameMatrix(modelview, shift.m));
    glPopAttrib();
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
}

TEST_F(DebugLinesTest, DepthStateFollowsItsFlags)
{
    for (const bool write : {false, true})
        for (const bool test : {false, true})
        {
            setDebugDepthState(write, test);
            GLboolean mask = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
            EXPECT_EQ(mask == GL_TRUE, write);
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, test);
        }
}

} // namespace
