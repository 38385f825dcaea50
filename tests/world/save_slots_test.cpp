// The save listing with its titles and thumbnails, numbered saves into slots, and the thumbnail capture.

#include "engine/host/base/name_id.h"
#include "engine/render/api/render_api.h"
#include "engine/world/build_writer.h"
#include "engine/world/save_header.h"
#include "world/save_test_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Forges save files with chosen headers, so a test can list titles, sizes and pixels without
// saving a game, and reads the listed titles back in slot order.
class SaveSlotsTest : public SaveTestWorld
{
  protected:
    // A save file of just a header (and the end tag) with the given thumbnail.
    void WriteSave(const std::string& name, const std::string& title, uint16_t width = 4, uint16_t height = 4,
                   std::vector<uint8_t> pixels = {})
    {
        // The header is taken as given: nothing checks that the pixels match the size. With the
        // defaults it names a 4 x 4 picture and holds no pixel data.
        BuildRecord header;
        header.tag = TAG_SAVE_HEADER;
        header.name = title;
        header.width = width;
        header.height = height;
        header.data = std::move(pixels);
        BuildWriter writer;
        // The record is written twice. The first pass is there to learn its size, and the position
        // it ends on, plus one byte for the end tag, is the size given to the memory pass.
        writer.StartCounting();
        writer.WriteRecord(header, 0);
        writer.StartMemory(writer.GetPosition() + 1);
        writer.WriteRecord(header, 0);
        writer.WriteU8(TAG_END);
        WriteBytes("saves/" + name, writer.GetMemory());
    }

    // Goes by slot index up to the slot count, so a slot without a title adds an empty string and
    // the positions still match the slots.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (uint32_t i = 0; i < world_->GetSaveSlotCount(); ++i)
        {
            titles.push_back(world_->GetSaveSlotTitle(static_cast<int>(i)).CStr());
        }
        return titles;
    }
};

TEST_F(SaveSlotsTest, ListingTakesTheRangeAndCountsEverySave)
{
    for (int n = 0; n < 7; ++n)
    {
        WriteSave(EngineString::Format("Save%04d.egs", n).CStr(), "Title " + std::to_string(n));
    }
    // Neither name ends in .egs, so the count below stays at seven. The second one holds .egs in
    // the middle, which a plain search for the text would accept.
    WriteBytes("saves/notes.txt", {1, 2, 3});
    WriteBytes("saves/Save0001.egs.tmp", {25});
    // The first number is how many saves to skip and the second the most slots to make: 2 and 3
    // give the saves 2, 3 and 4, while the file count still covers all seven.
    EXPECT_TRUE(world_->ListGameSaves(2, 3));
    EXPECT_EQ(world_->GetSaveFileCount(), 7u);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Title 2", "Title 3", "Title 4"}));
    // Slots are numbered from the start of the listing, so slot 0 is the file with number 2.
    EXPECT_STREQ(world_->GetSaveSlotPath(0).CStr(), SavePath(2).c_str());
    // Out of range: neutral values.
    EXPECT_STREQ(world_->GetSaveSlotTitle(3).CStr(), "");
    EXPECT_STREQ(world_->GetSaveSlotTitle(-1).CStr(), "");
    EXPECT_EQ(world_->GetSaveSlotThumbnail(3), 0u);
    EXPECT_FALSE(world_->LoadGameSlot(3));

    // A listing of every file (maximum -1, as the scripts ask for the count) has no slots.
    EXPECT_TRUE(world_->ListGameSaves(0, -1));
    EXPECT_EQ(world_->GetSaveFileCount(), 7u);
    EXPECT_EQ(world_->GetSaveSlotCount(), 0u);
}

TEST_F(SaveSlotsTest, DamagedFilesGiveSlotsThatKeepTheirPath)
{
    // An overlong title is cut, not refused: of 600 characters 511 remain.
    WriteSave("Save0000.egs", std::string(600, 'x'));
    // The first tag is not that of a save header, so the slot gets no title.
    WriteBytes("saves/Save0001.egs", {TAG_ENTITY_BEGIN, 0, 0});
    // The title's length says 5 but two characters follow; the slot keeps those two.
    WriteBytes("saves/Save0002.egs", {TAG_SAVE_HEADER, 5, 0, 'a', 'b'});
    // An empty file with its extension in capitals still takes a slot, so the match ignores case.
    WriteBytes("saves/Save0003.EGS", {});
    ASSERT_TRUE(world_->ListGameSaves(0, 10));
    ASSERT_EQ(world_->GetSaveSlotCount(), 4u);
    EXPECT_EQ(Titles(), (std::vector<std::string>{std::string(511, 'x'), "", "ab", ""}));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(world_->GetSaveSlotPath(i).IsEmpty()) << i;
    }
    // Only the title of slot 0 is out of bounds; its 4 x 4 header still gives a thumbnail.
    EXPECT_NE(world_->GetSaveSlotThumbnail(0), 0u);
    EXPECT_EQ(world_->GetSaveSlotThumbnail(1), 0u);
    EXPECT_EQ(world_->GetSaveSlotThumbnail(2), 0u);
    // A damaged slot is refused by the load, and can be overwritten by a new save.
    EXPECT_FALSE(world_->LoadGameSlot(1));
    // Saving to slot 1 writes over the file it was listed from, so the same slot loads afterwards
    // without a new listing.
    EXPECT_TRUE(world_->SaveGameSave(1, "mended"));
    EXPECT_TRUE(world_->LoadGameSlot(1));
}

TEST_F(SaveSlotsTest, ThumbnailIsATextureOrTheNumberOfAnEightByEight)
{
    WriteSave("Save0000.egs", "picture", 4, 4, std::vector<uint8_t>(64, 0x80));
    // The first pixel's bytes hold the number with the lowest byte first: 78 56 34 12 reads as
    // 0x12345678. The other pixels stay zero.
    std::vector<uint8_t> number(8 * 8 * 4, 0);
    number[0] = 0x78;
    number[1] = 0x56;
    number[2] = 0x34;
    number[3] = 0x12;
    WriteSave("Save0001.egs", "number", 8, 8, number);
    // Claims more pixels than the file holds: no thumbnail.
    std::vector<uint8_t> cut = {TAG_SAVE_HEADER, 0, 0, 16, 0, 16, 0, 1, 2, 3};
    WriteBytes("saves/Save0002.egs", cut);
    ASSERT_TRUE(world_->ListGameSaves(0, 10));
    ASSERT_EQ(world_->GetSaveSlotCount(), 3u);
    // A picture becomes a resource named by the hash of its file name, and the slot returns that
    // hash. For an 8 x 8 the slot returns the number itself and no resource is made.
    EXPECT_EQ(world_->GetSaveSlotThumbnail(0), HashName("Save0000.egs"));
    EXPECT_NE(findResourceByPackType(10, HashName("Save0000.egs")), 0);
    EXPECT_EQ(world_->GetSaveSlotThumbnail(1), 0x12345678u);
    EXPECT_EQ(findResourceByPackType(10, HashName("Save0001.egs")), 0);
    EXPECT_EQ(world_->GetSaveSlotThumbnail(2), 0u);
}

TEST_F(SaveSlotsTest, NumberedSavesTakeTheFirstFreeNumberOrAListedSlot)
{
    WriteSave("Save0000.egs", "zero");
    WriteSave("Save0002.egs", "two");
    // Index -1 asks for a free number. With 0 and 2 taken the save gets 1, which puts its title
    // between the other two in the listing.
    EXPECT_TRUE(world_->SaveGameSave(-1, "one"));
    EXPECT_TRUE(LogHas("SaveGameSave index: -1 title: one"));
    ASSERT_TRUE(world_->ListGameSaves(0, 10));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"zero", "one", "two"}));

    ASSERT_TRUE(world_->ListGameSaves(0, 2));
    // The listing above has the slots 0 and 1 only. Index 2 is refused although Save0002.egs
    // exists, because an index of 0 or more means a listed slot and not a file number.
    EXPECT_FALSE(world_->SaveGameSave(3, "nowhere"));
    EXPECT_FALSE(world_->SaveGameSave(2, "nowhere"));
    EXPECT_FALSE(Exists("saves/Save0003.egs"));
    EXPECT_TRUE(world_->SaveGameSave(0, "zero again"));
    ASSERT_TRUE(world_->ListGameSaves(0, 1));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"zero again"}));
    // Each listing and each stop frees the slots of the one before.
    world_->Stop(false);
    EXPECT_EQ(world_->GetSaveSlotCount(), 0u);
    // The count in the log is the one slot of the last listing, which had a maximum of 1.
    EXPECT_TRUE(LogHas("FreeGameSaves existing 1"));
}

TEST_F(SaveSlotsTest, CaptureSizesArePowersOfTwoUpTo256)
{
    world_->Frame(false);
    // Each side is rounded up to a power of two by itself: 100 gives 128 and 60 gives 64.
    world_->StoreGameSaveScreen(100, 60);
    EXPECT_TRUE(LogHas("StoreGameSaveScreen width: 100 height: 60"));
    EXPECT_EQ(world_->GetThumbnailWidth(), 128u);
    EXPECT_EQ(world_->GetThumbnailHeight(), 64u);
    // A side above 256 refuses the whole capture, and the size of the one before stays.
    world_->StoreGameSaveScreen(300, 300);
    EXPECT_EQ(world_->GetThumbnailWidth(), 128u);
    EXPECT_EQ(world_->GetThumbnailHeight(), 64u);
    // The limits themselves: a side of 1 is raised to the smallest size, 4, and 256 is still
    // accepted. Each pixel takes four bytes.
    world_->StoreGameSaveScreen(1, 256);
    EXPECT_EQ(world_->GetThumbnailWidth(), 4u);
    EXPECT_EQ(world_->GetThumbnailHeight(), 256u);
    EXPECT_EQ(world_->GetThumbnail().size(), 4u * 256u * 4u);
    // The next save carries the captured thumbnail, and the listing shows it.
    EXPECT_TRUE(world_->SaveGameSave(-1, "shot"));
    ASSERT_TRUE(world_->ListGameSaves(0, 1));
    // The folder held no saves, so -1 chose number 0, and the slot's thumbnail is the resource
    // named after that file.
    EXPECT_EQ(world_->GetSaveSlotThumbnail(0), HashName("Save0000.egs"));
}

TEST(SaveThumbnailSampling, MeansFourSamplesSwapsRedAndBlueAndTurnsTheRows)
{
    // 12 x 12, rows from the bottom: red counts the row in tens, green 100, blue 200, alpha 7.
    std::vector<uint8_t> frame(12 * 12 * 4);
    // The colour depends on the row alone, so a wrong row shows up in red, while a wrong column
    // would go unnoticed.
    for (int row = 0; row < 12; ++row)
    {
        for (int column = 0; column < 12; ++column)
        {
            uint8_t* pixel = &frame[static_cast<size_t>(row * 12 + column) * 4];
            pixel[0] = static_cast<uint8_t>(row * 10);
            pixel[1] = 100;
            pixel[2] = 200;
            pixel[3] = 7;
        }
    }
    std::vector<uint8_t> thumbnail(4 * 4 * 4);
    ShrinkFrameToThumbnail(frame.data(), 12, 12, 4, 4, thumbnail.data());
    // sy = sx = 2: thumbnail row y samples source rows 2y and 2y + 1 (red 20y + 5), and lands at row 3 - y.
    for (int y = 0; y < 4; ++y)
    {
        const uint8_t* pixel = &thumbnail[static_cast<size_t>((3 - y) * 4) * 4];
        // For y = 1 the source rows 2 and 3 have red 20 and 30, mean 25, found in thumbnail row 2.
        // Red is now the third byte and blue the first, and alpha is 255 whatever the frame held.
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4),
                  std::vector<uint8_t>({200, 100, static_cast<uint8_t>(20 * y + 5), 255}))
            << y;
    }
}

TEST(SaveThumbnailSampling, WideRequestsStayInsideTheFrame)
{
    // Every case has a frame smaller than the thumbnail in at least one direction, down to a
    // single pixel stretched to 256 x 256.
    const struct
    {
        int width, height;
        uint32_t thumb_width, thumb_height;
    } cases[] = {{4, 4, 256, 4}, {1, 1, 256, 256}, {3, 200, 4, 4}, {200, 3, 4, 256}};
    for (const auto& c : cases)
    {
        // The frame has exactly the bytes its size needs, so a sample beyond the last row or
        // column could read outside the vector. As every byte is 9, any mean of samples is 9 too.
        std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height * 4, 9);
        std::vector<uint8_t> thumbnail(static_cast<size_t>(c.thumb_width) * c.thumb_height * 4);
        ShrinkFrameToThumbnail(frame.data(), c.width, c.height, c.thumb_width, c.thumb_height, thumbnail.data());
        EXPECT_EQ(thumbnail[0], 9) << c.width << "x" << c.height;
        EXPECT_EQ(thumbnail.back(), 255) << c.width << "x" << c.height;
    }
}

} // namespace
