#include "engine/script/item_list.h"
#include "engine/script/script_printer.h"

#include <gtest/gtest.h>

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
