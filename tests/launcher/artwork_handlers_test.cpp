// The image handlers the launcher reads artwork with: PNG and TGA beside the toolkit's BMP, and no other. A
// file of 17 bytes crashes the toolkit's PCX handler, and its TGA handler takes it for a cut TGA header
// naming 65288 x 8225 texels, which it allocates: such artwork must give no image, at once.

#include "launcher/image_file.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

#include <string>

TEST(ArtworkHandlers, OnlyPngTgaAndBmpReadArtwork)
{
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    Setup::RegisterArtworkHandlers();
    for (wxBitmapType type : {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_TGA, wxBITMAP_TYPE_BMP})
        EXPECT_NE(wxImage::FindHandler(type), nullptr) << type;
    for (wxBitmapType type : {wxBITMAP_TYPE_PCX, wxBITMAP_TYPE_PNM, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_ICO})
        EXPECT_EQ(wxImage::FindHandler(type), nullptr) << type;

    WorkingFolder folder;
    // A PCX header cut after 17 bytes, whose corners give a negative width; as TGA, no whole header.
    const std::string cutPcx("\x0a\x00\xff\xff\xff\xff\xff\xff\xff\x02\x00\x00\x08\xff\xff\x21\x20", 17);
    folder.Write("Setup/Cut.png", cutPcx);
    EXPECT_FALSE(Setup::LoadArtwork("setup\\CUT.png").IsOk());
}
