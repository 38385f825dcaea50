// The demo's committed launcher artwork is what tools/setup_artwork draws now (build demo_setup_artwork to
// redraw it after changing the tool).

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stb/stb_image.h>
#include <string>

namespace
{

struct Pixels
{
    int width = 0, height = 0;
    std::string rgba;
};

Pixels Load(const std::string& path)
{
    Pixels p;
    int channels = 0;
    // Asks for four channels whatever the file holds, so both pictures can be compared byte by
    // byte as RGBA. When the file cannot be decoded, rgba stays empty.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (data != nullptr)
    {
        p.rgba.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(p.width) * p.height * 4);
        stbi_image_free(data);
    }
    return p;
}

} // namespace

TEST(SetupArtwork, CommittedArtworkIsWhatTheToolDraws)
{
    TempFolder folder;
    // The tool gets the fresh folder as its only argument; any result but 0 ends the test before
    // pictures are compared.
    ASSERT_EQ(std::system((std::string(SETUP_ARTWORK_TOOL) + " " + folder.Path()).c_str()), 0);
    for (const char* name : {"StartupMain", "StartupRightTop", "StartupRightBottom", "StartupPlayOn",
                             "StartupPlayOff", "StartupSetupOn", "StartupSetupOff", "StartupWebsiteOn",
                             "StartupWebsiteOff", "StartupCloseOn", "StartupCloseOff"})
    {
        const Pixels drawn = Load(folder / (std::string(name) + ".png"));
        const Pixels committed = Load(std::string(VELMOTH_SOURCE_DIR "/demo/Setup/English/") + name + ".png");
        // Stops at a picture the tool did not draw, before it is compared.
        ASSERT_GT(drawn.width, 0) << name;
        EXPECT_EQ(drawn.width, committed.width) << name;
        EXPECT_EQ(drawn.height, committed.height) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the name and the hint, not the raw
        // pixel bytes.
        EXPECT_TRUE(drawn.rgba == committed.rgba) << name << " differs: build demo_setup_artwork";
    }
}
