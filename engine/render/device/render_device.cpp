/*
 * Turns the renderer's requests for buffers, textures, programs, surfaces and queries into OpenGL
 * calls and hands plain GL names back, which the caller keeps until it passes them to the matching
 * free method. initDevice has to come first, because it fills features and the entry points the
 * rest relies on. Program builds compile, then link, and leave their messages in programLog.
 * Drawing output follows currentSurface and the stored viewport: bindRenderSurface applies them to
 * GL, while making, freeing, reading and resolving surfaces also move GL's framebuffer binding.
 */
#include "engine/render/device/render_device.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/device/mip_levels.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

const double kPi = 3.14159265358979323846;

// BufferData replaces the whole store, so an existing buffer may grow or shrink and still keeps
// its name. Without the shader path the name comes back unchanged, 0 included.
unsigned storeBufferData(const GlFeatures& features, GLenum target, GLenum usage, const void* data, int size,
                         unsigned buffer)
{
    if (!features.shaderPath())
        return buffer;
    if (buffer == 0)
        gl::GenBuffers(1, &buffer);
    gl::BindBuffer(target, buffer);
    gl::BufferData(target, size, data, usage);
    return buffer;
}

// Empties the store before deleting the name. The target is left with no buffer bound, so a caller
// that needs another one there has to bind it again.
void freeBuffer(GLenum target, unsigned buffer)
{
    if (buffer == 0)
        return;
    gl::BindBuffer(target, buffer);
    gl::BufferData(target, 0, nullptr, GL_STATIC_DRAW);
    gl::BindBuffer(target, 0);
    gl::DeleteBuffers(1, &buffer);
}

// Copies through client memory: the bytes are read back and stored again. The member pointer picks
// the usage hint, and it has to belong to the same target.
unsigned copyBuffer(GLenum target, unsigned buffer,
                    unsigned (RenderDevice::*store)(const void*, int, unsigned), RenderDevice& device)
{
    if (!device.features.shaderPath())
        return 0;
    gl::BindBuffer(target, buffer);
    // Stays 0 if the query fails, which then leads to an empty copy.
    GLint size = 0;
    gl::GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    std::vector<unsigned char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (size > 0)
        gl::GetBufferSubData(target, 0, size, bytes.data());
    // Passing 0 as the buffer makes the store method create a new one, so the source is not
    // overwritten.
    return (device.*store)(bytes.data(), size, 0);
}

// One row ties a texture format to what GL stores (internalFormat) and to how the pixels lie in
// memory (pixelFormat and pixelType).
struct TextureFormatInfo
{
    int format;
    GLint internalFormat;
    GLenum pixelFormat; // 0: block-compressed
    GLenum pixelType;
};

// Bgra8's bytes go as one packed 32-bit texel of the same byte order: the software driver keeps such
// textures in that very layout and copies them in whole, where bytes of the separate type are converted one
// texel at a time (the core font's upload took three times as long).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packed type holds the bytes in memory order");
// The RGBX8 and BGRX8 rows read four bytes per texel but store GL_RGB8, so the fourth byte is
// dropped. The order in the float rows counts for TEXEL_DATA_BYTES uploads; the texels of a file
// go up as GL_RGBA instead.
const TextureFormatInfo kTextureFormats[] = {
    {formats::TEXTURE_FORMAT_LUMINANCE8, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {formats::TEXTURE_FORMAT_RGB8, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {formats::TEXTURE_FORMAT_BGR8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE},
    {formats::TEXTURE_FORMAT_RGBX8, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE},
    {formats::TEXTURE_FORMAT_BGRX8, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE},
    {formats::TEXTURE_FORMAT_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {formats::TEXTURE_FORMAT_BGRA8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {formats::TEXTURE_FORMAT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0},
    {formats::TEXTURE_FORMAT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0},
    {formats::TEXTURE_FORMAT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0},
    {formats::TEXTURE_FORMAT_RGBA16F, GL_RGBA16F_ARB, GL_BGRA, GL_FLOAT},
    {formats::TEXTURE_FORMAT_RGBA32F, GL_RGBA32F_ARB, GL_BGRA, GL_FLOAT},
};

// Null for a format without a row; byteTexelChannels and uploadTextureImage both accept that.
const TextureFormatInfo* findTextureFormat(int format)
{
    for (const TextureFormatInfo& info : kTextureFormats)
    {
        if (info.format == format)
            return &info;
    }
    return nullptr;
}

// The bytes per texel of an uncompressed format of byte channels, or 0.
int byteTexelChannels(const TextureFormatInfo* info)
{
    // Float rows fail the type test, and so do compressed rows, whose type is 0. BGRX8 counts 4
    // here, because its unused byte still takes up room in memory.
    if (info == nullptr ||
        (info->pixelType != GL_UNSIGNED_BYTE && info->pixelType != GL_UNSIGNED_INT_8_8_8_8_REV))
        return 0;
    switch (info->pixelFormat)
    {
    case GL_LUMINANCE:
        return 1;
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    default:
        return 0;
    }
}

// Every level below the top one, down to 1 x 1, each made from the one above (rows packed: the renderer
// unpacks with an alignment of 1).
void uploadOwnMipLevels(GLenum imageTarget, const TextureFormatInfo& info, const uint8_t* top, int width,
                        int height, int channels)
{
    std::vector<uint8_t> level;
    const uint8_t* above = top;
    // A 5 x 2 image gets level 1 at 2 x 1 and level 2 at 1 x 1; a 1 x 1 image gets none.
    for (int mipLevel = 1; width > 1 || height > 1; ++mipLevel)
    {
        // From the second round on, above points into level itself. That works because
        // HalveMipLevel fills a new vector, and the old bytes are released when the result is
        // assigned, after they have been read.
        level = HalveMipLevel(above, width, height, channels);
        // The same halving as in HalveMipLevel; if the two differed, the upload would read a
        // different number of texels than level holds.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        glTexImage2D(imageTarget, mipLevel, info.internalFormat, width, height, 0, info.pixelFormat,
                     info.pixelType, level.data());
        above = level.data();
    }
}

// A format that is not one of the two float ones gets 8-bit RGBA.
GLint surfaceInternalFormat(int format)
{
    switch (format)
    {
    case SURFACE_FORMAT_RGBA16F:
        return GL_RGBA16F_ARB;
    case SURFACE_FORMAT_RGBA32F:
        return GL_RGBA32F_ARB;
    default:
        return GL_RGBA8;
    }
}

// A texture buffer of a surface: no mipmaps, linear minification, level 0 without data.
unsigned makeSurfaceTexture(GLint internalFormat, GLenum pixelFormat, GLenum pixelType, int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    // GL's default minification filter uses mipmaps, and with level 0 alone the texture would then
    // be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (pixelFormat == GL_DEPTH_COMPONENT)
    {
        // Shaders read the stored depth itself rather than the result of a comparison, and
        // GL_LUMINANCE repeats it in red, green and blue.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, pixelFormat, pixelType, nullptr);
    // Still bound to GL_TEXTURE_2D; makeRenderSurface unbinds it when its buffers are done.
    return texture;
}

// The multisampled counterpart of makeSurfaceTexture. A renderbuffer cannot be sampled by a
// shader; its contents get into a texture through resolveRenderSurface.
unsigned makeSurfaceRenderbuffer(int samples, GLenum internalFormat, int width, int height)
{
    GLuint renderbuffer = 0;
    gl::GenRenderbuffersEXT(1, &renderbuffer);
    gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
    gl::RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, internalFormat, width, height);
    return renderbuffer;
}

// The flag has to match the way the buffer was made: textures and renderbuffers have separate
// names, so the wrong call could delete an unrelated object. Zeroing the name turns a second call
// into a no-op.
void deleteSurfaceBuffer(unsigned& buffer, bool renderbuffer)
{
    if (buffer == 0)
        return;
    if (renderbuffer)
        gl::DeleteRenderbuffersEXT(1, &buffer);
    else
        glDeleteTextures(1, &buffer);
    buffer = 0;
}

// The info log of a shader or program object as the HTML core log shows it.
template <typename GetIv, typename GetLog>
void appendInfoLog(std::string& log, const char* heading, GLuint object, GetIv getIv, GetLog getLog)
{
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in the length, so 1 means an empty log, and no heading is
    // written for it.
    if (length <= 1)
        return;
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    getLog(object, length, nullptr, text.data());
    log += heading;
    log += "<pre>\n";
    log += text.data();
    log += "</pre>";
}

// Compiles one shader stage; 0 (with its log appended) when the compile status says it failed.
GLuint compileStage(GLenum stage, const char* source, const char* heading, std::string& log)
{
    const GLuint shader = gl::CreateShader(stage);
    // Without a length array GL reads up to the terminating zero, so source has to be
    // zero-terminated.
    gl::ShaderSource(shader, 1, &source, nullptr);
    gl::CompileShader(shader);
    GLint status = 0;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    // The caller owns the shader from here. Warnings of a stage that compiled are not added to the
    // log.
    if (status != 0)
        return shader;
    // The log belongs to the shader object and has to be fetched before the object is deleted.
    appendInfoLog(log, heading, shader, gl::GetShaderiv, gl::GetShaderInfoLog);
    gl::DeleteShader(shader);
    return 0;
}

} // namespace

bool RenderDevice::initDevice(GlProcLookup lookup)
{
    return loadGlEntryPoints(features, lookup);
}

void RenderDevice::setOutputViewport(int x, int y, int width, int height)
{
    // Nothing reaches GL yet; bindRenderSurface applies these values when the back buffer is
    // bound.
    viewportX = x;
    viewportY = y;
    viewportWidth = width;
    viewportHeight = height;
}

unsigned RenderDevice::buildProgram(const char* vertexSource, const char* fragmentSource)
{
    const unsigned program = compileShaders(vertexSource, fragmentSource);
    // Without the shader path compileShaders answers 1, which is passed on here as a success with
    // nothing to link.
    if (program == 0 || !features.shaderPath())
        return program;
    if (!linkProgram(program))
    {
        // programLog keeps the linker's messages, as freeing the program does not touch it.
        freeProgram(program);
        return 0;
    }
    return program;
}

unsigned RenderDevice::storeVertexData(const void* data, int size, unsigned buffer)
{
    // The dynamic hint suits vertex data, which writeVertexRange can rewrite in place; index data
    // is hinted static.
    return storeBufferData(features, GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW, data, size, buffer);
}

void RenderDevice::writeVertexRange(const void* data, int offset, int size, unsigned buffer)
{
    if (!features.shaderPath())
        return;
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    // The range from offset to offset + size has to lie inside the store made by storeVertexData:
    // this call cannot enlarge it, and GL rejects a range that goes past the end.
    gl::BufferSubData(GL_ARRAY_BUFFER, offset, size, data);
}

unsigned RenderDevice::storeIndexData(const void* data, int size, unsigned buffer)
{
    return storeBufferData(features, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW, data, size, buffer);
}

void RenderDevice::freeBuffers(unsigned vertexBuffer, unsigned indexBuffer)
{
    if (!features.shaderPath())
        return;
    // Either name may be 0, which freeBuffer skips.
    freeBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    freeBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

// The copy is a separate buffer that the caller has to free; without the shader path the result is
// 0.
unsigned RenderDevice::copyVertexBuffer(unsigned buffer)
{
    return copyBuffer(GL_ARRAY_BUFFER, buffer, &RenderDevice::storeVertexData, *this);
}

unsigned RenderDevice::copyIndexBuffer(unsigned buffer)
{
    return copyBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer, &RenderDevice::storeIndexData, *this);
}

unsigned RenderDevice::uploadTextureImage(int kind, const void* pixels, int width, int height, int format,
                                          int face, int mipLevel, bool generateMipmaps, unsigned texture,
                                          formats::TexelData texelData, int lastLevel)
{
    // Each call brings one level of one face, so a cube map takes at least six calls, each given
    // the name the first one returned. For a 2D texture face is not read.
    const GLenum target = kind == TEXTURE_KIND_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    if (texture == 0)
        glGenTextures(1, &texture);
    glBindTexture(target, texture);
    const TextureFormatInfo* info = findTextureFormat(format);
    // Levels of byte images are averaged here and the driver's generation is switched on only once they are
    // in (mip_levels.h says why); until then it is off, also when an earlier face left it on.
    const int ownLevelChannels = generateMipmaps && pixels != nullptr && mipLevel == 0 && width > 0 &&
                                         height > 0 && texelData == formats::TEXEL_DATA_BYTES
                                     ? byteTexelChannels(info)
                                     : 0;
    // This has to come before the image call, since GL generates the chain at the moment level 0
    // is written. Formats for which byteTexelChannels gives 0, such as DXT and the float ones,
    // leave that work to the driver.
    if (generateMipmaps)
        glTexParameteri(target, GL_GENERATE_MIPMAP, ownLevelChannels != 0 ? GL_FALSE : GL_TRUE);
    // Levels given one by one, from the largest, end at the last one given: a chain that stops before 1 x 1
    // (as DXT files often do) stays complete, where GL would otherwise draw as if there were no texture.
    // With the chain's last level known, the filter and the last level are its final ones from the first
    // level on: a software driver sizes the texture's storage by them at the first level, and one sized
    // for that level alone is made again, copied, for every level after it.
    const int finalLevel = !generateMipmaps && lastLevel > mipLevel ? lastLevel : mipLevel;
    // With lastLevel 4, the call for level 0 already sets the mipmap filter and a maximum level of
    // 4. With lastLevel -1, level 0 gets plain linear filtering, and a later call for level 2
    // raises the maximum to 2 and switches to the mipmap filter.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    generateMipmaps || finalLevel > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    if (!generateMipmaps)
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, finalLevel);
    const GLenum imageTarget = kind == TEXTURE_KIND_CUBE
                                   ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)
                                   : GL_TEXTURE_2D;
    // An unknown format still yields a texture name, with its parameters set but no image.
    if (info == nullptr)
        return texture;
    if (info->pixelFormat == 0)
    {
        // The entry point is null where the driver does not offer it. GL checks the byte count
        // against format and size, so it has to be the exact size of this level.
        if (gl::CompressedTexImage2D != nullptr)
            gl::CompressedTexImage2D(imageTarget, mipLevel, info->internalFormat, width, height, 0,
                                     textureDataSize(format, width, height), pixels);
    }
    else if (texelData == formats::TEXEL_DATA_BYTES)
    {
        glTexImage2D(imageTarget, mipLevel, info->internalFormat, width, height, 0, info->pixelFormat,
                     info->pixelType, pixels);
        if (ownLevelChannels != 0)
        {
            uploadOwnMipLevels(imageTarget, *info, static_cast<const uint8_t*>(pixels), width, height,
                               ownLevelChannels);
            // Switching generation on leaves the levels just uploaded as they are; it takes effect
            // when level 0 is next written with the setting still on.
            glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
        }
    }
    else
    {
        // File texels come as red, green, blue, alpha, so GL_RGBA replaces the order in the table.
        // A kind other than half floats is read as 32-bit floats.
        const GLenum type = texelData == formats::TEXEL_DATA_HALF_FLOATS ? GL_HALF_FLOAT_ARB : GL_FLOAT;
        glTexImage2D(imageTarget, mipLevel, info->internalFormat, width, height, 0, GL_RGBA, type, pixels);
    }
    return texture;
}

void RenderDevice::updateTexturePixels(const void* pixels, int width, int height, int channels,
                                       unsigned texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // With generation off the driver does not rebuild the chain at each update; smaller levels, if
    // there are some, keep their earlier pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    // A channel count other than 1 or 4 is read as three bytes in the order blue, green, red.
    const GLenum pixelFormat = channels == 1 ? GL_LUMINANCE : channels == 4 ? GL_BGRA : GL_BGR;
    // Writes into the existing level 0 from its corner, so width and height may not exceed the
    // size it was uploaded with.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, pixelFormat, GL_UNSIGNED_BYTE, pixels);
}

void RenderDevice::freeTexture(unsigned texture, int kind)
{
    // Level 0 is replaced by a 0 x 0 image before the name is deleted. The kind has to be the one
    // the texture was made with, since GL refuses to bind a texture to a different target.
    if (kind == TEXTURE_KIND_2D)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    else if (kind == TEXTURE_KIND_CUBE)
    {
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB8, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         nullptr);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    glDeleteTextures(1, &texture);
}

int RenderDevice::textureDataSize(int format, int width, int height)
{
    uint64_t bytes = 0;
    // Negative sizes are turned away before the cast, which would make -1 a huge unsigned number.
    // The total stays in 64 bits until it is known to fit an int; 0 stands for a size that cannot
    // be given.
    if (width < 0 || height < 0 ||
        !formats::textureLevelBytes(format, static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                                    bytes) ||
        bytes > static_cast<uint64_t>(INT32_MAX))
        return 0;
    return static_cast<int>(bytes);
}

unsigned RenderDevice::compileShaders(const char* vertexSource, const char* fragmentSource)
{
    // 1 stands in for a program, so callers that test for 0 see a success.
    if (!features.shaderPath())
        return 1;
    programLog.clear();
    const GLuint vertexShader = compileStage(GL_VERTEX_SHADER, vertexSource, "[Vertex Shader] ", programLog);
    if (vertexShader == 0)
        return 0;
    const GLuint fragmentShader =
        compileStage(GL_FRAGMENT_SHADER, fragmentSource, "[Fragment Shader] ", programLog);
    if (fragmentShader == 0)
    {
        // Not attached to a program yet, so nothing else would delete it.
        gl::DeleteShader(vertexShader);
        return 0;
    }
    // Deleted shaders live on while they are attached; the program takes them with it.
    const GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vertexShader);
    gl::AttachShader(program, fragmentShader);
    gl::DeleteShader(vertexShader);
    gl::DeleteShader(fragmentShader);
    // Returned unlinked: attribute indices bound to a program take effect at the next link, so
    // they have to be set between this call and linkProgram.
    return program;
}

bool RenderDevice::linkProgram(unsigned program)
{
    if (!features.shaderPath())
        return true;
    programLog.clear();
    gl::LinkProgram(program);
    // Fetched before the status is known, so warnings show up after a successful link too. A
    // program that fails to link is not deleted here; that is left to the caller.
    appendInfoLog(programLog, "[Linking] ", program, gl::GetProgramiv, gl::GetProgramInfoLog);
    GLint status = 0;
    gl::GetProgramiv(program, GL_LINK_STATUS, &status);
    return status != 0;
}

int RenderDevice::uniformLocation(unsigned program, const char* name)
{
    if (!features.shaderPath())
        return 0;
    // GL answers -1 for a name that is not an active uniform, which includes one the shader
    // declares but does not use.
    return gl::GetUniformLocation(program, name);
}

bool RenderDevice::setSamplerUnit(unsigned program, const char* samplerName, int unit)
{
    if (!features.shaderPath())
        return false;
    const GLint location = gl::GetUniformLocation(program, samplerName);
    if (location < 0)
        return false;
    // Uniform1i writes to the program that is current in GL, not to the one named by the argument,
    // so the caller has to make program current first.
    gl::Uniform1i(location, unit);
    return true;
}

void RenderDevice::freeProgram(unsigned program)
{
    if (!features.shaderPath())
        return;
    // If the program is current, GL just marks it and deletes it once it is no longer in use.
    gl::DeleteProgram(program);
}

RenderSurface RenderDevice::makeRenderSurface(int width, int height, int format, bool depth, int colorCount,
                                              int samples)
{
    RenderSurface surface;
    const bool floatFormat = format == SURFACE_FORMAT_RGBA16F || format == SURFACE_FORMAT_RGBA32F;
    if ((floatFormat && !features.hasFloatTextures) || colorCount < 0 ||
        colorCount > RENDER_SURFACE_MAX_COLOR_BUFFERS)
        return surface;

    // Without the multisample blit this stays 0, so a request for 4 samples becomes 0, with a
    // warning. Where the limit is 8, a request for 16 becomes 8.
    GLint maxSamples = 0;
    if (features.hasMultisampleBlit)
        glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
    if (samples > maxSamples)
    {
        queueWarning("GPU does not support desired multisampling quality for render target");
        samples = maxSamples;
    }
    surface.width = width;
    surface.height = height;
    surface.samples = samples;
    // The surface has its size but framebuffer 0, and bindRenderSurface treats that as the back
    // buffer.
    if (!features.surfacePath())
        return surface;

    gl::GenFramebuffersEXT(1, &surface.framebuffer);
    gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, surface.framebuffer);
    if (colorCount == 0)
    {
        // With no colour buffer attached, drawing and reading have to be set to none, or the
        // framebuffer would count as incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    else
    {
        const GLint internalFormat = surfaceInternalFormat(format);
        GLenum attachments[RENDER_SURFACE_MAX_COLOR_BUFFERS];
        for (int i = 0; i < colorCount; ++i)
        {
            attachments[i] = GL_COLOR_ATTACHMENT0_EXT + i;
            // freeRenderSurface makes the same test on samples to tell renderbuffers from
            // textures, so the two have to stay in step.
            if (samples > 0)
            {
                surface.colorBuffers[i] = makeSurfaceRenderbuffer(samples, internalFormat, width, height);
                gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachments[i], GL_RENDERBUFFER_EXT,
                                               surface.colorBuffers[i]);
            }
            else
            {
                // GL_RGBA and GL_FLOAT would describe incoming pixels, and there are none;
                // internalFormat decides what is stored.
                surface.colorBuffers[i] =
                    makeSurfaceTexture(internalFormat, GL_RGBA, GL_FLOAT, width, height);
                gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachments[i], GL_TEXTURE_2D,
                                            surface.colorBuffers[i], 0);
            }
        }
        // A new framebuffer draws to its first attachment alone; this opens the others to the
        // fragment shader's outputs.
        gl::DrawBuffers(colorCount, attachments);
    }
    if (depth)
    {
        if (samples > 0)
        {
            surface.depthBuffer = makeSurfaceRenderbuffer(samples, GL_DEPTH_COMPONENT, width, height);
            gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                           surface.depthBuffer);
        }
        else
        {
            surface.depthBuffer =
                makeSurfaceTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, width, height);
            gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                        surface.depthBuffer, 0);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The status is that of the bound framebuffer, so it has to be read before the unbinding
    // below. After that GL draws to the back buffer whatever currentSurface says, until
    // bindRenderSurface is called again.
    const GLenum status = gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT)
    {
        // The caller only sees an empty surface, so nothing of the incomplete one may stay behind.
        freeRenderSurface(surface);
        return RenderSurface();
    }
    return surface;
}

void RenderDevice::freeRenderSurface(RenderSurface& surface)
{
    if (!features.surfacePath())
        return;
    // A surface that goes away must not stay the output: later binds would name a deleted framebuffer.
    if (currentSurface == &surface || (currentSurface != nullptr && surface.framebuffer != 0 &&
                                       currentSurface->framebuffer == surface.framebuffer))
        currentSurface = nullptr;
    // GL moves to the back buffer even when a different surface was bound. The viewport and output
    // size stay as they were until the next bindRenderSurface.
    gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // Relies on samples still holding the value the surface was made with.
    const bool renderbuffers = surface.samples > 0;
    deleteSurfaceBuffer(surface.depthBuffer, renderbuffers);
    for (unsigned& buffer : surface.colorBuffers)
        deleteSurfaceBuffer(buffer, renderbuffers);
    if (surface.framebuffer != 0)
    {
        gl::DeleteFramebuffersEXT(1, &surface.framebuffer);
        surface.framebuffer = 0;
    }
}

void RenderDevice::bindRenderSurface(const RenderSurface* surface)
{
    // Keeps the pointer, not a copy, so the surface has to stay in place while it is current.
    // freeRenderSurface also compares framebuffer names and so recognises a copy of it.
    currentSurface = surface;
    if (surface != nullptr && surface->framebuffer != 0)
    {
        if (features.surfacePath())
            gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, surface->framebuffer);
        glViewport(0, 0, surface->width, surface->height);
        outputWidth = surface->width;
        outputHeight = surface->height;
        return;
    }
    if (features.surfacePath())
    {
        gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        // Chooses the eye's buffer again on each return to the back buffer, so a change of
        // outputBufferIndex takes effect at the next bind.
        glDrawBuffer(outputBufferIndex == 1 ? GL_BACK_RIGHT : GL_BACK_LEFT);
    }
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    // Measured from the window's origin to the far edge of the viewport: an x of 10 with a width
    // of 320 gives 330.
    outputWidth = viewportX + viewportWidth;
    outputHeight = viewportY + viewportHeight;
}

bool RenderDevice::readRenderSurface(const RenderSurface* surface, int bufferIndex, int* width, int* height,
                                     int* components, void* data, size_t capacity, PixelDataType type)
{
    const bool depth = bufferIndex == RENDER_SURFACE_DEPTH_BUFFER;
    int readWidth = 0;
    int readHeight = 0;
    int originX = 0;
    int originY = 0;
    if (surface == nullptr)
    {
        // The back buffer has a single colour buffer, number 0, besides its depth.
        if (bufferIndex != 0 && !depth)
            return false;
        readWidth = viewportWidth;
        readHeight = viewportHeight;
        originX = viewportX;
        originY = viewportY;
        if (features.surfacePath())
            gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        if (!depth)
            glReadBuffer(GL_BACK_LEFT);
    }
    else
    {
        if (depth ? surface->depthBuffer == 0
                  : bufferIndex < 0 || bufferIndex >= RENDER_SURFACE_MAX_COLOR_BUFFERS ||
                        surface->colorBuffers[bufferIndex] == 0)
            return false;
        readWidth = surface->width;
        readHeight = surface->height;
        if (features.surfacePath())
            gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, surface->framebuffer);
        if (!depth)
            glReadBuffer(GL_COLOR_ATTACHMENT0_EXT + bufferIndex);
    }
    const int componentCount = depth ? 1 : 4;
    if (width != nullptr)
        *width = readWidth;
    if (height != nullptr)
        *height = readHeight;
    if (components != nullptr)
        *components = componentCount;
    // Lets a caller ask for the sizes first, allocate, and call again with a buffer.
    if (data == nullptr)
        return true;

    const uint64_t componentSize = type == PixelDataType::Float ? sizeof(float) : 1;
    // Computed in 64 bits so that large sizes do not wrap. For 320 x 240 in colour, floats need 4
    // * 320 * 240 * 4 = 1228800 bytes and bytes need 307200.
    const uint64_t needed = static_cast<uint64_t>(componentCount) *
                            static_cast<uint64_t>(readWidth < 0 ? 0 : readWidth) *
                            static_cast<uint64_t>(readHeight < 0 ? 0 : readHeight) * componentSize;
    if (needed > capacity)
        return false;
    glFinish();
    // Rows have to be packed for needed to be right: with GL's default alignment of 4, a depth row
    // of 5 bytes would take up 8.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(originX, originY, readWidth, readHeight, depth ? GL_DEPTH_COMPONENT : GL_RGBA,
                 type == PixelDataType::Float ? GL_FLOAT : GL_UNSIGNED_BYTE, data);
    // The surface just read stays bound in GL although currentSurface has not changed;
    // bindRenderSurface restores the output.
    return true;
}

void RenderDevice::resolveRenderSurface(const RenderSurface& source, const RenderSurface& destination)
{
    if (!features.surfacePath() || !features.hasMultisampleBlit)
        return;
    // GL does not scale while resolving samples, so a multisampled source and its destination need
    // the same size.
    gl::BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, source.framebuffer);
    gl::BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, destination.framebuffer);
    glViewport(0, 0, destination.width, destination.height);
    if (source.depthBuffer != 0 && destination.depthBuffer != 0)
    {
        // The depth blit touches no colour buffer, and GL permits no filter but GL_NEAREST for
        // depth.
        glReadBuffer(GL_NONE);
        glDrawBuffer(GL_NONE);
        gl::BlitFramebufferEXT(0, 0, source.width, source.height, 0, 0, destination.width, destination.height,
                               GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    for (int slot = 0; slot < RENDER_SURFACE_MAX_COLOR_BUFFERS; ++slot)
    {
        // Buffers are paired by slot, and a slot missing on either side is skipped.
        if (source.colorBuffers[slot] == 0 || destination.colorBuffers[slot] == 0)
            continue;
        // A blit reads from one colour buffer at a time, so each slot selects its own pair first.
        glReadBuffer(GL_COLOR_ATTACHMENT0_EXT + slot);
        glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT + slot);
        gl::BlitFramebufferEXT(0, 0, source.width, source.height, 0, 0, destination.width, destination.height,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Binds the current output again, which also undoes the viewport change above.
    bindRenderSurface(currentSurface);
}

unsigned RenderDevice::newSampleQuery()
{
    if (!features.shaderPath())
        return 0;
    GLuint query = 0;
    gl::GenQueries(1, &query);
    return query;
}

void RenderDevice::freeSampleQuery(unsigned query)
{
    if (!features.shaderPath())
        return;
    gl::DeleteQueries(1, &query);
}

void RenderDevice::beginSampleQuery(unsigned query)
{
    if (!features.shaderPath())
        return;
    // GL allows one active query per target, so a begin has to be followed by its end before the
    // next begin.
    gl::BeginQuery(GL_SAMPLES_PASSED, query);
}

void RenderDevice::endSampleQuery(unsigned /*query*/)
{
    if (!features.shaderPath())
        return;
    // GL ends whichever query is active on the target, so the name is not needed.
    gl::EndQuery(GL_SAMPLES_PASSED);
}

unsigned RenderDevice::sampleQueryResult(unsigned query)
{
    // 1 rather than 0, so that a caller that skips whatever shows no samples still draws it.
    if (!features.shaderPath())
        return 1;
    GLuint samples = 0;
    // Waits until the GPU has finished the query, which can stall the caller if it asks right
    // after endSampleQuery.
    gl::GetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    return samples;
}

void RenderDevice::setFrustumPerspective(float fovDegrees, float aspect, float nearPlane, float farPlane)
{
    // Dividing by 360 halves the angle and turns it into radians in one step: 90 degrees gives
    // tan(45 degrees) = 1, so ymax equals nearPlane. Both planes have to be positive for
    // glFrustum.
    const double ymax = nearPlane * std::tan(fovDegrees * kPi / 360.0);
    const double xmax = ymax * aspect;
    // Multiplies the current matrix, so the caller selects the matrix mode and resets the matrix
    // beforehand if needed.
    glFrustum(-xmax, xmax, -ymax, ymax, nearPlane, farPlane);
}
