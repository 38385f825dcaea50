/*
 * Checks how code objects are read in place from raw bytes: where a handler kind's slot lies, how
 * slots are written and looked up, and which objects fail the soundness check. CodeBuilder makes
 * the bytes, View wraps them, and some tests then overwrite header fields. Expected addresses rely
 * on an 18-byte header followed by 8-byte slots.
 */
#include "code_builder.h"
#include "engine/script/machine/script_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{
// The result borrows the vector's bytes, so the vector must outlive it and must not be resized
// meanwhile; writes through the code object land there.
ScriptCode View(std::vector<uint8_t>& bytes)
{
    ScriptCode code;
    code.data = bytes.data();
    code.size = static_cast<uint32_t>(bytes.size());
    return code;
}
} // namespace

TEST(ScriptCode, SlotsFollowTheMask)
{
    std::vector<uint8_t> all = CodeBuilder(0, 0x40000).Op(opcode::END).Build();
    const ScriptCode every = View(all);
    // Under mask 0x40000 kind 65536 has a slot although its own bit is not in the mask. Sixteen
    // kinds come before it, which puts it at 18 + 128 = 146.
    const uint32_t slots = 18 + 8 * 16;
    EXPECT_EQ(FindHandlerSlot(every, 65536), every.data + slots);

    std::vector<uint8_t> some = CodeBuilder(0, 5).Op(opcode::END).Build();
    // Mask 5 holds kinds 1 and 4, so kind 4 takes the second slot. Kind 8 is not held, and 6 is
    // two bits rather than one kind.
    const ScriptCode run_use = View(some);
    EXPECT_EQ(FindHandlerSlot(run_use, 4), run_use.data + 18 + 8);
    EXPECT_EQ(FindHandlerSlot(run_use, 8), nullptr);
    EXPECT_EQ(FindHandlerSlot(run_use, 6), nullptr);

    // A kind below the mask's highest that the mask does not hold has no slot; the others count only the
    // held kinds before them.
    std::vector<uint8_t> gaps = CodeBuilder(0, 1 | 4 | 8 | 256).Op(opcode::END).Build();
    const ScriptCode gapped = View(gaps);
    for (const auto& c :
         {std::make_pair(1u, 0), std::make_pair(2u, -1), std::make_pair(4u, 1), std::make_pair(8u, 2),
          std::make_pair(16u, -1), std::make_pair(256u, 3), std::make_pair(512u, -1)})
        EXPECT_EQ(FindHandlerSlot(gapped, c.first), c.second < 0 ? nullptr : gapped.data + 18 + 8 * c.second)
            << c.first;

    // With 1 as the builder's first argument no slot is found for kind 1, although mask 5 holds
    // it.
    std::vector<uint8_t> function = CodeBuilder(1, 5).Op(opcode::END).Build();
    EXPECT_EQ(FindHandlerSlot(View(function), 1), nullptr);
}

TEST(ScriptCode, SlotsWrittenAndFoundByIp)
{
    std::vector<uint8_t> bytes = CodeBuilder(0, 0x40000).Op(opcode::END).Build();
    const ScriptCode code = View(bytes);
    SetHandlerSlot(code, 2048, 0x1234, 77);
    EXPECT_EQ(SlotEntryIp(FindHandlerSlot(code, 2048)), 0x1234);
    EXPECT_EQ(SlotSource(FindHandlerSlot(code, 2048)), 77u);
    EXPECT_EQ(HandlerKindAtIp(code, 0x1234), 2048u);
    EXPECT_EQ(HandlerKindAtIp(code, 0x4321), 0u);
}

TEST(ScriptCode, AMaskLargerThanTheSlotTableFindsNoSlotOutsideIt)
{
    // Mask with 17 kinds but a table of two slots: the kinds past the table have no slot.
    std::vector<uint8_t> bytes = CodeBuilder(0, 3).Op(opcode::END).Build();
    const uint32_t mask = 0x40000;
    std::memcpy(&bytes[6], &mask, 4);
    const ScriptCode code = View(bytes);
    EXPECT_NE(FindHandlerSlot(code, 2), nullptr);
    EXPECT_EQ(FindHandlerSlot(code, 4), nullptr);
    SetHandlerSlot(code, 65536, 1, 1);
    EXPECT_TRUE(IsCodeObjectSound(code));
}

TEST(ScriptCode, ObjectsWhoseTablesLeaveTheObjectAreRefused)
{
    CodeBuilder builder(1);
    builder.Name("name");
    builder.Op(opcode::END);
    std::vector<uint8_t> good = builder.Build();
    EXPECT_TRUE(IsCodeObjectSound(View(good)));

    struct Case
    {
        const char* what;
        size_t offset;
        uint16_t value;
    };
    const Case cases[] = {
        {"name table offset past the end", 10, 0xFFF0},
        {"more names than the object holds", 12, 0x4000},
        {"name text offset past the end", 18, 0x7000},
    };
    for (const Case& c : cases)
    {
        // Each case damages a fresh copy, so a refusal can only come from that one field.
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[c.offset], &c.value, 2);
        EXPECT_FALSE(IsCodeObjectSound(View(bad))) << c.what;
    }
    std::vector<uint8_t> unterminated = good;
    unterminated.resize(18 + 4 + 2);
    EXPECT_FALSE(IsCodeObjectSound(View(unterminated)));
    std::vector<uint8_t> handler = CodeBuilder(0, 1).Op(opcode::END).Build();
    const uint16_t slot_size = 0x7F00;
    std::memcpy(&handler[16], &slot_size, 2);
    EXPECT_FALSE(IsCodeObjectSound(View(handler)));
    // Ten bytes of value 4 are fewer than the header's 18.
    std::vector<uint8_t> short_header(10, 4);
    EXPECT_FALSE(IsCodeObjectSound(View(short_header)));
}
