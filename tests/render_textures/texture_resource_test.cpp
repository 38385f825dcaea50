// Texture resources without a renderer (tools, tests without GL): nothing can be uploaded, so every load
// fails as an upload failure and the sized constructor gives the default state.

#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"
#include "render_api/render_core_fixture.h"
#include "render_textures/texture_test_files.h"

#include <string>
#include <vector>

TEST_F(RenderCoreTest, WithoutARendererAReadableTextureFailsToUpload)
{
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t.png", 0);
    messages();
    EXPECT_FALSE(
        loadTextureBytes(texture, texture_writer::writePng(1, 1, texture_writer::Bytes{1, 2, 3, 4})));
    EXPECT_EQ(messagesOfLevel(1),
              std::vector<std::string>{"Texture resource 't.png': Failed to upload texture map"});
    EXPECT_TRUE(isResourceLoaded(texture)); // intended: a failed load keeps the loaded flag
    EXPECT_EQ(getResourceParami(texture, TEXTURE_PARAM_KIND), 1);
    EXPECT_EQ(getResourceParami(texture, TEXTURE_PARAM_WIDTH), 0);
    EXPECT_EQ(coreResourceManager()->sharedObjects().defaultCubeTexture, 0u);

    TextureResource sized("sized", 0, 64, 32, formats::TEXTURE_FORMAT_RGBA8, coreResourceManager());
    EXPECT_TRUE(sized.loaded);
    EXPECT_EQ(sized.kind, 1);
    EXPECT_EQ(sized.width, 0u);
    EXPECT_FALSE(sized.updateData(TEXTURE_PARAM_PIXELS, "abcd", 4));
}

TEST_F(RenderCoreTest, TextureParametersOutsideItsOwnGoToTheBase)
{
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    EXPECT_EQ(getResourceParami(texture, 699), 0);
    EXPECT_EQ(getResourceParami(texture, 709), 0);
    EXPECT_FALSE(setResourceParami(texture, TEXTURE_PARAM_WIDTH, 5));
    EXPECT_EQ(getResourceParami(texture, TEXTURE_PARAM_WIDTH), 0);
}
