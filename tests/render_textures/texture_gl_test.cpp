// Texture resources over the real renderer: what each kind of file uploads, read back from GL, the default
// cube texture, load failures, the texture-loading option and pixel updates.

#include "engine/render/api/render_core.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"
#include "render_gl/gl_fixture.h"
#include "render_textures/texture_test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace texture_writer;

namespace
{

// Adds loading from bytes and reading back from GL to a started render core. The read helpers bind
// the texture they read and leave it bound, and levelParameter asks about whatever is bound, so
// the order of these calls matters.
class TextureGlTest : public StartedRenderCoreTest
{
  protected:
    // Adds a texture and loads the bytes into it at once. The texture is returned even when the
    // load fails, so that a test can look at the state it fell back to; whether it worked is in
    // loaded.
    TextureResource* load(const char* name, const Bytes& file, int flags = 0)
    {
        handle = addResource(RESOURCE_TEXTURE, name, flags);
        loaded = loadTextureBytes(handle, file);
        return resourceAs<TextureResource>(coreResourceManager()->resolve(handle));
    }
    // Registers a texture made from a size and a format instead of file bytes. It leaves handle
    // and loaded as the last load() set them, so tests use the returned texture.
    TextureResource* addSized(const char* name, int flags, int width, int height, int format)
    {
        const int h = coreResourceManager()->addNonExistingResource(
            new TextureResource(name, flags, width, height, format, coreResourceManager()), true);
        return resourceAs<TextureResource>(coreResourceManager()->resolve(h));
    }

    // The bytes of one level of a 2D texture or a cube face (face >= 0), as GL hands them back.
    static std::vector<uint8_t> readLevel(unsigned texture, int face, int level, GLenum format, GLenum type,
                                          size_t bytes)
    {
        // A cube map is bound as a whole but read one face at a time, so the two calls need
        // different targets. The face targets follow each other from positive X, which lets face 0
        // to 5 be added to the first.
        const GLenum binding = face >= 0 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        const GLenum target =
            face >= 0 ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
        // Filled with a marker, so that a read which GL refuses does not look like a texture of
        // zeros.
        std::vector<uint8_t> out(bytes, 0xEE);
        glBindTexture(binding, texture);
        // By default GL pads each row to a multiple of 4 bytes. A row of one RGB texel would then
        // take 4 bytes instead of 3 and run past a tightly sized buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, level, format, type, out.data());
        return out;
    }
    // Reads the top level of a 2D texture as RGBA floats. The count is in floats, not texels, and
    // has to cover the whole level: 4 for a 1 x 1 texture.
    static std::vector<float> readFloats(unsigned texture, size_t count)
    {
        std::vector<float> out(count, -1.0f);
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out.data());
        return out;
    }
    // Asks about the texture bound to the target at the time, so bind or read the wanted one
    // first. The result stays -1 if GL writes nothing.
    static GLint levelParameter(GLenum target, int level, GLenum name)
    {
        GLint value = -1;
        glGetTexLevelParameteriv(target, level, name, &value);
        return value;
    }

    // The texture of the latest load() and whether that load succeeded; each load() overwrites
    // both.
    ResourceHandle handle = 0;
    bool loaded = false;
};

} // namespace

TEST_F(TextureGlTest, TheDefaultCubeTextureIsMadeWithTheTypeAndOutlivesEveryTexture)
{
    const unsigned cube = coreResourceManager()->sharedObjects().defaultCubeTexture;
    ASSERT_NE(cube, 0u);
    for (int face = 0; face < 6; ++face)
    {
        // 48 bytes are one 4 x 4 face of three channels.
        const std::vector<uint8_t> texels = readLevel(cube, face, 0, GL_RGB, GL_UNSIGNED_BYTE, 48);
        for (size_t i = 0; i < texels.size(); i += 3)
            ASSERT_EQ((std::vector<uint8_t>{texels[i], texels[i + 1], texels[i + 2]}),
                      (std::vector<uint8_t>{255, 192, 128}))
                << "face " << face;
    }
    // The cube is still bound from the last readLevel. Level 2 of a 4 x 4 face is one texel wide:
    // 4, 2, 1.
    EXPECT_EQ(levelParameter(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 2, GL_TEXTURE_WIDTH), 1); // with mipmaps

    // A new texture shows it; failing, loading and unloading textures never deletes it.
    const ResourceHandle fresh = addResource(RESOURCE_TEXTURE, "fresh", 0);
    EXPECT_EQ(getResourceParami(fresh, TEXTURE_PARAM_KIND), 1);
    EXPECT_EQ(getResourceParami(fresh, TEXTURE_PARAM_FORMAT), formats::TEXTURE_FORMAT_RGBA8);
    EXPECT_EQ(resourceAs<TextureResource>(coreResourceManager()->resolve(fresh))->textureObject, cube);
    load("broken", Bytes{'n', 'o', 'p', 'e'});
    TextureResource* good = load("good", writePng(1, 1, Bytes{1, 2, 3, 4}));
    // Kept aside because unloading puts the default cube back into textureObject, and the old name
    // is needed to ask GL whether the texture is gone.
    const unsigned own = good->textureObject;
    ASSERT_TRUE(loaded);
    EXPECT_NE(own, cube);
    // The handle is that of the good texture, as it was loaded after the broken one.
    ASSERT_TRUE(unloadResource(handle));
    EXPECT_FALSE(glIsTexture(own));
    EXPECT_EQ(good->textureObject, cube);
    removeResource(fresh);
    releaseUnusedResources();
    EXPECT_TRUE(glIsTexture(cube));

    // The cube belongs to the core's shared objects, so it goes only here, when the core itself is
    // released.
    releaseRenderCore();
    EXPECT_FALSE(glIsTexture(cube));
}

TEST_F(TextureGlTest, ADecodedImageIsRgba8WithMipmapsUnlessFlagFourSaysNo)
{
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 10, 20, 30, 0};
    for (int flags : {0, TextureResource::FLAG_NO_MIPMAPS})
    {
        SCOPED_TRACE(flags);
        TextureResource* texture = load(flags ? "plain.png" : "mipmapped.png", writePng(2, 2, rgba), flags);
        // The comma first drains the queued messages and then prints them all, so the failure text
        // includes what the load just reported. It runs only when the assertion fails.
        ASSERT_TRUE(loaded) << (log.drain(), log.all());
        EXPECT_EQ(texture->kind, 0);
        EXPECT_EQ(texture->format, formats::TEXTURE_FORMAT_RGBA8);
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_WIDTH), 2);
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_IMAGE_HEIGHT), 2);
        EXPECT_EQ(texture->hasMipmaps, flags == 0);
        EXPECT_EQ(readLevel(texture->textureObject, -1, 0, GL_RGBA, GL_UNSIGNED_BYTE, 16), rgba);
        // Level 1 of a 2 x 2 image is one texel wide. A level that was never given has width 0 in
        // GL, which tells that no mipmaps were made.
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH), flags == 0 ? 1 : 0);
    }
}

TEST_F(TextureGlTest, EachDxtLevelIsUploadedFromItsOwnBytes)
{
    struct Case
    {
        DdsLayout layout;
        int format;
        GLint glFormat;
        size_t blockBytes;
    };
    const std::vector<Case> cases = {
        {DDS_DXT1, formats::TEXTURE_FORMAT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
        {DDS_DXT3, formats::TEXTURE_FORMAT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
        {DDS_DXT5, formats::TEXTURE_FORMAT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        DdsSpec spec;
        spec.layout = c.layout;
        spec.width = 8;
        spec.height = 4;
        spec.mipCount = 4; // 8 x 4, 4 x 2, 2 x 1, 1 x 1: two blocks, then one block each
        TextureResource* texture = load(std::to_string(c.format).c_str(), writeDds(spec));
        ASSERT_TRUE(loaded) << (log.drain(), log.all());
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->kind, 0);
        EXPECT_TRUE(texture->hasMipmaps);
        // The level queries below ask about the bound texture.
        glBindTexture(GL_TEXTURE_2D, texture->textureObject);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.glFormat);
        // Position in the file's texel data. It runs on across the levels, because they are stored
        // one after another without gaps.
        uint64_t offset = 0;
        for (int level = 0; level < 4; ++level)
        {
            // A block covers 4 x 4 texels, and a smaller level still takes a whole one. For DXT1
            // the levels have 16, 8, 8 and 8 bytes and start at 0, 16, 24 and 32.
            const size_t bytes = c.blockBytes * (level == 0 ? 2 : 1);
            EXPECT_EQ(levelParameter(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE),
                      static_cast<GLint>(bytes));
            std::vector<uint8_t> stored(bytes, 0);
            gl::GetCompressedTexImage(GL_TEXTURE_2D, level, stored.data());
            std::vector<uint8_t> expected;
            // The test data changes with its position: byte 0 is 1 and byte 16 is 16 * 7 + 1 =
            // 113, so a level uploaded from the wrong offset does not match.
            for (size_t i = 0; i < bytes; ++i)
                expected.push_back(ddsDataByte(offset + i));
            EXPECT_EQ(stored, expected) << "level " << level;
            offset += bytes;
        }
    }
}

TEST_F(TextureGlTest, ACubeMapTakesSixFacesEachWithItsWholeChain)
{
    DdsSpec spec;
    spec.layout = DDS_BGRA32;
    spec.cube = true;
    spec.mipCount = 3; // 4 x 4, 2 x 2, 1 x 1: 64, 16 and 4 bytes per face
    TextureResource* texture = load("sky.dds", writeDds(spec));
    ASSERT_TRUE(loaded) << (log.drain(), log.all());
    EXPECT_EQ(texture->kind, 1);
    EXPECT_EQ(texture->format, formats::TEXTURE_FORMAT_BGRA8);
    EXPECT_TRUE(texture->hasMipmaps);
    // Never reset between faces: a face's whole chain comes before the next face. Each chain has
    // 64 + 16 + 4 = 84 bytes, so the second face starts at byte 84.
    uint64_t offset = 0;
    for (int face = 0; face < 6; ++face)
    {
        for (int level = 0, side = 4; level < 3; ++level, side /= 2)
        {
            const size_t bytes = 4u * side * side;
            std::vector<uint8_t> expected;
            for (size_t i = 0; i < bytes; ++i)
                expected.push_back(ddsDataByte(offset + i));
            // Read as BGRA, the order of the file, so the bytes compare without swapping channels.
            EXPECT_EQ(readLevel(texture->textureObject, face, level, GL_BGRA, GL_UNSIGNED_BYTE, bytes),
                      expected)
                << "face " << face << " level " << level;
            offset += bytes;
        }
    }
}

TEST_F(TextureGlTest, AMipChainThatStopsBeforeOneTexelStillSamples)
{
    // 8 x 8 with two levels only (8 x 8 and 4 x 4), as DXT writers often stop. GL takes a texture whose
    // levels it thinks missing as no texture: the quad would keep its plain white.
    DdsSpec spec;
    spec.layout = DDS_BGRX32;
    spec.width = spec.height = 8;
    spec.mipCount = 2;
    TextureResource* texture = load("short.dds", writeDds(spec));
    ASSERT_TRUE(loaded) << (log.drain(), log.all());
    EXPECT_TRUE(texture->hasMipmaps);

    // Without a shader variant the fixed-function state set below decides how the quad is drawn.
    renderer->useShaderVariant(nullptr, false);
    glViewport(0, 0, 4, 4); // drawn at 4 x 4: the second level
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->textureObject);
    // White leaves the texel colours as they are when texture and colour are multiplied, and it is
    // also what shows if GL ignores the texture.
    glColor4f(1, 1, 1, 1);
    drawFullViewQuad();
    glDisable(GL_TEXTURE_2D);
    glFinish();
    uint8_t pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Plain white sums to 765. Neighbouring bytes of the test data differ by 7 modulo 256, so the
    // three colours of a texel can never all be 255.
    EXPECT_NE(pixel[0] + pixel[1] + pixel[2], 3 * 255)
        << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
}

TEST_F(TextureGlTest, FloatTexelsOfFilesKeepTheirValuesAndChannelOrder)
{
    // Powers of two, which a half float holds exactly, so the values read back can be compared
    // without a tolerance.
    const std::vector<float> rgba = {1.0f, 0.5f, 0.25f, 2.0f};
    // Half floats of code 113: 1.0, 0.5, 0.25, 2.0.
    const std::vector<uint8_t> halves = {0x00, 0x3C, 0x00, 0x38, 0x00, 0x34, 0x00, 0x40};
    std::vector<uint8_t> floats(16);
    std::memcpy(floats.data(), rgba.data(), 16);
    struct Case
    {
        const char* name;
        Bytes file;
        int format;
        std::vector<float> expected;
    };
    // The formats differ although the values agree: the DDS files keep their own float size, while
    // the HDR image is stored as 16-bit floats.
    const std::vector<Case> cases = {
        {"half.dds", ddsWithTexels(DDS_HALF_FLOAT, halves), formats::TEXTURE_FORMAT_RGBA16F, rgba},
        {"float.dds", ddsWithTexels(DDS_FLOAT, floats), formats::TEXTURE_FORMAT_RGBA32F, rgba},
        // Radiance HDR, decoded to 32-bit floats: red 4, green 0.5, blue 0 (alpha 1).
        {"sky.hdr",
         writeHdr(1, 1, {4.0f, 0.5f, 0.0f}),
         formats::TEXTURE_FORMAT_RGBA16F,
         {4.0f, 0.5f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureResource* texture = load(c.name, c.file);
        ASSERT_TRUE(loaded) << (log.drain(), log.all());
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(readFloats(texture->textureObject, 4), c.expected);
    }
}

TEST_F(TextureGlTest, EveryLoadFailureReturnsToTheDefaultCubeWithOneError)
{
    // A valid file of two levels, 32 and 8 bytes. The DDS cases below each spoil one thing in a
    // copy of it, so the error can only come from that.
    DdsSpec base;
    base.layout = DDS_DXT1;
    base.width = 8;
    base.height = 8;
    base.mipCount = 2;
    DdsSpec badHeader = base;
    // A DDS header gives its own size as 124.
    badHeader.headerSize = 100;
    DdsSpec volume = base;
    volume.extraCaps2 = 0x200000;
    Bytes unknownFormat = writeDds(base);
    // Byte 84 holds the four-character format code: 4 bytes of magic, then offset 80 in the
    // header.
    std::memcpy(unknownFormat.data() + 84, "DXT2", 4);
    DdsSpec shortByTwo = base; // the appended NUL makes up for one missing byte, not for two
    // 38 of the 40 data bytes remain. With the NUL that loadTextureBytes appends there are 39,
    // still one short.
    shortByTwo.sizeAdjust = -2;
    struct Case
    {
        Bytes file;
        std::string error;
    };
    // Each text is only the start of the message. The last case puts an EIM header before the bad
    // DDS file and expects the same error as without it, so the header is skipped before the DDS
    // part is checked.
    const std::vector<Case> cases = {
        {Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, "Invalid image format ("},
        {writePsd(3, 9249, 5889, 8, 1, {0x81, 0}), "Invalid image format (PSD data shorter than its texels)"},
        {writeDds(badHeader), "Invalid DDS header"},
        {writeDds(volume), "Unsupported DDS texture type"},
        {unknownFormat, "Unsupported DDS pixel format"},
        {writeDds(shortByTwo), "Corrupt DDS"},
        {concat(writeEimHeader(2, 0, 8, 8, 4, 4), writeDds(badHeader)), "Invalid DDS header"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        log.drain();
        // Draining first moves messages still queued into the list, and clearing then drops them,
        // so the single error counted below belongs to this load alone.
        log.messages.clear();
        TextureResource* texture = load("bad", c.file);
        EXPECT_FALSE(loaded);
        log.drain();
        ASSERT_EQ(log.count(1), 1) << log.all();
        for (const QueuedMessage& message : log.messages)
        {
            if (message.level != 1)
                continue;
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the text.
            EXPECT_EQ(message.text.rfind("Texture resource 'bad': " + c.error, 0), 0u) << message.text;
        }
        EXPECT_TRUE(isResourceLoaded(handle)); // intended: a failed load keeps the loaded flag
        EXPECT_EQ(texture->kind, 1);
        EXPECT_EQ(texture->textureObject, coreResourceManager()->sharedObjects().defaultCubeTexture);
        // No size from the refused header may stay behind, though several of these files name a
        // valid one.
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_WIDTH), 0);
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_IMAGE_WIDTH), 0);
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_SECOND_HEIGHT), 0);
        // The next case uses the same name, and the failed load has left the resource marked as
        // loaded.
        unloadResource(handle);
    }
    EXPECT_TRUE(glIsTexture(coreResourceManager()->sharedObjects().defaultCubeTexture));
}

TEST_F(TextureGlTest, EimHeadersGiveTheImageAndSecondSizes)
{
    DdsSpec spec;
    spec.width = 8;
    spec.height = 4;
    // The same 8 x 4 image goes into every case, so a differing size can only come from the header
    // in front of it.
    const Bytes dds = writeDds(spec);
    struct Case
    {
        const char* name;
        Bytes file;
        int imageWidth, imageHeight, secondWidth, secondHeight;
    };
    // Without a header both sizes are the texture's. Versions 1 and 3 give one size that serves
    // for both, while version 2 carries the second size separately: image 6 x 3, second 5 x 2.
    const std::vector<Case> cases = {
        {"none", dds, 8, 4, 8, 4},
        {"v1", concat(writeEimHeader(1, 0, 6, 3), dds), 6, 3, 6, 3},
        {"v2", concat(writeEimHeader(2, 0, 6, 3, 5, 2), dds), 6, 3, 5, 2},
        {"v3", concat(writeEimHeader(3, 0, 7, 1), dds), 7, 1, 7, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureResource* texture = load(c.name, c.file);
        ASSERT_TRUE(loaded) << (log.drain(), log.all());
        // The header does not change the size of the texture itself.
        EXPECT_EQ(texture->width, 8u);
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_IMAGE_WIDTH), c.imageWidth);
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_IMAGE_HEIGHT), c.imageHeight);
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_SECOND_WIDTH), c.secondWidth);
        EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_SECOND_HEIGHT), c.secondHeight);
    }
    // The two image sizes are set one at a time; 0 reads the texture's size again.
    EXPECT_TRUE(setResourceParami(handle, TEXTURE_PARAM_IMAGE_WIDTH, 2));
    // The handle is still that of the last case, with image size 7 x 1: setting the width to 2
    // leaves the height at 1.
    EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_IMAGE_HEIGHT), 1);
    EXPECT_TRUE(setResourceParami(handle, TEXTURE_PARAM_IMAGE_HEIGHT, 0));
    EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_IMAGE_WIDTH), 2);
    // The height is back to the texture's 4, while the width set before stays 2.
    EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_IMAGE_HEIGHT), 4);
    // The second size can be read but not set.
    EXPECT_FALSE(setResourceParami(handle, TEXTURE_PARAM_SECOND_WIDTH, 2));
}

TEST_F(TextureGlTest, WithTextureLoadingOffEveryTextureKeepsTheDefaultCube)
{
    // Set before the load, which is when the option has to take effect.
    ASSERT_TRUE(setOption(OptTextureLoading, 0.0f));
    TextureResource* texture = load("a.png", writePng(1, 1, Bytes{1, 2, 3, 4}));
    // Leaving out the upload is no failure: the load still succeeds, and only the kind and the
    // object show that nothing was uploaded.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(getResourceParami(handle, TEXTURE_PARAM_KIND), 1);
    EXPECT_EQ(texture->textureObject, coreResourceManager()->sharedObjects().defaultCubeTexture);
}

TEST_F(TextureGlTest, AnEmptySizedTextureCountsAsLoaded)
{
    TextureResource* mipmapped = addSized("target", 0, 64, 32, formats::TEXTURE_FORMAT_RGBA8);
    TextureResource* plain =
        addSized("plain", TextureResource::FLAG_NO_MIPMAPS, 16, 16, formats::TEXTURE_FORMAT_DXT1);
    // A width of 0 leaves nothing to create, even though the height is valid.
    TextureResource* refused = addSized("refused", 0, 0, 32, formats::TEXTURE_FORMAT_RGBA8);
    ASSERT_NE(mipmapped, nullptr);
    // This is the resource's own flag, not the fixture's loaded, which only load() sets.
    EXPECT_TRUE(mipmapped->loaded);
    EXPECT_EQ(mipmapped->kind, 0);
    EXPECT_TRUE(mipmapped->hasMipmaps);
    glBindTexture(GL_TEXTURE_2D, mipmapped->textureObject);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 32);
    EXPECT_FALSE(plain->hasMipmaps);
    EXPECT_EQ(plain->format, formats::TEXTURE_FORMAT_DXT1);
    // No size: no texture object, the default state, still counted as loaded.
    EXPECT_TRUE(refused->loaded);
    EXPECT_EQ(refused->kind, 1);
    EXPECT_EQ(refused->width, 0u);
    EXPECT_EQ(refused->textureObject, coreResourceManager()->sharedObjects().defaultCubeTexture);
}

TEST_F(TextureGlTest, PixelUpdatesReplaceTheTopLevelWhenTheSizeFits)
{
    TextureResource* luminance =
        addSized("lum", TextureResource::FLAG_NO_MIPMAPS, 64, 32, formats::TEXTURE_FORMAT_LUMINANCE8);
    // One byte for each of the 64 * 32 texels.
    std::vector<uint8_t> pixels(2048);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 3);
    EXPECT_TRUE(luminance->updateData(TEXTURE_PARAM_PIXELS, pixels.data(), 2048));
    EXPECT_EQ(readLevel(luminance->textureObject, -1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, 2048), pixels);
    // 64 * 32 * 3 bytes would be three channels per texel, which does not fit a texture of one.
    std::vector<uint8_t> tooMany(6144, 9);
    EXPECT_FALSE(luminance->updateData(TEXTURE_PARAM_PIXELS, tooMany.data(), 6144));
    // The size is right here, but only the pixel parameter takes data.
    EXPECT_FALSE(luminance->updateData(TEXTURE_PARAM_IMAGE_WIDTH, pixels.data(), 2048));

    // Four channels are taken as blue, green, red, alpha whatever the format says.
    TextureResource* rgba =
        addSized("rgba", TextureResource::FLAG_NO_MIPMAPS, 1, 1, formats::TEXTURE_FORMAT_RGBA8);
    const uint8_t bgra[] = {10, 20, 30, 40};
    // This call goes by handle and its outcome is not checked, so the read below is what proves
    // the update: the first byte, 10, has to come back as blue, in third place.
    updateTextureData(rgba->handle, bgra, 4);
    EXPECT_EQ(readLevel(rgba->textureObject, -1, 0, GL_RGBA, GL_UNSIGNED_BYTE, 4),
              (std::vector<uint8_t>{30, 20, 10, 40}));

    // A cube map, and a texture that failed to load (back to the default cube), take no update.
    DdsSpec cube;
    cube.layout = DDS_BGRA32;
    cube.cube = true;
    TextureResource* sky = load("sky", writeDds(cube));
    ASSERT_TRUE(loaded);
    // 64 bytes would fit one 4 x 4 face of four channels, so the refusal comes from the kind of
    // texture and not from the size.
    std::vector<uint8_t> face(4 * 4 * 4, 1);
    EXPECT_FALSE(sky->updateData(TEXTURE_PARAM_PIXELS, face.data(), 64));
    // Its object is the default cube shared with other textures, so an update let through here
    // would change what they show.
    TextureResource* broken = load("broken", Bytes{'x'});
    EXPECT_FALSE(broken->updateData(TEXTURE_PARAM_PIXELS, face.data(), 64));
}
