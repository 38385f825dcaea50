// The GPU fixture folder as the engine loads content: a shader file with an include, and a PNG, a DXT1 DDS
// and a cube DDS written at test time into a second folder, all through loadResourcesFromDirectories.

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "platform/temp_folder.h"
#include "render_gl/gl_fixture.h"
#include "render_textures/texture_test_files.h"

#include <gtest/gtest.h>

#include <string>

using namespace texture_writer;

TEST_F(StartedRenderCoreTest, TheFixtureShaderAndTexturesLoadWithoutAnErrorAndTheShaderLinks)
{
    const TempFolder written;
    written.MakeFolder("textures");
    Bytes rgba;
    for (int i = 0; i < 4 * 4 * 4; ++i)
        rgba.push_back(static_cast<uint8_t>(i * 5));
    DdsSpec ground;
    ground.layout = DDS_DXT1;
    ground.mipCount = 3;
    DdsSpec sky;
    sky.layout = DDS_DXT1;
    // The cube needs four levels to get from 8 x 8 down to one texel: 8, 4, 2, 1.
    sky.width = sky.height = 8;
    sky.mipCount = 4;
    sky.cube = true;
    ASSERT_TRUE(saveBytes((written / "textures/albedo.png").c_str(), writePng(4, 4, rgba)));
    ASSERT_TRUE(saveBytes((written / "textures/ground.dds").c_str(), writeDds(ground)));
    ASSERT_TRUE(saveBytes((written / "textures/sky.dds").c_str(), writeDds(sky)));

    // The names use backslashes, and Ground.DDS differs in case from the ground.dds written above;
    // the loader has to find the files all the same.
    const ResourceHandle shader = addResource(RESOURCE_SHADER, "shaders\\model.esh", 0);
    const ResourceHandle albedo = addResource(RESOURCE_TEXTURE, "textures\\albedo.png", 0);
    const ResourceHandle dxt = addResource(RESOURCE_TEXTURE, "textures\\Ground.DDS", 0);
    const ResourceHandle cube = addResource(RESOURCE_TEXTURE, "textures\\sky.dds", 0);
    log.drain();
    // Two folders joined by a bar: the shader lies in the first, the textures just written in the
    // second, so both have to be searched.
    const std::string folders = std::string(VELMOTH_SOURCE_DIR) + "/tests/fixtures/gpu|" + written.Path();
    EXPECT_TRUE(loadResourcesFromDirectories(folders.c_str()));
    log.drain();
    EXPECT_EQ(log.count(1), 0) << log.all();
    EXPECT_EQ(log.count(2), 0) << log.all();

    // This test never adds the include itself. Finding it loaded under its own name shows that
    // loading the shader brought it in as a code resource.
    EXPECT_TRUE(isResourceLoaded(findResource(RESOURCE_CODE, "shaders/common.glsl")));
    EXPECT_EQ(getResourceParami(albedo, TEXTURE_PARAM_FORMAT), formats::TEXTURE_FORMAT_RGBA8);
    EXPECT_EQ(getResourceParami(dxt, TEXTURE_PARAM_FORMAT), formats::TEXTURE_FORMAT_DXT1);
    EXPECT_EQ(getResourceParami(dxt, TEXTURE_PARAM_KIND), 0);
    EXPECT_EQ(getResourceParami(cube, TEXTURE_PARAM_KIND), 1);
    EXPECT_EQ(getResourceParami(cube, TEXTURE_PARAM_WIDTH), 8);
    // A texture that failed to load would still show the shared default cube, so a different
    // object means that its own texels were uploaded.
    for (ResourceHandle texture : {albedo, dxt, cube})
        EXPECT_NE(resourceAs<TextureResource>(coreResourceManager()->resolve(texture))->textureObject,
                  coreResourceManager()->sharedObjects().defaultCubeTexture);

    ShaderResource* model = resourceAs<ShaderResource>(coreResourceManager()->resolve(shader));
    ShaderVariant* lit = model->getCombination(model->findContext("LIGHTING"), 0x3);
    // Both checks stop the test, since the lines below dereference the variant and query its
    // program.
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(lit->program, 0u);
    // Starts as not linked, so a query that writes nothing cannot pass.
    GLint linked = 0;
    gl::GetProgramiv(lit->program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
}
