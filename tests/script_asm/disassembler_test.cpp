/*
 * Checks the disassembler mainly by round trip: a source is assembled, the object is turned into
 * text, and that text must assemble to the same bytes. One generated source covers the whole
 * opcode table; small ones cover blocks, labels, symbols and bytes that do not decode. Other tests
 * damage a valid object by hand to see what is refused and what is listed with a remark. Objects
 * store texts but no symbols, so the expected listings use symbols derived from the texts.
 */
#include "engine/script/instructions/opcode_table.h"
#include "tools/script_assembler/script_assembler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

std::vector<uint8_t> AssembleOrFail(const std::string& source)
{
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(script_asm::Assemble(source, bytes, errors)) << errors << "\nsource:\n" << source;
    return bytes;
}

std::string DisassembleOrFail(const std::vector<uint8_t>& bytes)
{
    std::string text;
    EXPECT_TRUE(script_asm::Disassemble(bytes.data(), bytes.size(), text)) << text;
    return text;
}

// An operand of the right shape for every opcode: names and labels by symbol, kinds by name, values at the
// edges of their types.
std::string OperandFor(const OpcodeInfo& info, int index, int serial)
{
    // The role decides before the type, since a name or a jump needs a symbol whatever its width;
    // plain values alone reach the second switch. The serial varies the choice: 3 gives the name
    // counter and the jump ahead, 4 gives greeting and back.
    const OperandShape shape = info.operands[index];
    switch (shape.role)
    {
    case OperandRole::Name:
        return serial % 2 ? "counter" : "greeting";
    case OperandRole::Jump:
        return serial % 3 ? "back" : "ahead";
    case OperandRole::Kind:
        return serial % 2 ? "MOUSEOUT" : "USE";
    case OperandRole::Count:
        return std::to_string(serial % 5 + 1);
    case OperandRole::Unused:
        return "65535";
    case OperandRole::Value:
        break;
    }
    switch (shape.type)
    {
    case OperandType::S8:
        return "-128";
    case OperandType::S16:
        return "-32768";
    case OperandType::S32:
        return "-2147483648";
    case OperandType::F32:
        // -0.1 has no exact binary form, so the listing must carry enough digits to give back the
        // same 32 bits.
        return "-0.1";
    default:
        return "1";
    }
}

// Every opcode of the table once, inside and outside a handler block, with jumps both ways.
std::string SourceWithEveryOpcode()
{
    std::string source = ".kind handler\n.mask ALL\n.header_word 513\n"
                         ".name counter \"counter\"\n.literal greeting \"Hello, \\\"world\\\"\\n\\x01\"\n"
                         ".member pos \".pos\"\n.name odd \"odd\" 0x1234\n"
                         "back:\n";
    int serial = 0;
    for (int number = kFirstOpcode; number <= kLastOpcode; ++number)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(number));
        if (!info)
            continue;
        std::string line = info->mnemonic;
        for (int i = 0; i < info->operandCount; ++i)
            line += (i ? ", " : " ") + OperandFor(*info, i, serial);
        source += "    " + line + "\n";
        ++serial;
    }
    // Adds the harder cases: a float given by its bits (infinity), a handler block nested in
    // another, and byte 209, which is no opcode and must come back as a plain byte.
    source += "on USE\n    push_float 0x7F800000\n    jz ahead\n    end\nend_on\n"
              "on MOUSEOUT\n    on RUN\n        end\n    end_on\nend_on\n"
              "ahead:\n    .bytes 209 6\n    end\n";
    return source;
}

} // namespace

TEST(ScriptDisassembler, RoundTripOverEveryOpcodeGivesTheSameBytes)
{
    const std::vector<uint8_t> first = AssembleOrFail(SourceWithEveryOpcode());
    const std::string text = DisassembleOrFail(first);
    EXPECT_EQ(text.find("; layout:"), std::string::npos) << text;
    const std::vector<uint8_t> second = AssembleOrFail(text);
    EXPECT_EQ(second, first) << text;
    EXPECT_EQ(DisassembleOrFail(second), text);

    // The code really holds every opcode the table knows.
    std::set<int> seen;
    const uint32_t codeStart = 5 + (first[3] | first[4] << 8);
    // Walks the code from front to back. Where nothing decodes, as at byte 209, it moves on by a
    // single byte so that the walk cannot stall.
    for (uint32_t ip = codeStart; ip < first.size();)
    {
        DecodedInstruction in;
        if (!DecodeInstruction(first.data(), static_cast<uint32_t>(first.size()), ip, in))
        {
            ++ip;
            continue;
        }
        seen.insert(in.info->number);
        ip += in.length;
    }
    for (int number = kFirstOpcode; number <= kLastOpcode; ++number)
    {
        if (FindOpcode(static_cast<uint8_t>(number)))
        {
            EXPECT_TRUE(seen.count(number)) << number;
        }
    }
}

TEST(ScriptDisassembler, WritesBlocksLabelsAndSymbols)
{
    // The symbol text is lost in the object, which stores just "a b"; the listing makes the symbol
    // a_b from it.
    const std::vector<uint8_t> bytes = AssembleOrFail(R"(
.kind handler
.name count "count"
.literal text "a b"
on USE
    push_var8 count
again:
    jz again
    push_string text
    end
end_on
    end
)");
    const std::string text = DisassembleOrFail(bytes);
    EXPECT_NE(text.find(".kind handler\n.mask USE\n.name count \"count\"\n.literal a_b \"a b\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    on USE\n        push_var8 count\nL"), std::string::npos) << text;
    EXPECT_NE(text.find("        push_string a_b\n        end\n    end_on\n    end\n"), std::string::npos)
        << text;
}

TEST(ScriptDisassembler, KeepsUndecodableBytesAndOddJumps)
{
    // Unknown opcode 209, a jump into the middle of an instruction and a cut push_int32 at the end.
    const std::vector<uint8_t> bytes = AssembleOrFail(".bytes 209\njmp -2\npush_int16 7\n.bytes 14 1 2\n");
    // Byte 209 is at code offset 0 and the jmp at 1 to 3. Counted from offset 4, -2 leads to
    // offset 2, inside the jmp itself, where no line starts that could carry a label; the distance
    // stays a number.
    const std::string text = DisassembleOrFail(bytes);
    EXPECT_NE(text.find(".bytes 209\n"), std::string::npos) << text;
    EXPECT_NE(text.find("jmp -2\n"), std::string::npos) << text;
    EXPECT_NE(text.find(".bytes 14 1 2\n"), std::string::npos) << text;
    EXPECT_EQ(AssembleOrFail(text), bytes);
}

TEST(ScriptDisassembler, RefusesWhatIsNoObject)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> header = AssembleOrFail("end\n");
    std::vector<uint8_t> wrongStart = header;
    wrongStart[0] = opcode::JUMP;
    std::vector<uint8_t> skipPastEnd = header;
    // The skip becomes 0x00F0 or 240, so the code would start at 5 + 240 = 245 in an object of 19
    // bytes.
    skipPastEnd[3] = 0xF0;
    std::vector<uint8_t> skipBack = header;
    // The skip is signed: 0xFFFF is -1 and puts the start at 4, inside the header.
    skipBack[3] = 0xFF;
    skipBack[4] = 0xFF;
    const Case cases[] = {
        {{}, "0 bytes are fewer than the header's 18"},
        {std::vector<uint8_t>(header.begin(), header.begin() + 17), "17 bytes are fewer"},
        {wrongStart, "does not begin with the header-skip instruction"},
        {skipPastEnd, "its code would start at 245"},
        {skipBack, "its code would start at 4"},
    };
    for (const Case& c : cases)
    {
        std::string text;
        EXPECT_FALSE(script_asm::Disassemble(c.bytes.data(), c.bytes.size(), text));
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    std::string text;
    EXPECT_FALSE(script_asm::Disassemble(nullptr, 100, text));
}

TEST(ScriptDisassembler, NamesAnOtherLayoutAndNamesOutsideTheObject)
{
    // The header ends at 18, the one name entry at 22, the text a with its zero at 24 and the 8
    // slot bytes at 32, where the code begins. Offset 24 is thus the first slot byte.
    std::vector<uint8_t> bytes = AssembleOrFail(".kind handler\n.mask USE\n.name a \"a\"\nend\n");
    // The slot holds a registered handler, and the only name's text offset points past the end.
    bytes[18 + 4 + 2] = 0x10;
    // Text offsets count from the first entry at 18, so 0xF0 leads to 258 in an object of 33
    // bytes.
    bytes[18] = 0xF0;
    const std::string text = DisassembleOrFail(bytes);
    EXPECT_NE(text.find("; layout: the slot table holds registered handlers"), std::string::npos) << text;
    EXPECT_NE(text.find("; layout: the text of name 0 is not listed"), std::string::npos) << text;
    EXPECT_NE(text.find(".name n_ \"\" ; its text is not listed"), std::string::npos) << text;
    // Assembled again, the object takes the usual layout.
    const std::vector<uint8_t> again = AssembleOrFail(text);
    // The name comes back with an empty text, a single zero byte where "a" took two.
    EXPECT_EQ(again.size(), bytes.size() - 1);
}
