#pragma once

// An offscreen output of the render device: one framebuffer object with up to four colour buffers and an
// optional depth buffer. A surface is a plain record that its owner (a pipeline render target, a test) stores
// by value; the GL objects in it belong to that owner until freeRenderSurface.

const int RENDER_SURFACE_MAX_COLOR_BUFFERS = 4;
// The buffer index that names a surface's depth buffer in readRenderSurface and the sampler bindings.
const int RENDER_SURFACE_DEPTH_BUFFER = 32;

enum RenderSurfaceFormat
{
    SURFACE_FORMAT_RGBA8 = 0,
    SURFACE_FORMAT_RGBA16F = 1,
    SURFACE_FORMAT_RGBA32F = 2,
};

struct RenderSurface
{
    unsigned framebuffer = 0; // 0: an empty surface (or, bound, the back buffer)
    int width = 0;
    int height = 0;
    int samples = 0;          // 0: the buffers are textures; above 0: multisampled renderbuffers
    unsigned depthBuffer = 0; // texture or renderbuffer, 0 without depth
    unsigned colorBuffers[RENDER_SURFACE_MAX_COLOR_BUFFERS] = {0, 0, 0, 0}; // slot i is colour attachment i
};
