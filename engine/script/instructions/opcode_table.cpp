/*
 * Builds the full opcode table from the list and decodes instructions in a code object with it. A
 * decode first finds the table entry through an index by opcode value, then checks that the whole
 * instruction fits in the object, and after that reads the operands as little-endian values. The
 * remaining functions search the table by mnemonic or handler kind and translate between handler
 * kind bits and their labels. The table is constant and the index is built once, on first use.
 */
#include "engine/script/instructions/opcode_table.h"

#include <cstring>

namespace
{

// The operand columns of the list: the shapes of each instruction's inline operands, in order.
struct Operands
{
    uint8_t count;
    // Two is the most operands a listed instruction has. Unused places stay zeroed, and count
    // tells the readers where to stop.
    OperandShape shapes[2];
};

namespace operand_shapes
{
// Shared by the shapes below, so a count has the same width and role wherever it appears.
constexpr OperandShape kCount{OperandType::S32, OperandRole::Count};
constexpr OperandShape kJump{OperandType::S16, OperandRole::Jump};

// The names in this namespace are the words of the operands column. The namespace keeps them apart
// from opcodes of the same name, such as opcode::JUMP.
constexpr Operands NONE{0, {}};
constexpr Operands COUNT{1, {kCount, {}}};
constexpr Operands JUMP{1, {kJump, {}}};
constexpr Operands KIND{1, {{OperandType::U32, OperandRole::Kind}, {}}};
constexpr Operands VALUE_S8{1, {{OperandType::S8, OperandRole::Value}, {}}};
constexpr Operands VALUE_S16{1, {{OperandType::S16, OperandRole::Value}, {}}};
constexpr Operands VALUE_S32{1, {{OperandType::S32, OperandRole::Value}, {}}};
constexpr Operands VALUE_F32{1, {{OperandType::F32, OperandRole::Value}, {}}};
constexpr Operands NAME_S8{1, {{OperandType::S8, OperandRole::Name}, {}}};
constexpr Operands NAME_U8{1, {{OperandType::U8, OperandRole::Name}, {}}};
constexpr Operands NAME_S16{1, {{OperandType::S16, OperandRole::Name}, {}}};
constexpr Operands NAME_U32{1, {{OperandType::U32, OperandRole::Name}, {}}};
constexpr Operands COUNT_NAME_S32{2, {kCount, {OperandType::S32, OperandRole::Name}}};
constexpr Operands COUNT_JUMP{2, {kCount, kJump}};
// The first operand has no use but still takes two bytes, so it must be listed: the jump is read
// at offset 3 and the instruction is 1 + 2 + 2 = 5 bytes long.
constexpr Operands UNUSED_U16_JUMP{2, {{OperandType::U16, OperandRole::Unused}, kJump}};
} // namespace operand_shapes

// The use column: whether running code carries the instruction out, how it refuses it otherwise, and
// whether a registration program carries it out.
struct Use
{
    RunningUse running;
    bool registration;
};

namespace uses
{
constexpr Use RUNS{RunningUse::Runs, false};
constexpr Use RUNS_REGISTERS{RunningUse::Runs, true};
constexpr Use REGISTERS_INVALID{RunningUse::InvalidOpcode, true};
constexpr Use REGISTERS_DEFINITION{RunningUse::HandlerDefinition, true};
} // namespace uses

// Prefixes the column words with the namespace that defines them. Reach and leaf are asked of the
// opcode predicates by number, so table and predicates cannot disagree.
#define VELMOTH_OPCODE_INFO(number, id, mnemonic, operands, family, combines, reach, leaf, use, kind)        \
    OpcodeInfo{number,                                                                                       \
               mnemonic,                                                                                     \
               operand_shapes::operands.count,                                                               \
               {operand_shapes::operands.shapes[0], operand_shapes::operands.shapes[1]},                     \
               uses::use.running,                                                                            \
               uses::use.registration,                                                                       \
               kind,                                                                                         \
               opcode::Family::family,                                                                       \
               opcode::combines,                                                                             \
               opcode::OnlyChangesProcess(number),                                                           \
               opcode::LeafMayHold(number)},
constexpr OpcodeInfo kOpcodes[] = {VELMOTH_OPCODES(VELMOTH_OPCODE_INFO)};
#undef VELMOTH_OPCODE_INFO

// Index of each opcode value's entry, built once from the table; -1 where no instruction has the value.
struct OpcodeIndex
{
    // Holds positions in kOpcodes, which differ from the opcode values because the list starts at
    // 4 and has gaps.
    short slot[256];

    OpcodeIndex()
    {
        for (short& s : slot)
            s = -1;
        for (size_t i = 0; i < sizeof(kOpcodes) / sizeof(kOpcodes[0]); ++i)
            slot[kOpcodes[i].number] = static_cast<short>(i);
    }
};

const OpcodeIndex& Index()
{
    // Built on the first call, so a lookup made while other static objects are being initialised
    // still finds it complete.
    static const OpcodeIndex index;
    return index;
}

// The position is the bit number of the kind, so the order is fixed by the kind column: EVENT is
// at 11, and 1 << 11 is 2048. Inserting a name in the middle would shift the labels after it.
const char* const kHandlerKindNames[] = {
    "RUN",     "STOP",  "USE",   "USEMOUSE",   "USEWITH",   "INFO",      "INFOMOUSE", "INFOWITH", "TRAPIN",
    "TRAPOUT", "ONKEY", "EVENT", "EVENTMOUSE", "EVENTWITH", "MOUSEMOVE", "MOUSEIN",   "MOUSEOUT",
};
constexpr int kHandlerKindCount = sizeof(kHandlerKindNames) / sizeof(kHandlerKindNames[0]);

// Reads without a bounds check; the caller must have made sure that the whole operand lies in the
// object. Bytes are combined one by one, so neither alignment nor the machine's byte order
// matters.
int64_t ReadOperand(const uint8_t* at, OperandType type)
{
    switch (type)
    {
    case OperandType::S8:
        return static_cast<int8_t>(at[0]);
    case OperandType::U8:
        return at[0];
    case OperandType::S16:
        // Narrowing to 16 signed bits restores the sign: the bytes FE FF give 65534 and then -2, a
        // backward jump for example.
        return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
    case OperandType::U16:
        return static_cast<uint16_t>(at[0] | at[1] << 8);
    case OperandType::S32:
    case OperandType::U32:
    case OperandType::F32:
    {
        // The bytes are widened before the shift, because a top byte of 128 or more shifted by 24
        // would overflow a signed int.
        const uint32_t word = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
        if (type == OperandType::S32)
            return static_cast<int32_t>(word);
        // U32 stays non-negative in the 64-bit result. For F32 this is the bit pattern, not the
        // number.
        return word;
    }
    }
    return 0;
}

} // namespace

const OpcodeInfo* FindOpcode(uint8_t number)
{
    const short slot = Index().slot[number];
    return slot < 0 ? nullptr : &kOpcodes[slot];
}

const OpcodeInfo* FindHandlerDefinition(uint32_t kind)
{
    for (const OpcodeInfo& info : kOpcodes)
    {
        // The kind must equal one definition's bit, so a combination such as 3 finds nothing. Zero
        // is ruled out because it marks opcodes that define no handler.
        if (info.family == opcode::Family::DEFINITION && info.handlerKind == kind && kind != 0)
            return &info;
    }
    return nullptr;
}

const OpcodeInfo* FindOpcodeByMnemonic(const char* mnemonic)
{
    if (!mnemonic)
        return nullptr;
    for (const OpcodeInfo& info : kOpcodes)
    {
        // The match is exact and case-sensitive.
        if (std::strcmp(info.mnemonic, mnemonic) == 0)
            return &info;
    }
    return nullptr;
}

int OperandWidth(OperandType type)
{
    switch (type)
    {
    case OperandType::S8:
    case OperandType::U8:
        return 1;
    case OperandType::S16:
    case OperandType::U16:
        return 2;
    case OperandType::S32:
    case OperandType::U32:
    case OperandType::F32:
        return 4;
    }
    return 0;
}

int InstructionLength(const OpcodeInfo& info)
{
    // Starts at 1 for the opcode byte; push_var_indexed, with two 4-byte operands, comes to 9.
    int length = 1;
    for (int i = 0; i < info.operandCount; ++i)
        length += OperandWidth(info.operands[i].type);
    return length;
}

// Returns 0 for a null object, an ip past the end, an unknown opcode or a truncated instruction. A
// loop that advances by this length must stop on 0, or it would not move on.
uint32_t InstructionLengthAt(const uint8_t* object, uint32_t objectLength, uint32_t ip)
{
    if (!object || ip >= objectLength)
        return 0;
    const OpcodeInfo* info = FindOpcode(object[ip]);
    if (!info)
        return 0;
    const uint32_t length = static_cast<uint32_t>(InstructionLength(*info));
    // Compares with the bytes left instead of adding to ip, which could wrap. A 3-byte jmp at ip 8
    // of a 10-byte object has 2 bytes left and gives 0.
    return length <= objectLength - ip ? length : 0;
}

bool DecodeInstruction(const uint8_t* object, uint32_t objectLength, uint32_t ip, DecodedInstruction& out)
{
    // Cleared first, so after a failure out holds no table entry and none of the previous
    // instruction's operands.
    out = DecodedInstruction{nullptr, ip, 0, {0, 0}, 0.0f};
    const uint32_t length = InstructionLengthAt(object, objectLength, ip);
    if (length == 0)
        return false;
    const OpcodeInfo* info = FindOpcode(object[ip]);
    const uint8_t* at = object + ip + 1;
    for (int i = 0; i < info->operandCount; ++i)
    {
        const OperandType type = info->operands[i].type;
        out.operands[i] = ReadOperand(at, type);
        if (type == OperandType::F32)
        {
            // The bits are copied, not converted, to recover the float; operands[i] keeps the raw
            // pattern.
            const uint32_t bits = static_cast<uint32_t>(out.operands[i]);
            std::memcpy(&out.real, &bits, sizeof(bits));
        }
        at += OperandWidth(type);
    }
    out.info = info;
    out.length = length;
    return true;
}

const char* HandlerKindBitName(int bit)
{
    return bit >= 0 && bit < kHandlerKindCount ? kHandlerKindNames[bit] : nullptr;
}

const char* HandlerKindLabel(uint32_t kind)
{
    for (int bit = 0; bit < kHandlerKindCount; ++bit)
    {
        // Exactly one bit must be set, so 0 and combined kinds have no label.
        if (kind == 1u << bit)
            return kHandlerKindNames[bit];
    }
    return nullptr;
}

uint32_t HandlerKindFromLabel(const char* name)
{
    if (!name)
        return 0;
    for (int bit = 0; bit < kHandlerKindCount; ++bit)
    {
        if (std::strcmp(kHandlerKindNames[bit], name) == 0)
            return 1u << bit;
    }
    // Zero cannot be mistaken for a kind, since each label yields a nonzero bit.
    return 0;
}
