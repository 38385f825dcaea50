// Buffer objects, texture uploads and occlusion queries of the render device on Mesa.

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/renderer/renderer.h"
#include "gl_fixture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using DeviceObjects = StartedRenderCoreTest;

// Reads back the whole content of a buffer. The size is asked from GL and not passed in, so a
// buffer of the wrong length also fails the comparison. The buffer stays bound to the target
// afterwards.
std::vector<uint8_t> bufferBytes(GLenum target, GLuint buffer)
{
    gl::BindBuffer(target, buffer);
    GLint size = 0;
    gl::GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    gl::GetBufferSubData(target, 0, size, bytes.data());
    return bytes;
}

TEST_F(DeviceObjects, BuffersAreFilledPatchedAndCopied)
{
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A last argument of 0 asks for a new buffer; the index data below passes an existing name
    // there to refill that buffer instead.
    const GLuint vertices = device->storeVertexData(data, sizeof(data), 0);
    ASSERT_NE(vertices, 0u);
    const uint8_t patch[2] = {90, 91};
    // Offset 3 and length 2: the bytes 4 and 5 become 90 and 91, and their neighbours must stay as
    // they were. The copy is taken after this, so it has to contain the patch.
    device->writeVertexRange(patch, 3, 2, vertices);
    const GLuint copy = device->copyVertexBuffer(vertices);
    ASSERT_NE(copy, 0u);
    ASSERT_NE(copy, vertices);
    EXPECT_EQ(bufferBytes(GL_ARRAY_BUFFER, copy), (std::vector<uint8_t>{1, 2, 3, 90, 91, 6, 7, 8}));

    const GLuint indices = device->storeIndexData(data, 4, 0);
    // Six bytes go into a buffer made for four, so the store has to grow while the name stays the
    // same. The copy read below shows all six.
    EXPECT_EQ(device->storeIndexData(data, 6, indices), indices); // refilled in place
    const GLuint indexCopy = device->copyIndexBuffer(indices);
    EXPECT_EQ(bufferBytes(GL_ELEMENT_ARRAY_BUFFER, indexCopy), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    device->freeBuffers(vertices, indices);
    device->freeBuffers(copy, indexCopy);
    // One name from each of the two calls is tested, once as a vertex buffer and once as an index
    // buffer; GL answers false for a deleted name.
    EXPECT_FALSE(gl::IsBuffer(vertices));
    EXPECT_FALSE(gl::IsBuffer(indexCopy));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceObjects, TextureUploadsKeepTheirChannelOrder)
{
    // Two pixels given as BGRA: blue-ish then red-ish.
    const uint8_t bgra[8] = {200, 10, 20, 255, 30, 40, 250, 128};
    // The read-backs below name no texture. They act on the one currently bound, so they rely on
    // the upload leaving its texture bound.
    const GLuint texture = device->uploadTextureImage(TEXTURE_KIND_2D, bgra, 2, 1,
                                                      formats::TEXTURE_FORMAT_BGRA8, 0, 0, false, 0);
    ASSERT_NE(texture, 0u);
    uint8_t rgba[8] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Red and blue trade places while green and alpha stay: 200, 10, 20 in BGRA order reads back
    // as 20, 10, 200.
    const uint8_t expected[8] = {20, 10, 200, 255, 250, 40, 30, 128};
    EXPECT_EQ(std::memcmp(rgba, expected, sizeof(rgba)), 0);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // No mipmaps were asked for, so the filter must not be one that reads them: with the other
    // levels absent the texture would be incomplete.
    EXPECT_EQ(minFilter, GL_LINEAR);

    // A whole-level update of 3 channels reads them as BGR.
    const uint8_t bgr[6] = {1, 2, 3, 4, 5, 6};
    device->updateTexturePixels(bgr, 2, 1, 3, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 3);
    EXPECT_EQ(rgba[2], 1);
    // Index 4 is the red of the second pixel, as the read-back has four channels per pixel
    // although the update had three. Its source bytes 4, 5, 6 are read as blue, green, red.
    EXPECT_EQ(rgba[4], 6);
    device->freeTexture(texture, TEXTURE_KIND_2D);
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(DeviceObjects, CompressedAndCubeUploads)
{
    // One DXT1 block: 8 bytes for a 4 x 4 level.
    const uint8_t block[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    const GLuint compressed =
        device->uploadTextureImage(TEXTURE_KIND_2D, block, 4, 4, formats::TEXTURE_FORMAT_DXT1, 0, 0, true, 0);
    GLint isCompressed = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &isCompressed);
    EXPECT_EQ(isCompressed, GL_TRUE);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // The mipmap argument is true here, and the filter follows it.
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    device->freeTexture(compressed, TEXTURE_KIND_2D);

    const uint8_t pixel[4] = {1, 2, 3, 4};
    GLuint cube = 0;
    // The first call passes 0 and creates the cube; each later call passes the returned name, so
    // all six faces end up in one texture.
    for (int face = 0; face < 6; ++face)
        cube = device->uploadTextureImage(TEXTURE_KIND_CUBE, pixel, 1, 1, formats::TEXTURE_FORMAT_RGBA8, face,
                                          0, false, cube);
    GLint width = 0;
    // Negative z is the last of GL's six cube faces, index 5 in the loop, so a width of 1 here
    // shows that the last upload arrived at its own face.
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    device->freeTexture(cube, TEXTURE_KIND_CUBE);
    EXPECT_FALSE(glIsTexture(cube));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Generated mipmaps of byte images are the means of the texels each covers, level by level down to 1 x 1;
// the texture then has the generation on, as if the driver had made them. Faces uploaded after the first
// leave its levels as they were.
TEST_F(DeviceObjects, AChainOfKnownLengthHasItsFinalFilterAndLastLevelFromItsFirstLevel)
{
    // 4 x 4, 2 x 2, 1 x 1 given one by one, as a texture file's levels come: with the last level told, the
    // texture is a whole chain from the first level on; without it, the levels given so far.
    const uint8_t texels[64] = {};
    // One way of uploading a texture level by level, with the state it must show. Despite the
    // field names, both expectations are checked after every level, so the state must be right at
    // once and then stay put.
    struct Case
    {
        // Last level told to the upload: 2 stands for the chain 4 x 4, 2 x 2, 1 x 1, 0 for a
        // single level, and -1 for not told.
        int lastLevel;
        GLint maxLevelAfterFirst;
        GLint minFilterAfterFirst;
    };
    const Case cases[] = {{2, 2, GL_LINEAR_MIPMAP_LINEAR}, {-1, 0, GL_LINEAR}, {0, 0, GL_LINEAR}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lastLevel);
        GLuint texture = 0;
        // 2 gives three levels with sides 4, 2 and 1; both 0 and -1 give a single level of side 4.
        const int levels = c.lastLevel > 0 ? c.lastLevel + 1 : 1;
        for (int level = 0, side = 4; level < levels; ++level, side /= 2)
        {
            // The returned name goes back in with the next level, so the levels collect in one
            // texture. The 64 zero bytes are enough for the largest level, 4 * 4 * 4.
            texture =
                device->uploadTextureImage(TEXTURE_KIND_2D, texels, side, side, formats::TEXTURE_FORMAT_BGRA8,
                                           0, level, false, texture, formats::TEXEL_DATA_BYTES, c.lastLevel);
            ASSERT_NE(texture, 0u);
            // Starts at -1, which no case expects, so a query that writes nothing cannot pass.
            GLint maxLevel = -1;
            GLint minFilter = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
            EXPECT_EQ(maxLevel, c.maxLevelAfterFirst) << "level " << level;
            EXPECT_EQ(minFilter, c.minFilterAfterFirst) << "level " << level;
        }
        device->freeTexture(texture, TEXTURE_KIND_2D);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceObjects, GeneratedMipmapsAverageTheLevelAbove)
{
    // Two rows of four pixels. The left 2 x 2 block has different values per channel, so mixed-up
    // channels would show: red is (0 + 4 + 8 + 0) / 4 = 3 and alpha (0 + 16 + 8 + 0) / 4 = 6. The
    // right block gives (100 + 200 + 100 + 0) / 4 = 100.
    const uint8_t rgba[32] = {0, 0, 0, 0, 4, 8, 12, 16, 100, 100, 100, 100, 200, 200, 200, 200,
                              8, 8, 8, 8, 0, 0, 0,  0,  100, 100, 100, 100, 0,   0,   0,   0};
    const GLuint texture =
        device->uploadTextureImage(TEXTURE_KIND_2D, rgba, 4, 2, formats::TEXTURE_FORMAT_RGBA8, 0, 0, true, 0);
    uint8_t second[8] = {};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, second);
    EXPECT_EQ(std::vector<uint8_t>(second, second + 8),
              (std::vector<uint8_t>{3, 4, 5, 6, 100, 100, 100, 100}));
    uint8_t third[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, third);
    // The level above is only one row high, so two texels are averaged, and halves round up: (3 +
    // 100) / 2 = 51.5 gives 52, and (5 + 100) / 2 = 52.5 gives 53.
    EXPECT_EQ(std::vector<uint8_t>(third, third + 4), (std::vector<uint8_t>{52, 52, 53, 53}));
    GLint generate = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generate);
    EXPECT_EQ(generate, GL_TRUE);
    device->freeTexture(texture, TEXTURE_KIND_2D);

    // An odd last column is left out: 3 x 1 halves to the mean of the first two.
    const uint8_t luminance[3] = {10, 20, 90};
    const GLuint odd = device->uploadTextureImage(TEXTURE_KIND_2D, luminance, 3, 1,
                                                  formats::TEXTURE_FORMAT_LUMINANCE8, 0, 0, true, 0);
    uint8_t oddSecond = 0;
    glGetTexImage(GL_TEXTURE_2D, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, &oddSecond);
    // (10 + 20) / 2 = 15. Including the last texel would give 40.
    EXPECT_EQ(oddSecond, 15);
    device->freeTexture(odd, TEXTURE_KIND_2D);

    GLuint cube = 0;
    for (int face = 0; face < 6; ++face)
    {
        // The faces get 10, 50, 90, 130, 170 and 210: all different and all within a byte.
        const uint8_t value = static_cast<uint8_t>(40 * face + 10);
        const std::vector<uint8_t> faceTexels(2 * 2 * 3, value);
        cube = device->uploadTextureImage(TEXTURE_KIND_CUBE, faceTexels.data(), 2, 2,
                                          formats::TEXTURE_FORMAT_RGB8, face, 0, true, cube);
    }
    // Checked only after all six uploads, so a later face that overwrote the small level of an
    // earlier one would be noticed. GL numbers the face targets consecutively, which allows adding
    // the index.
    for (int face = 0; face < 6; ++face)
    {
        uint8_t texel[3] = {};
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 1, GL_RGB, GL_UNSIGNED_BYTE, texel);
        EXPECT_EQ(texel[0], 40 * face + 10) << "face " << face;
    }
    device->freeTexture(cube, TEXTURE_KIND_CUBE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceObjects, SampleQueriesCountWhatPassed)
{
    RenderSurface surface = device->makeRenderSurface(8, 8, SURFACE_FORMAT_RGBA8, true, 1, 0);
    device->bindRenderSurface(&surface);
    renderer->clearTarget(true, true, false, false, false, 0, 0, 0, 1);
    // With both matrices set to identity, box corners are clip coordinates directly: whatever lies
    // within -1 to 1 on each axis is visible.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Without culling, the faces count whichever way they wind.
    glDisable(GL_CULL_FACE);
    renderer->useShaderVariant(&renderer->occlusionShader, false);

    const unsigned visible = device->newSampleQuery();
    ASSERT_NE(visible, 0u);
    device->beginSampleQuery(visible);
    Renderer::drawBoxFaces(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f));
    device->endSampleQuery(visible);
    // Only more than zero is asked for, since the exact number depends on which of the box's
    // overlapping faces pass the depth test.
    EXPECT_GT(device->sampleQueryResult(visible), 0u);

    // Behind the far plane nothing passes.
    const unsigned hidden = device->newSampleQuery();
    device->beginSampleQuery(hidden);
    // The box spans z from 2 to 3, beyond the limit of 1, so it is clipped away as a whole and the
    // count must be exactly 0.
    Renderer::drawBoxFaces(Vec3(-0.5f, -0.5f, 2.0f), Vec3(0.5f, 0.5f, 3.0f));
    device->endSampleQuery(hidden);
    EXPECT_EQ(device->sampleQueryResult(hidden), 0u);

    device->freeSampleQuery(visible);
    device->freeSampleQuery(hidden);
    renderer->restoreFrameState();
    device->freeRenderSurface(surface);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
