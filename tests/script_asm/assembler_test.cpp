/*
 * Feeds short script sources to the assembler and compares the object with bytes worked out by
 * hand, or the report with expected messages. Good sources go through AssembleOrFail and faulty
 * ones through ErrorsOf, which hold the assembler to bytes without errors or errors without bytes.
 * The offsets used in the tests follow one layout: an 18-byte header, the name entries with their
 * texts, the handler slots, then the code. The last test sends the Base64 text of an object
 * through the XML decoder and expects the same bytes back.
 */
#include "common/xml/xml_base64.h"
#include "engine/script/instructions/opcode_table.h"
#include "tools/script_assembler/script_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// gtest's ASSERT macros need a function that returns void, so failures are recorded with EXPECT
// and the bytes are returned anyway; after a failed assembly the caller may report further
// mismatches.
std::vector<uint8_t> AssembleOrFail(const std::string& source)
{
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(script_asm::Assemble(source, bytes, errors)) << errors;
    EXPECT_EQ(errors, "");
    return bytes;
}

// A refused source must leave no partial object: the vector has to be empty even when the lines
// before the fault were fine.
std::string ErrorsOf(const std::string& source)
{
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_FALSE(script_asm::Assemble(source, bytes, errors));
    EXPECT_TRUE(bytes.empty());
    return errors;
}

// Reads the low byte first, so 0x34 0x12 gives 0x1234. There is no range check: at + 1 must lie
// inside the vector, which is why callers assert the size before reading.
uint32_t Word16(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}

uint32_t Word32(const std::vector<uint8_t>& bytes, size_t at)
{
    return Word16(bytes, at) | Word16(bytes, at + 2) << 16;
}

} // namespace

TEST(ScriptAssembler, WritesTheHeaderNameTableAndJumpsOfASmallObject)
{
    const std::vector<uint8_t> bytes = AssembleOrFail(R"(
        .kind handler
        .mask RUN USE
        .name count "count"
        .literal hello "Hi %d"
        .member pos ".pos"
        on USE
        top:
            push_var8 count
            jz out           ; forward
            jmp top          ; backward
        out:
            end
        end_on
            end
    )");
    // clang-format off
    const std::vector<uint8_t> expected = {
        // Header: skip instruction (word 0, skip 58 -> code at 63), kind 0, mask 5.
        opcode::HEADER_SKIP, 0, 0, 58, 0, 0, 5, 0, 0, 0,
        // Name table at 18, 3 names, slot table 29 bytes after the table's start, 16 bytes of slots.
        18, 0, 3, 0, 29, 0, 16, 0,
        // Entries: text offsets from the first entry (12, 18, 24) and flags.
        12, 0, 0, 0, 18, 0, 0x00, 0x80, 24, 0, 0x80, 0x00,
        'c', 'o', 'u', 'n', 't', 0, 'H', 'i', ' ', '%', 'd', 0, '.', 'p', 'o', 's', 0,
        // Two empty slots (RUN, USE).
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // 63: handler_use, a body of 9 bytes from 66 to 75.
        opcode::HANDLER_USE, 9, 0,
        // 66: push_var8 count; 68: jz +3 (to 74); 71: jmp -8 (to 66); 74: end.
        opcode::PUSH_VAR8, 0, opcode::JUMP_IF_ZERO, 3, 0, opcode::JUMP, 0xF8, 0xFF, opcode::END,
        // 75: the end of the registration program.
        opcode::END,
    };
    // clang-format on
    EXPECT_EQ(bytes, expected);
}

TEST(ScriptAssembler, FunctionObjectsHaveNoSlotTable)
{
    // Without names and slots the object is the header and one code byte, 19 in all. The skip
    // counts from the end of its own five-byte instruction, so code at 18 means a skip of 13.
    const std::vector<uint8_t> bytes = AssembleOrFail(".kind function\n.header_word 0x1234\nend\n");
    ASSERT_EQ(bytes.size(), 19u);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(Word16(bytes, 1), 0x1234u);
    EXPECT_EQ(Word16(bytes, 3), 13u);
    EXPECT_EQ(Word32(bytes, 6), 0u);
    EXPECT_EQ(Word16(bytes, 12), 0u);
    EXPECT_EQ(Word16(bytes, 16), 0u);
    EXPECT_EQ(bytes[18], opcode::END);
}

TEST(ScriptAssembler, SlotTableFollowsTheMask)
{
    struct Case
    {
        const char* source;
        uint32_t mask;
        uint32_t slotSize;
    };
    // A slot takes 8 bytes. RUN USE sets two bits and gets 16, while ALL is the single bit 0x40000
    // and still gets room for 17 kinds, 136 bytes. In the last row the explicit .slot_table_size
    // wins over mask 3, whose two bits would give 16.
    const Case cases[] = {
        {".kind handler\n.mask ALL\nend\n", 0x40000, 17 * 8},
        {".kind handler\n.mask RUN USE\nend\n", 5, 16},
        // Without .mask the defined handlers give the mask.
        {".kind handler\non EVENT\nend\nend_on\non RUN\nend\nend_on\nend\n", 2048 | 1, 16},
        {".kind handler\n.mask 0x3\n.slot_table_size 8\nend\n", 3, 8},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = AssembleOrFail(c.source);
        ASSERT_GE(bytes.size(), 18u) << c.source;
        EXPECT_EQ(Word32(bytes, 6), c.mask) << c.source;
        EXPECT_EQ(Word16(bytes, 16), c.slotSize) << c.source;
        EXPECT_EQ(Word16(bytes, 3) + 5, 18 + c.slotSize) << c.source;
    }
}

TEST(ScriptAssembler, OperandsByNameKindAndValue)
{
    const std::vector<uint8_t> bytes = AssembleOrFail(R"(
        .name a "a"
        .name b "b"
        load8 b
        push_var_indexed 2, b
        has_handler MOUSEOUT
        call_handler 0xFFFFFFFF
        push_float -1.5
        push_float 0x7FC00001
        push_int8 -128
        add_task_code 3, after
        .bytes 0xD1 7
    after:
    )");
    // Drops the header (18), two name entries of 4 bytes and the texts a and b with their zero
    // bytes (4). The source has no handler and no mask, so no slots follow and the code begins at
    // 30.
    const std::vector<uint8_t> code(bytes.begin() + 18 + 8 + 4, bytes.end());
    // clang-format off
    const std::vector<uint8_t> expected = {
        opcode::LOAD8, 1,                                        // load8 b
        opcode::PUSH_VAR_INDEXED, 2, 0, 0, 0, 1, 0, 0, 0,        // push_var_indexed 2, b
        opcode::HAS_HANDLER, 0, 0, 1, 0,                         // has_handler 65536
        opcode::CALL_HANDLER, 0xFF, 0xFF, 0xFF, 0xFF,            // call_handler
        opcode::PUSH_FLOAT, 0, 0, 0xC0, 0xBF,                    // -1.5f
        opcode::PUSH_FLOAT, 1, 0, 0xC0, 0x7F,                    // NaN bits as written
        opcode::PUSH_INT8, 0x80,                                 // -128
        opcode::ADD_TASK_CODE, 3, 0, 0, 0, 2, 0,                 // add_task_code 3, +2
        0xD1, 7,
    };
    // clang-format on
    EXPECT_EQ(code, expected);
}

TEST(ScriptAssembler, ReportsEveryFaultWithItsLine)
{
    const std::string errors = ErrorsOf(R"(.name a "a"
psuh_int8 1
push_int8 128
push_int8
push_int16 1, 2
jmp nowhere
push_var8 b
push_string "text"
a:
a:
load16 a
push_float abc
on SOMETHING
end_on
.bytes 300
.literal a "again"
.kind 256
push_int32 1 ; fine
)");
    const char* expected[] = {
        "line 2: unknown mnemonic 'psuh_int8'",
        "line 4: 'push_int8' takes 1 operand, 0 given",
        "line 5: 'push_int16' takes 1 operand, 2 given",
        "line 10: label 'a' is defined twice (first on line 9)",
        "line 13: 'on' takes one handler kind",
        "line 14: 'end_on' without an 'on'",
        "line 15: '.bytes' takes numbers from 0 to 255, not '300'",
        "line 16: name 'a' is defined twice (first on line 1)",
        "line 17: '.kind' takes one number from 0 to 255",
        "line 3: operand 1 of 'push_int8': 128 does not fit in a signed 8-bit operand",
        "line 6: undefined label 'nowhere'",
        "line 7: undefined name 'b'",
        "line 8: operand 1 of 'push_string' cannot be a quoted text",
        "line 12: operand 1 of 'push_float' takes a number, not 'abc'",
    };
    for (const char* line : expected)
        EXPECT_NE(errors.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << errors;
    EXPECT_EQ(errors.find("line 11"), std::string::npos) << "a label is no name:\n" << errors;
    EXPECT_EQ(errors.find("line 18"), std::string::npos) << errors;
}

TEST(ScriptAssembler, RefusesSourceFaults)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    // An 'on' left open is reported at its own line, not at the end of the source. \x00 is refused
    // as well; a text in the name table ends at its first zero byte. -1 fails for an unsigned
    // operand although 0xFFFFFFFF, the same 32 bits, is accepted.
    const Case cases[] = {
        {"push_int8 1 ; ok\n\"text\"\n", "line 2: a line starts with a mnemonic"},
        {"on USE\nend\n", "line 1: 'on' without its 'end_on'"},
        {".literal x \"unterminated\n", "line 1: unterminated text"},
        {".literal x \"\\q\"\n", "line 1: unknown escape"},
        {".literal x \"\\x00\"\n", "line 1: \\x needs two hexadecimal digits"},
        {"push_int8 1 @\n", "line 1: unexpected character '@'"},
        {".frobnicate\n", "line 1: unknown directive '.frobnicate'"},
        {".name x\n", "line 1: '.name' takes a symbol and a quoted text"},
        {".mask USE NOTHING\n", "line 1: 'NOTHING' is no handler kind"},
        {"call_handler SOMETHING\n", "line 1: operand 1 of 'call_handler' takes a number, not 'SOMETHING'"},
        {"push_int8 0x\n", "line 1: operand 1 of 'push_int8': '0x' is no integer"},
        {"call_handler -1\n", "does not fit in an unsigned 32-bit operand"},
        {"load8 300\n", "300 does not fit in an unsigned 8-bit operand"},
    };
    for (const Case& c : cases)
    {
        const std::string errors = ErrorsOf(c.source);
        EXPECT_NE(errors.find(c.error), std::string::npos) << c.source << "\ngave:\n" << errors;
    }
}

TEST(ScriptAssembler, RefusesJumpsAndObjectsBeyondSixteenBits)
{
    // A pop is one byte, so the label lies 33000 bytes after the end of the jmp, past the signed
    // limit of 32767. The object stays below 65536 bytes, which leaves the jump as the only fault.
    std::string far = "jmp end\n";
    for (int i = 0; i < 33000; ++i)
        far += "pop\n";
    far += "end:\n";
    EXPECT_NE(ErrorsOf(far).find("line 1: operand 1 of 'jmp': 33000 does not fit in a signed 16-bit operand"),
              std::string::npos);

    // 13200 instructions of 5 bytes are 66000 bytes of code, too many for the object although each
    // operand fits.
    std::string huge;
    for (int i = 0; i < 13200; ++i)
        huge += "push_int32 1\n";
    EXPECT_NE(ErrorsOf(huge).find("more than the 65536 an ip can address"), std::string::npos);
}

TEST(ScriptAssembler, Base64DecodesBackToTheObject)
{
    // These objects are 19, 20, 21 and 27 bytes long, so each remainder of a division by 3 occurs:
    // two padding signs, one and none.
    for (const char* source : {"end\n", "pop\nend\n", "push_int8 1\nend\n", ".literal t \"abc\"\nend\n"})
    {
        const std::vector<uint8_t> bytes = AssembleOrFail(source);
        const std::string text = script_asm::EncodeBase64(bytes.data(), bytes.size());
        EXPECT_EQ(text.size() % 4, 0u);
        const int size = XmlBase64::DecodeSize(text.c_str());
        ASSERT_EQ(size, static_cast<int>(bytes.size())) << source;
        std::vector<unsigned char> decoded(static_cast<size_t>(size));
        EXPECT_EQ(XmlBase64::Decode(text.c_str(), decoded.data(), size), 2);
        EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.end()), bytes) << source;
    }
    // Three bytes make four characters. Of five bytes the last two give three characters and one
    // '='; of four the last gives two characters and '=='.
    const uint8_t man[] = {'M', 'a', 'n', 'M', 'a'};
    EXPECT_EQ(script_asm::EncodeBase64(man, 5), "TWFuTWE=");
    EXPECT_EQ(script_asm::EncodeBase64(man, 4), "TWFuTQ==");
    EXPECT_EQ(script_asm::EncodeBase64(man, 0), "");
}
