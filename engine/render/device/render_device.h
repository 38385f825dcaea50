#pragma once

// The thin layer between the render core and OpenGL: buffer objects, textures, GLSL programs, render surfaces
// and occlusion queries, plus the back-buffer viewport. It knows nothing of scenes. Everything that needs the
// shader path (buffer objects, programs, framebuffers, queries) tests the feature level of its features
// first and, below 20, does nothing and returns a neutral value, so that the fixed-function path runs
// without these objects.

#include "engine/render/device/render_surface.h"
#include "engine/render/formats/texture_format.h"
#include "engine/render/gl/gl_extensions.h"

#include <cstddef>
#include <functional>
#include <string>

struct ShaderVariant;

// The texture kinds of the texture files, under the names the render core has always used for them.
using formats::TEXTURE_KIND_2D;
using formats::TEXTURE_KIND_CUBE;
using formats::TextureKind;

// How readRenderSurface hands the pixels over: 32-bit floats or bytes per component.
enum class PixelDataType
{
    Float,
    Byte,
};

class RenderDevice
{
  public:
    RenderDevice() = default;
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    virtual ~RenderDevice() = default;

    // Fetches the GL version, extensions and entry points through lookup into features
    // (loadGlEntryPoints); needs a current context.
    virtual bool initDevice(GlProcLookup lookup);
    // Stores the back-buffer viewport.
    virtual void setOutputViewport(int x, int y, int width, int height);
    // compileShaders then linkProgram; the linked program or 0 (1 below level 20).
    virtual unsigned buildProgram(const char* vertexSource, const char* fragmentSource);

    // Buffer objects (level 20). A 0 object is created first; the filled object is returned and stays bound.
    unsigned storeVertexData(const void* data, int size, unsigned buffer);
    void writeVertexRange(const void* data, int offset, int size, unsigned buffer);
    unsigned storeIndexData(const void* data, int size, unsigned buffer);
    void freeBuffers(unsigned vertexBuffer, unsigned indexBuffer);
    unsigned copyVertexBuffer(unsigned buffer);
    unsigned copyIndexBuffer(unsigned buffer);

    // Textures (every level); format is a formats::TextureFormat. The upload's unread argument is left out.
    // texelData says what the pixels hold: bytes (and, for the float formats, 32-bit floats in the order
    // blue, green, red, alpha), or the half or whole floats of a texture file, which come in the order red,
    // green, blue, alpha. lastLevel, when not -1, is the last level of a chain that comes level by level
    // (a texture file's): the driver then makes room for the whole chain at its first level.
    unsigned uploadTextureImage(int kind, const void* pixels, int width, int height, int format, int face,
                                int mipLevel, bool generateMipmaps, unsigned texture,
                                formats::TexelData texelData = formats::TEXEL_DATA_BYTES, int lastLevel = -1);
    void updateTexturePixels(const void* pixels, int width, int height, int channels, unsigned texture);
    void freeTexture(unsigned texture, int kind);
    static int textureDataSize(int format, int width, int height);

    // Programs (level 20). The logs of the last build are in programLog, wrapped for the HTML core log.
    unsigned compileShaders(const char* vertexSource, const char* fragmentSource);
    bool linkProgram(unsigned program);
    int uniformLocation(unsigned program, const char* name);
    bool setSamplerUnit(unsigned program, const char* samplerName, int unit);
    void freeProgram(unsigned program);
    // Compiles and links one combination with the fixed attribute indices, points its "shadowMap" sampler at
    // SHADOW_MAP_TEXTURE_UNIT and reads its built-in locations (below level 20 only marks it present). A
    // built program is left current in GL, outside any binding: the program listener hears of it.
    bool buildShaderVariant(const char* vertexSource, const char* fragmentSource, ShaderVariant& variant);
    // Told each time a build has made a program current, so that whoever keeps a bound combination (the
    // renderer) knows that GL's program is no longer the bound one. Empty: nobody is told.
    void setProgramListener(std::function<void()> listener) { programListener_ = std::move(listener); }

    // Render surfaces (level 20). An empty surface (framebuffer 0) means the request could not be met.
    RenderSurface makeRenderSurface(int width, int height, int format, bool depth, int colorCount,
                                    int samples);
    // Deletes the surface's GL objects and zeroes them; when it is the current surface, the back buffer
    // becomes current again.
    void freeRenderSurface(RenderSurface& surface);
    // Null or a surface without framebuffer: the back buffer.
    void bindRenderSurface(const RenderSurface* surface);
    // Reads one buffer (0-3 colour, RENDER_SURFACE_DEPTH_BUFFER depth) of a surface or, for null, of the back
    // buffer. The sizes and the component count (1 depth, 4 colour) go to the outputs that are given. With
    // data, capacity is the size of the caller's buffer in bytes: a read that does not fit is refused and
    // nothing is written.
    bool readRenderSurface(const RenderSurface* surface, int bufferIndex, int* width, int* height,
                           int* components, void* data, size_t capacity, PixelDataType type);
    void resolveRenderSurface(const RenderSurface& source, const RenderSurface& destination);

    // Occlusion queries over GL_SAMPLES_PASSED (level 20; below, every query reports 1 sample).
    unsigned newSampleQuery();
    void freeSampleQuery(unsigned query);
    void beginSampleQuery(unsigned query);
    void endSampleQuery(unsigned query);
    unsigned sampleQueryResult(unsigned query);

    // glFrustum on the current matrix for a vertical field of view in degrees.
    static void setFrustumPerspective(float fovDegrees, float aspect, float nearPlane, float farPlane);

    // What the driver offers, as initDevice found it; every reader of a feature flag takes it from here.
    GlFeatures features;
    int viewportX = 0;
    int viewportY = 0;
    int viewportWidth = 320;
    int viewportHeight = 240;
    int outputWidth = 0; // extent of the current output, set by bindRenderSurface
    int outputHeight = 0;
    std::string programLog;
    const RenderSurface* currentSurface = nullptr; // null: the back buffer
    int outputBufferIndex = 0;                     // 1: the right back buffer of a stereo pair

  private:
    std::function<void()> programListener_;
};
