// Render surfaces on Mesa: clearing, reading back, freeing, and the refusals of readRenderSurface.

#include "engine/render/api/render_core.h"
#include "engine/render/core/message_queue.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/renderer/renderer.h"
#include "gl_fixture.h"

#include <cstdint>
#include <vector>

namespace
{

using RenderSurfaceTest = StartedRenderCoreTest;

TEST_F(RenderSurfaceTest, AClearedSurfaceReadsBackItsColour)
{
    // Width and height differ so that swapping them would show. The surface has a depth buffer,
    // two colour buffers and no multisampling.
    RenderSurface surface = device->makeRenderSurface(8, 4, SURFACE_FORMAT_RGBA8, true, 2, 0);
    ASSERT_NE(surface.framebuffer, 0u);
    device->bindRenderSurface(&surface);
    // The flags select depth first, then colours 0 to 3. Only depth and colour 0 are cleared here,
    // which leaves colour 1 as the control read further down.
    renderer->clearTarget(true, true, false, false, false, 0.25f, 0.5f, 1.0f, 1.0f);

    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<uint8_t> bytes(8 * 4 * 4, 0);
    ASSERT_TRUE(device->readRenderSurface(&surface, 0, &width, &height, &components, bytes.data(),
                                          bytes.size(), PixelDataType::Byte));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(components, 4);
    for (size_t pixel = 0; pixel < bytes.size() / 4; ++pixel)
    {
        // 0.25 becomes 63.75 of 255 and 0.5 becomes 127.5, so the stored byte depends on rounding
        // and one step of tolerance is allowed. 1.0 is exactly 255.
        ASSERT_NEAR(bytes[pixel * 4 + 0], 64, 1) << pixel;
        ASSERT_NEAR(bytes[pixel * 4 + 1], 128, 1) << pixel;
        ASSERT_EQ(bytes[pixel * 4 + 2], 255) << pixel;
        ASSERT_EQ(bytes[pixel * 4 + 3], 255) << pixel;
    }

    // The capacity is given in bytes, not elements: 8 * 4 pixels of 4 floats make 128 floats, or
    // 512 bytes. The size outputs may be null when the caller does not need them.
    std::vector<float> floats(8 * 4 * 4, -1.0f);
    ASSERT_TRUE(device->readRenderSurface(&surface, 0, nullptr, nullptr, nullptr, floats.data(),
                                          floats.size() * sizeof(float), PixelDataType::Float));
    EXPECT_NEAR(floats[0], 0.25f, 0.01f);
    EXPECT_NEAR(floats[1], 0.5f, 0.01f);

    // Colour 1 was not asked: it keeps what it had (nothing was ever drawn there, so not the clear colour).
    ASSERT_TRUE(device->readRenderSurface(&surface, 1, nullptr, nullptr, nullptr, bytes.data(), bytes.size(),
                                          PixelDataType::Byte));
    // The byte buffer still held 255 here from reading colour 0, so this check also fails if the
    // read reports success without writing.
    EXPECT_NE(bytes[2], 255);

    // Depth has one component per pixel, so 32 floats are enough. They start at -1, which no depth
    // value can be, and the clear sets the far value 1.
    std::vector<float> depth(8 * 4, -1.0f);
    ASSERT_TRUE(device->readRenderSurface(&surface, RENDER_SURFACE_DEPTH_BUFFER, nullptr, nullptr,
                                          &components, depth.data(), depth.size() * sizeof(float),
                                          PixelDataType::Float));
    EXPECT_EQ(components, 1);
    EXPECT_FLOAT_EQ(depth[0], 1.0f);
    device->freeRenderSurface(surface);
}

TEST_F(RenderSurfaceTest, AReadThatDoesNotFitTheBufferWritesNothing)
{
    RenderSurface surface = device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, false, 1, 0);
    ASSERT_NE(surface.framebuffer, 0u);
    device->bindRenderSurface(&surface);
    // Clearing to white makes each byte or float that is read differ from the 0xAB fill, so a
    // write into the guard zone or by a refused read cannot go unnoticed.
    renderer->clearTarget(false, true, false, false, false, 1.0f, 1.0f, 1.0f, 1.0f);

    struct Case
    {
        PixelDataType type;
        size_t capacity;
        bool fits;
    };
    // Sixteen pixels of four components need 64 bytes, or 256 as floats. One byte less is refused,
    // and so is a float read into 64 bytes, which would pass if the check counted components and
    // not bytes.
    const Case cases[] = {
        {PixelDataType::Byte, 4 * 4 * 4, true},
        {PixelDataType::Byte, 4 * 4 * 4 - 1, false},
        {PixelDataType::Float, 4 * 4 * 4 * 4, true},
        {PixelDataType::Float, 100, false}, // 256 bytes of floats needed
        {PixelDataType::Float, 4 * 4 * 4, false},
        {PixelDataType::Byte, 0, false},
    };
    for (const Case& c : cases)
    {
        // A guard zone behind the stated capacity shows any write past it.
        std::vector<uint8_t> buffer(c.capacity + 64, 0xAB);
        EXPECT_EQ(device->readRenderSurface(&surface, 0, nullptr, nullptr, nullptr, buffer.data(), c.capacity,
                                            c.type),
                  c.fits)
            << c.capacity;
        for (size_t i = c.capacity; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAB) << "byte " << i << " written past capacity " << c.capacity;
        // With a capacity of 0 the first byte already belongs to the guard zone, which the loop
        // above has checked.
        if (!c.fits && c.capacity > 0)
        {
            EXPECT_EQ(buffer[0], 0xAB) << "a refused read wrote " << c.capacity;
        }
    }
    device->freeRenderSurface(surface);
}

TEST_F(RenderSurfaceTest, ReadAcceptsOnlyBuffersThatExist)
{
    RenderSurface surface = device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, false, 1, 0);
    ASSERT_NE(surface.framebuffer, 0u);
    struct Case
    {
        const RenderSurface* surface;
        int buffer;
        bool accepted;
        int components;
    };
    // A null surface stands for the back buffer, which has colour 0 and depth but no further
    // colours. The surface made above has one colour and no depth, so its depth is refused along
    // with indices 1, 4 and -1.
    const Case cases[] = {
        {nullptr, 0, true, 4},    {nullptr, RENDER_SURFACE_DEPTH_BUFFER, true, 1},
        {nullptr, 1, false, 0},   {&surface, 0, true, 4},
        {&surface, 1, false, 0},  {&surface, 4, false, 0},
        {&surface, -1, false, 0}, {&surface, RENDER_SURFACE_DEPTH_BUFFER, false, 0},
    };
    for (const Case& c : cases)
    {
        int components = 0;
        // A null destination with capacity 0 makes this a query: it reports whether the buffer
        // exists and its component count without copying pixels. That differs from a real pointer
        // with capacity 0, which is refused. A refused query leaves the count at 0.
        EXPECT_EQ(device->readRenderSurface(c.surface, c.buffer, nullptr, nullptr, &components, nullptr, 0,
                                            PixelDataType::Byte),
                  c.accepted)
            << (c.surface ? "surface" : "back buffer") << " buffer " << c.buffer;
        EXPECT_EQ(components, c.components) << c.buffer;
    }
    device->freeRenderSurface(surface);
}

TEST_F(RenderSurfaceTest, FreeingTheCurrentSurfaceReturnsToTheBackBuffer)
{
    RenderSurface kept = device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, true, 1, 0);
    RenderSurface current = device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, true, 1, 0);
    ASSERT_NE(current.framebuffer, 0u);

    device->bindRenderSurface(&current);
    // Freeing a surface that is not bound must not disturb the one that is.
    device->freeRenderSurface(kept);
    EXPECT_EQ(device->currentSurface, &current);

    // The surface is still current here, so freeing it has to drop the device's pointer to it as
    // well as the GL binding. It also zeroes the handles in the caller's object, so the object
    // reads as an empty surface afterwards.
    device->freeRenderSurface(current);
    EXPECT_EQ(device->currentSurface, nullptr);
    EXPECT_EQ(current.framebuffer, 0u);
    EXPECT_EQ(current.colorBuffers[0], 0u);
    EXPECT_EQ(current.depthBuffer, 0u);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    // A later re-bind (a viewport change) goes to the back buffer, not to the deleted framebuffer.
    renderer->setOutputViewport(0, 0, 64, 64);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderSurfaceTest, SurfacesThatCannotBeMadeAreEmpty)
{
    // A framebuffer of 0 is the sign of failure. Five colour buffers and a negative count are
    // refused, while four, the limit, work even in the 16-bit float format.
    EXPECT_EQ(device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, true, 5, 0).framebuffer, 0u);
    EXPECT_EQ(device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, true, -1, 0).framebuffer, 0u);
    RenderSurface floats = device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA16F, true, 4, 0);
    EXPECT_NE(floats.framebuffer, 0u);
    device->freeRenderSurface(floats);
}

TEST_F(RenderSurfaceTest, MultisamplingAboveTheMaximumIsLoweredWithAWarning)
{
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
    ASSERT_GT(maxSamples, 0);
    // One sample more than the driver allows: the surface is still made, with the count lowered to
    // the maximum and a warning queued.
    RenderSurface surface = device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, true, 1, maxSamples + 1);
    log.drain();
    EXPECT_TRUE(
        log.has(MessageWarning, "GPU does not support desired multisampling quality for render target"));
    ASSERT_NE(surface.framebuffer, 0u);
    EXPECT_EQ(surface.samples, maxSamples);
    // A multisampled surface keeps its colour and depth in renderbuffers, not textures, so its
    // colour has to be resolved into an ordinary surface before it can be sampled or read.
    EXPECT_TRUE(gl::IsRenderbufferEXT(surface.colorBuffers[0]));
    EXPECT_TRUE(gl::IsRenderbufferEXT(surface.depthBuffer));
    // Freeing zeroes the handle in the surface, so the name is kept to ask GL afterwards whether
    // the buffer is really gone.
    const GLuint colorBuffer = surface.colorBuffers[0];

    // Resolving into a texture surface carries the cleared colour over.
    RenderSurface resolved = device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, true, 1, 0);
    device->bindRenderSurface(&surface);
    renderer->clearTarget(true, true, false, false, false, 0.0f, 1.0f, 0.0f, 1.0f);
    device->resolveRenderSurface(surface, resolved);
    uint8_t pixels[4 * 4 * 4] = {};
    ASSERT_TRUE(device->readRenderSurface(&resolved, 0, nullptr, nullptr, nullptr, pixels, sizeof(pixels),
                                          PixelDataType::Byte));
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);

    device->freeRenderSurface(surface);
    EXPECT_FALSE(gl::IsRenderbufferEXT(colorBuffer));
    device->freeRenderSurface(resolved);
}

TEST_F(RenderSurfaceTest, BackBufferClearsOnlyTheViewportAndOnlyColourZero)
{
    renderer->setOutputViewport(0, 0, 64, 64);
    // The whole 64 by 64 area turns blue first; then only the 16 by 16 corner turns red. The green
    // clear asks for colours 1 to 3 only and must change nothing.
    renderer->clearTarget(true, true, false, false, false, 0.0f, 0.0f, 1.0f, 1.0f);
    renderer->setOutputViewport(0, 0, 16, 16);
    renderer->clearTarget(false, true, false, false, false, 1.0f, 0.0f, 0.0f, 1.0f);
    // Colours 1-3 mean nothing on the back buffer.
    renderer->clearTarget(false, false, true, true, true, 0.0f, 1.0f, 0.0f, 1.0f);

    renderer->setOutputViewport(0, 0, 64, 64);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    ASSERT_TRUE(device->readRenderSurface(nullptr, 0, nullptr, nullptr, nullptr, pixels.data(), pixels.size(),
                                          PixelDataType::Byte));
    // Four bytes per pixel and 64 pixels per row: column 8 of row 8 starts at byte 2080, within
    // the red corner, and column 40 of row 40 at byte 10400, outside it.
    const uint8_t* inside = &pixels[(8 * 64 + 8) * 4];
    const uint8_t* outside = &pixels[(40 * 64 + 40) * 4];
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(outside[0], 0);
    EXPECT_EQ(outside[2], 255);
    // glClear ignores the viewport and is limited only by the scissor rectangle. The scissor test
    // must be off again after a clear, or later draws would be cut to the old rectangle.
    GLboolean scissor = GL_TRUE;
    glGetBooleanv(GL_SCISSOR_TEST, &scissor);
    EXPECT_EQ(scissor, GL_FALSE);
}

} // namespace
