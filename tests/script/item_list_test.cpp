#include "engine/script/machine/item_list.h"
#include "engine/script/machine/script_printer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
ScriptPrinter Quiet()
{
    return ScriptPrinter([] { return -1; });
}
} // namespace

TEST(ItemList, ReusesItemsInTheOrderTheyWereGivenBack)
{
    ScriptPrinter printer = Quiet();
    ItemList list;
    ASSERT_TRUE(list.Init(ItemList::MODE_HEAP, "test", 32, 4, &printer));
    uint8_t* a = list.Take();
    uint8_t* b = list.Take();
    uint8_t* c = list.Take();
    ASSERT_NE(c, nullptr);
    // The head item is never handed out: four items give three.
    EXPECT_EQ(list.Take(), nullptr);
    list.Give(b);
    list.Give(a);
    EXPECT_EQ(list.Take(), b);
    EXPECT_EQ(list.Take(), a);
    EXPECT_EQ(list.LastBusy(), a);
    EXPECT_EQ(list.BusyCount(), 3u);
}

TEST(ItemList, StaticListNeedsAnArea)
{
    ScriptPrinter printer = Quiet();
    ItemList list;
    EXPECT_FALSE(list.Init(ItemList::MODE_STATIC, "static", 32, 4, &printer));
    uint8_t area[4 * 32];
    list.SetStaticArea(area);
    EXPECT_TRUE(list.Init(ItemList::MODE_STATIC, "static", 32, 4, &printer));
    EXPECT_EQ(list.ItemOfData(ItemList::DataOf(list.Take())), area + 32);
}

TEST(ItemList, GivingAFreeItemLeavesBothRingsIntact)
{
    ScriptPrinter printer = Quiet();
    ItemList list;
    ASSERT_TRUE(list.Init(ItemList::MODE_HEAP, "test", 16, 3, &printer));
    uint8_t* a = list.Take();
    list.Give(a);
    list.Give(a);
    EXPECT_EQ(list.BusyCount(), 0u);
    EXPECT_NE(list.Take(), nullptr);
    EXPECT_NE(list.Take(), nullptr);
    EXPECT_EQ(list.Take(), nullptr);
}

// Item sizes with an odd part (the pool's 4108 bytes, the path search's 20) turn addresses into item numbers
// and back on every link write: the rings must come out in the order given back, and only a data address
// of an item is recognised.
TEST(ItemList, ItemsOfAnySizeKeepTheirRingsAndAreFoundByTheirData)
{
    ScriptPrinter printer = Quiet();
    for (const uint32_t size : {20u, 36u, 4108u})
    {
        SCOPED_TRACE(size);
        ItemList list;
        ASSERT_TRUE(list.Init(ItemList::MODE_HEAP, "sizes", size, 6, &printer));
        std::vector<uint8_t*> taken;
        for (uint8_t* item = list.Take(); item != nullptr; item = list.Take())
            taken.push_back(item);
        ASSERT_EQ(taken.size(), 5u);
        for (uint8_t* item : taken)
        {
            EXPECT_EQ(list.ItemOfData(ItemList::DataOf(item)), item);
            EXPECT_EQ(list.ItemOfData(ItemList::DataOf(item) + 1), nullptr);
            EXPECT_EQ(list.ItemOfData(item), nullptr);
        }
        const std::vector<uint8_t*> given = {taken[3], taken[0], taken[4]};
        for (uint8_t* item : given)
            list.Give(item);
        for (uint8_t* item : given)
            EXPECT_EQ(list.Take(), item);
        EXPECT_EQ(list.LastBusy(), taken[4]);
        EXPECT_EQ(list.BusyCount(), 5u);
    }
}

// Links are byte offsets held in 32 bits: a list whose area would reach 4 GiB is refused before its area
// is touched, and takes nothing.
TEST(ItemList, AListBeyondWhatItsLinksReachIsRefused)
{
    ScriptPrinter printer = Quiet();
    ItemList list;
    uint8_t area[64] = {};
    list.SetStaticArea(area);
    EXPECT_FALSE(list.Init(ItemList::MODE_STATIC, "huge", 4108, 1u << 20, &printer));
    EXPECT_EQ(list.Take(), nullptr);
    EXPECT_EQ(list.BusyCount(), 0u);
}
