// Data holders: Efi and Ete resources carry one integer and one text that their users set; a load stores
// nothing.

#include "engine/render/resource/data_resource.h"
#include "render_api/render_core_fixture.h"
#include "render_media/media_test_files.h"

TEST_F(RenderCoreTest, DataResourceKeepsWhatWasSetAcrossALoad)
{
    for (int type : {RESOURCE_EFI, RESOURCE_ETE})
    {
        SCOPED_TRACE(type);
        const ResourceHandle data = addResource(type, type == RESOURCE_EFI ? "data.efi" : "texts.ete", 0);
        // Made as an Efi whatever was asked; the pack manager sets the texts type itself.
        EXPECT_EQ(getResourceType(data), RESOURCE_EFI);
        EXPECT_TRUE(setResourceParami(data, DATA_PARAM_VALUE, 4096));
        EXPECT_TRUE(setResourceParamstr(data, DATA_PARAM_TEXT, "packs\\game.erp"));
        setResourceType(data, static_cast<unsigned char>(type));
        EXPECT_TRUE(loadBytes(data, Bytes{1, 2, 3}));
        EXPECT_TRUE(isResourceLoaded(data));
        EXPECT_EQ(getResourceParami(data, DATA_PARAM_VALUE), 4096);
        EXPECT_STREQ(getResourceParamstr(data, DATA_PARAM_TEXT), "packs\\game.erp");
        EXPECT_EQ(getResourceParami(data, 1402), 0);
        EXPECT_FALSE(setResourceParami(data, 1402, 1));
    }
}

TEST_F(RenderCoreTest, DataResourceHandedNoDataWarnsAsTheBaseDoes)
{
    const ResourceHandle data = addResource(RESOURCE_EFI, "streamed", 0);
    EXPECT_FALSE(loadResource(data, nullptr, 0));
    EXPECT_EQ(messagesOfLevel(2),
              std::vector<std::string>{"Resource 'streamed' of type 19: No data loaded (file not found?)"});
}
