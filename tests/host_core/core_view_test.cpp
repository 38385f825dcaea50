// Fitting images into the view and the field of view that keeps the design width visible.

#include "engine/host/services/core_render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

const float PI = 3.14159265358979f;

TEST(FitImage, BandsWhereTheAspectsDiffer)
{
    struct Case
    {
        const char* what;
        int image_w, image_h;
        float view_w, view_h;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        // Wider than the view: full width, a sixth of the height free above and below.
        {"1024x512 in 4:3", 1024, 512, 800.0f, 600.0f, 0.0f, 1.0f / 6.0f, 1.0f, 5.0f / 6.0f},
        // Narrower: full height, an eighth of the width free at each side.
        {"800x600 in 16:9", 800, 600, 1920.0f, 1080.0f, 0.125f, 0.0f, 0.875f, 1.0f},
        {"same aspect", 1024, 768, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        FittedQuad q = FitImage(1024, 1024, c.image_w, c.image_h, c.view_w, c.view_h, 0.0f);
        EXPECT_NEAR(q.left, c.left, 1e-5f) << c.what;
        EXPECT_NEAR(q.top, c.top, 1e-5f) << c.what;
        EXPECT_NEAR(q.right, c.right, 1e-5f) << c.what;
        EXPECT_NEAR(q.bottom, c.bottom, 1e-5f) << c.what;
    }
}

TEST(FitImage, TextureCoordinatesCoverTheImageInsideItsTexture)
{
    // A 800 x 600 image in a 1024 x 1024 texture, with the film player's inset of one pixel.
    FittedQuad q = FitImage(1024, 1024, 800, 600, 800.0f, 600.0f, 1.0f);
    EXPECT_FLOAT_EQ(q.u_min, 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(q.v_min, 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(q.u_max, 799.0f / 1024.0f);
    EXPECT_FLOAT_EQ(q.v_max, 599.0f / 1024.0f);
    // Sizes of 0 count as 128: a square image in a square texture.
    FittedQuad unknown = FitImage(0, 0, 0, 0, 400.0f, 400.0f, 0.0f);
    EXPECT_FLOAT_EQ(unknown.u_max, 1.0f);
    EXPECT_FLOAT_EQ(unknown.v_max, 1.0f);
    EXPECT_FLOAT_EQ(unknown.left, 0.0f);
    EXPECT_FLOAT_EQ(unknown.right, 1.0f);
}

TEST(DesignWidthFieldOfView, KeepsTheDesignWidthVisible)
{
    struct Case
    {
        float view_w, view_h;
    };
    for (const Case& c : {Case{1920.0f, 1080.0f}, Case{1024.0f, 768.0f}, Case{800.0f, 800.0f}})
    {
        float fov = DesignWidthFieldOfView(45.0f, 0.01f, c.view_w, c.view_h, 1024.0f, 768.0f);
        // The horizontal extent at the view's aspect equals that of 45 degrees at the design's 4:3.
        float extent = std::tan(fov * PI / 360.0f) * c.view_w / c.view_h;
        float design_extent = std::tan(45.0f * PI / 360.0f) * 1024.0f / 768.0f;
        EXPECT_NEAR(extent, design_extent, 1e-4f) << c.view_w << "x" << c.view_h;
    }
    // Wider than the design: the vertical field of view shrinks.
    EXPECT_LT(DesignWidthFieldOfView(45.0f, 0.01f, 1920.0f, 1080.0f, 1024.0f, 768.0f), 45.0f);
    EXPECT_NEAR(DesignWidthFieldOfView(45.0f, 0.01f, 1024.0f, 768.0f, 1024.0f, 768.0f), 45.0f, 1e-4f);
}

} // namespace
