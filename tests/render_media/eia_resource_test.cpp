// Animated images: the frame Textures "[%d]%s" with their bytes, the length from count and fps, and what a
// file without a frame table or with frames past its end gives.

#include "engine/render/resource/eia_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "render_api/render_core_fixture.h"
#include "render_media/media_test_files.h"
#include "tools/media_writer/eia_writer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

Bytes frameFile(uint8_t marker)
{
    return Bytes{'N', 'O', 'T', 'A', 'N', 'I', 'M', 'G', marker};
}

} // namespace

TEST_F(RenderCoreTest, EiaLengthIsFramesTimesAThousandOverFps)
{
    std::vector<Bytes> frames(10, frameFile(1));
    const ResourceHandle eia = addResource(RESOURCE_EIA, "walk.eia", 0);
    EXPECT_TRUE(loadBytes(eia, media_writer::writeEia(5, frames)));
    EXPECT_EQ(getResourceParami(eia, EIA_PARAM_FRAME_COUNT), 10);
    EXPECT_EQ(getResourceParami(eia, EIA_PARAM_FPS), 5);
    EXPECT_EQ(getResourceParami(eia, EIA_PARAM_LENGTH), 2000);

    const ResourceHandle still = addResource(RESOURCE_EIA, "still.eia", 0);
    EXPECT_TRUE(loadBytes(still, media_writer::writeEia(0, {frameFile(1)})));
    EXPECT_EQ(getResourceParami(still, EIA_PARAM_LENGTH), 0); // no division by a zero fps
}

TEST_F(RenderCoreTest, EiaFramesBecomeUserHeldTexturesNamedByIndex)
{
    const ResourceHandle eia = addResource(RESOURCE_EIA, "door", 0);
    ASSERT_TRUE(loadBytes(eia, media_writer::writeEia(15, {frameFile(1), frameFile(2)})));
    const ResourceHandle first = getEIATexture(eia, 0);
    const ResourceHandle second = getEIATexture(eia, 1);
    EXPECT_EQ(first, findResource(RESOURCE_TEXTURE, "[0]door"));
    EXPECT_EQ(second, findResource(RESOURCE_TEXTURE, "[1]door"));
    EXPECT_EQ(getEIATexture(eia, 2), 0);
    // The frames are no images a Texture reads; each refusal is reported with the frame's name.
    const std::vector<std::string> debug = messagesOfLevel(4);
    EXPECT_NE(std::find(debug.begin(), debug.end(), "Loading resource '[0]door' error"), debug.end());
    EXPECT_NE(std::find(debug.begin(), debug.end(), "Loading resource '[1]door' error"), debug.end());

    // The frames outlive a sweep while the animation holds them, and go with it.
    releaseUnusedResources();
    EXPECT_TRUE(getResourceName(first)[0] != '\0');
    EXPECT_EQ(removeResource(eia), 0);
    releaseUnusedResources();
    EXPECT_EQ(findResource(RESOURCE_TEXTURE, "[0]door"), 0);
    EXPECT_EQ(findResource(RESOURCE_TEXTURE, "[1]door"), 0);
}

TEST_F(RenderCoreTest, EiaFrameRangesStayInsideTheBlock)
{
    Bytes file = media_writer::writeEia(15, {frameFile(1), frameFile(2)});
    // The second offset points far past the end: the first frame runs to the end of the block and the
    // second is empty, which its Texture reports as no data.
    file[29] = 0xFF;
    file[30] = 0xFF;
    const ResourceHandle eia = addResource(RESOURCE_EIA, "cut", 0);
    ASSERT_TRUE(loadBytes(eia, file));
    EXPECT_EQ(getResourceParami(eia, EIA_PARAM_FRAME_COUNT), 2);
    const std::vector<std::string> warnings = messagesOfLevel(2);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "Resource '[1]cut' of type 7: No data loaded (file not found?)"),
              warnings.end());
}

TEST_F(RenderCoreTest, EiaWithoutAWholeHeaderOrTableLoadsEmpty)
{
    const Bytes whole = media_writer::writeEia(15, {frameFile(1), frameFile(2)});
    struct Case
    {
        const char* name;
        Bytes file;
    };
    Bytes shortTable = whole;
    shortTable.resize(27); // header and half of the first offset (the NUL makes 28)
    Bytes wrongMagic = whole;
    wrongMagic[3] = 'X';
    const Case cases[] = {{"too short", Bytes(whole.begin(), whole.begin() + 24)},
                          {"short table", shortTable},
                          {"wrong magic", wrongMagic}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ResourceHandle eia = addResource(RESOURCE_EIA, c.name, 0);
        EXPECT_TRUE(loadBytes(eia, c.file));
        EXPECT_TRUE(isResourceLoaded(eia));
        EXPECT_EQ(getResourceParami(eia, EIA_PARAM_FRAME_COUNT), 0);
        EXPECT_EQ(getResourceParami(eia, EIA_PARAM_FPS), 15);
        EXPECT_EQ(getEIATexture(eia, 0), 0);
    }
}

TEST_F(RenderCoreTest, EiaWithTextureLoadingOffReadsNothing)
{
    setOption(6, 0.0f);
    const ResourceHandle eia = addResource(RESOURCE_EIA, "off", 0);
    EXPECT_TRUE(loadBytes(eia, media_writer::writeEia(5, {frameFile(1)})));
    EXPECT_EQ(getResourceParami(eia, EIA_PARAM_FRAME_COUNT), 0);
    EXPECT_EQ(findResource(RESOURCE_TEXTURE, "[0]off"), 0);
}
