/*
 * Describes the byte layout of the script instructions in one constant table and answers lookups,
 * length checks and decoding from it. A lookup by number goes through a 256-slot index that is
 * filled on first use, while a lookup by mnemonic scans the table. Decoding first asks for a
 * length that has been checked against the end of the object, then reads the little-endian
 * operands that follow the opcode byte. The handler-kind functions translate between a kind's
 * single-bit value and its label, relying on the order of the label array. After the index is
 * built nothing here changes, so the pointers handed out stay valid for the whole run.
 */
#include "engine/script/opcode_table.h"

#include <cstring>

namespace
{

// The type alone fixes how many bytes an operand takes and how they are read; the role only
// describes its meaning and plays no part in the decoding below.
constexpr OperandShape kCount{OperandType::S32, OperandRole::Count};
constexpr OperandShape kJump{OperandType::S16, OperandRole::Jump};
constexpr OperandShape kKind{OperandType::U32, OperandRole::Kind};

// The overloads keep the operand count in step with the shapes given. Lengths and decoding loop up
// to that count, so a slot left at its default is not read. A plain row starts as runnable,
// outside the registration scan and with no handler kind.
constexpr OpcodeInfo Op(uint8_t number, const char* mnemonic)
{
    return OpcodeInfo{number, mnemonic, 0, {}, RunningUse::Runs, false, 0};
}

constexpr OpcodeInfo Op(uint8_t number, const char* mnemonic, OperandShape a)
{
    return OpcodeInfo{number, mnemonic, 1, {a, {}}, RunningUse::Runs, false, 0};
}

constexpr OpcodeInfo Op(uint8_t number, const char* mnemonic, OperandShape a, OperandShape b)
{
    return OpcodeInfo{number, mnemonic, 2, {a, b}, RunningUse::Runs, false, 0};
}

// Also carried out by the registration scan.
constexpr OpcodeInfo Registration(OpcodeInfo info)
{
    // info is the function's own copy, so a wrapper can change it and return it while the whole
    // table is still built at compile time.
    info.registration = true;
    return info;
}

// Only a registration program may run it; running code refuses it with the given answer.
constexpr OpcodeInfo RegistrationOnly(OpcodeInfo info, RunningUse running)
{
    info.registration = true;
    info.running = running;
    return info;
}

// A handler definition: the skip distance over the body is its one operand. RUN (64) and ONKEY (77) are
// refused in running code as invalid opcodes, the others with the handler-definition message.
constexpr OpcodeInfo Definition(uint8_t number, const char* mnemonic, uint32_t kind)
{
    OpcodeInfo info = RegistrationOnly(Op(number, mnemonic, kJump), number == 64 || number == 77
                                                                        ? RunningUse::InvalidOpcode
                                                                        : RunningUse::HandlerDefinition);
    // Each kind is one distinct bit, and its position must match the label's place in
    // kHandlerKindNames: USEWITH has 16, which is 1 << 4, and stands at index 4.
    info.handlerKind = kind;
    return info;
}

// Operands must be listed in the order and width in which they lie in the bytecode, since a wrong
// shape would shift the start of every instruction decoded after it. Rows may have gaps in their
// numbers (22 and 209 have none), because lookups go through OpcodeIndex and not through the row's
// position.
constexpr OpcodeInfo kOpcodes[] = {
    Registration(Op(4, "header", {OperandType::U16, OperandRole::Unused}, kJump)),
    Op(5, "bind_params", kCount),
    Registration(Op(8, "jz", kJump)),
    Registration(Op(9, "jmp", kJump)),
    Op(10, "pop"),
    Op(11, "dup"),
    Registration(Op(12, "end")),
    Op(13, "yield"),
    Op(14, "push_int32", {OperandType::S32, OperandRole::Value}),
    Op(15, "push_int16", {OperandType::S16, OperandRole::Value}),
    Op(16, "push_int8", {OperandType::S8, OperandRole::Value}),
    Op(17, "push_float", {OperandType::F32, OperandRole::Value}),
    Op(18, "push_string", {OperandType::U32, OperandRole::Name}),
    Registration(Op(19, "push_var16", {OperandType::S16, OperandRole::Name})),
    Registration(Op(20, "push_var8", {OperandType::S8, OperandRole::Name})),
    Op(21, "push_var_indexed", kCount, {OperandType::S32, OperandRole::Name}),
    Op(23, "load"),
    Op(24, "load16", {OperandType::S16, OperandRole::Name}),
    Op(25, "load8", {OperandType::U8, OperandRole::Name}),
    Op(26, "eq"),
    Op(27, "ne"),
    Op(28, "gt"),
    Op(29, "lt"),
    Op(30, "ge"),
    Op(31, "le"),
    Op(32, "add"),
    Op(33, "sub"),
    Op(34, "mul"),
    Op(35, "div"),
    Op(36, "mod"),
    Op(37, "and"),
    Op(38, "or"),
    Op(39, "xor"),
    Op(40, "not"),
    Op(41, "shl"),
    Op(42, "shr"),
    Op(43, "land"),
    Op(44, "lor"),
    Op(45, "lnot"),
    Op(46, "neg"),
    Op(47, "pre_inc"),
    Op(48, "pre_dec"),
    Op(49, "post_inc"),
    Op(50, "post_dec"),
    Op(51, "assign"),
    Op(52, "assign_down"),
    Op(53, "add_assign"),
    Op(54, "add_assign2"),
    Op(55, "sub_assign"),
    Op(56, "mul_assign"),
    Op(57, "div_assign"),
    Op(58, "mod_assign"),
    Op(59, "shl_assign"),
    Op(60, "shr_assign"),
    Op(61, "and_assign"),
    Op(62, "or_assign"),
    Op(63, "xor_assign"),
    Definition(64, "handler_run", 1),
    Definition(65, "handler_stop", 2),
    Definition(66, "handler_use", 4),
    Definition(67, "handler_usemouse", 8),
    Definition(68, "handler_usewith", 16),
    Definition(69, "handler_info", 32),
    Definition(70, "handler_infomouse", 64),
    Definition(71, "handler_infowith", 128),
    Definition(72, "handler_event", 2048),
    Definition(73, "handler_eventmouse", 4096),
    Definition(74, "handler_eventwith", 8192),
    Definition(75, "handler_trapin", 256),
    Definition(76, "handler_trapout", 512),
    Definition(77, "handler_onkey", 1024),
    Definition(78, "handler_mousemove", 16384),
    Definition(79, "handler_mousein", 32768),
    Definition(80, "handler_mouseout", 65536),
    Op(81, "identifier_exists"),
    Op(82, "add_object"),
    Op(83, "is_present"),
    Op(84, "hide_object"),
    Op(85, "run_scene"),
    Op(86, "call_scene"),
    Op(87, "return_scene"),
    Op(88, "disable_begin"),
    Op(89, "disable_end"),
    Op(90, "is_user_enabled"),
    Op(91, "mouse_x"),
    Op(92, "mouse_y"),
    Op(93, "load_game"),
    Op(94, "save_game", kCount),
    Op(95, "quit"),
    Op(96, "new_game"),
    Registration(Op(97, "stack_to_ident")),
    Op(98, "stack_to_varident"),
    Registration(Op(99, "process_name")),
    Op(100, "dump_processes"),
    Op(101, "print", kCount),
    Op(102, "assign_top"),
    Op(103, "push_variable_value"),
    Op(104, "new_array"),
    Op(105, "new_array2d"),
    Op(106, "stack_to_ident2"),
    Op(107, "stack_to_ident_indexed", kCount),
    Op(108, "ident_to_string"),
    Op(109, "set_pos", kCount),
    Op(110, "call", kCount),
    Op(111, "push_dummy"),
    Op(112, "pop_params"),
    Op(113, "param"),
    Op(114, "call_handler", kKind),
    Op(115, "caller_name"),
    Op(116, "has_handler", kKind),
    Op(117, "kill_handler", kKind),
    Op(118, "handler_running", kKind),
    Op(119, "wait_frames"),
    Op(120, "key_state"),
    Op(121, "format", kCount),
    Op(122, "modal_task"),
    Op(123, "modal_task_end"),
    Op(124, "suspend_modal_task"),
    Op(125, "suspend_modal_task_end"),
    Op(126, "enum_value"),
    Op(127, "parent_name"),
    Op(128, "on_mouse_name"),
    Op(129, "set_on_mouse"),
    Op(130, "hotspot_name"),
    Op(131, "get_time"),
    Op(132, "random"),
    Op(133, "in_region2d"),
    Op(134, "in_region3d", kCount),
    Op(135, "distance"),
    Op(136, "distance_2d"),
    Op(137, "distance_to_point"),
    Op(138, "pos_to_3d", kCount),
    Op(139, "substr", kCount),
    Op(140, "strlen"),
    Op(141, "get_pos_x", kCount),
    Op(142, "get_pos_y", kCount),
    Op(143, "get_pos_z", kCount),
    Op(144, "get_rot_x", kCount),
    Op(145, "get_rot_y", kCount),
    Op(146, "get_rot_z", kCount),
    Op(147, "get_dimension", kCount),
    Op(148, "entity_exists"),
    Op(149, "script_exists"),
    Op(150, "has_component"),
    Op(151, "set_interrupt"),
    Op(152, "clear_interrupt"),
    Op(153, "relative_name"),
    Op(154, "tell"),
    Op(155, "hash_name"),
    Op(156, "id_name"),
    Op(157, "null_id"),
    Op(158, "get_text"),
    Op(159, "get_text_value"),
    Op(160, "call_nowait", kCount),
    RegistrationOnly(Op(161, "import"), RunningUse::InvalidOpcode),
    Op(162, "get_length"),
    Op(163, "get_alength"),
    Op(164, "first_name", kCount),
    Op(165, "next_name", kCount),
    Op(166, "play_sample", kCount),
    Op(167, "param_count"),
    Op(168, "resource_exists"),
    Op(169, "group_name"),
    Op(170, "set_rot", kCount),
    Op(171, "text_to_int"),
    Op(172, "to_int"),
    Op(173, "frac"),
    Op(174, "find_nearest", kCount),
    Op(175, "find_path", kCount),
    Op(176, "noop_176"),
    Op(177, "noop_177"),
    Op(178, "editor_query"),
    Op(179, "list_saves"),
    Op(180, "save_screen"),
    Op(181, "save_thumbnail"),
    Op(182, "save_title"),
    Op(183, "sin"),
    Op(184, "cos"),
    Op(185, "tan"),
    Op(186, "atan"),
    Op(187, "atan2"),
    Op(188, "sqrt"),
    Op(189, "show_cursor"),
    Op(190, "hide_cursor"),
    Op(191, "save_number"),
    Op(192, "time_text"),
    Op(193, "get_count"),
    Op(194, "notify_entity"),
    Op(195, "wait_time"),
    Op(196, "kill_interrupted"),
    Op(197, "frame_counter"),
    Op(198, "task_group"),
    Op(199, "task_group_end"),
    Op(200, "enter_task_group"),
    Op(201, "task_group_end2"),
    Op(202, "wait_task"),
    Op(203, "remove_task"),
    Op(204, "add_task_play", kCount),
    Op(205, "add_task_set", kCount),
    Op(206, "add_task_set_over", kCount),
    Op(207, "add_task_add_over", kCount),
    Op(208, "add_task_code", kCount, kJump),
    Op(210, "task_end_time"),
    Op(211, "task_exists"),
    Op(212, "task_name"),
    Op(213, "mask_x"),
    Op(214, "mask_y"),
    Op(215, "mask_z"),
    Op(216, "mask_w"),
    Op(217, "mask_all"),
    Op(218, "reset_world"),
    Op(219, "noop_219"),
    Op(220, "pos_to_2d", kCount),
    Op(221, "get_bone_pos", kCount),
    Op(222, "stop_sound_emitter", kCount),
    Op(223, "platform_name"),
    Op(224, "pack_variant"),
    Op(225, "load_node"),
    Op(226, "save_node"),
};

// Index of each opcode value's entry, built once from the table; -1 where no instruction has the value.
struct OpcodeIndex
{
    // One slot for each value a byte can take, so an opcode needs no range check before it is used
    // as an index.
    short slot[256];

    OpcodeIndex()
    {
        // The slots must be cleared first: 0 is a valid row, so an unfilled slot could not
        // otherwise be told from the first instruction.
        for (short& s : slot)
            s = -1;
        // If two rows had the same number the later one would win here, while a search by mnemonic
        // would still find both.
        for (size_t i = 0; i < sizeof(kOpcodes) / sizeof(kOpcodes[0]); ++i)
            slot[kOpcodes[i].number] = static_cast<short>(i);
    }
};

const OpcodeIndex& Index()
{
    // Built on the first call and shared afterwards; C++ guarantees that the initialization of a
    // local static runs once, even with several threads.
    static const OpcodeIndex index;
    return index;
}

// Ordered by bit and not by opcode number: TRAPIN is bit 8 (256) although its opcode 75 comes
// after EVENT's 72, which has bit 11 (2048). Inserting a name in the middle would shift the kinds
// of all later ones.
const char* const kHandlerKindNames[] = {
    "RUN",     "STOP",  "USE",   "USEMOUSE",   "USEWITH",   "INFO",      "INFOMOUSE", "INFOWITH", "TRAPIN",
    "TRAPOUT", "ONKEY", "EVENT", "EVENTMOUSE", "EVENTWITH", "MOUSEMOVE", "MOUSEIN",   "MOUSEOUT",
};
constexpr int kHandlerKindCount = sizeof(kHandlerKindNames) / sizeof(kHandlerKindNames[0]);

// Assembles the value byte by byte, so neither the alignment of the operand nor the byte order of
// the machine matters. The 64-bit result holds both signed and unsigned 32-bit values without
// loss. The caller must have checked that the bytes exist.
int64_t ReadOperand(const uint8_t* at, OperandType type)
{
    switch (type)
    {
    case OperandType::S8:
        return static_cast<int8_t>(at[0]);
    case OperandType::U8:
        return at[0];
    case OperandType::S16:
        // The cast to 16 bits signed restores the sign: bytes FE FF give 0xFFFE, which becomes -2,
        // a short jump backwards if the operand is a distance.
        return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
    case OperandType::U16:
        return static_cast<uint16_t>(at[0] | at[1] << 8);
    case OperandType::S32:
    case OperandType::U32:
    case OperandType::F32:
    {
        // Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        const uint32_t word = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
        // Four bytes FF give -1 as S32 but 4294967295 as U32. An F32 comes back as its raw bits,
        // which DecodeInstruction turns into a float.
        if (type == OperandType::S32)
            return static_cast<int32_t>(word);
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

// Compares the whole mnemonic with case, row by row; null or an unknown name gives null.
const OpcodeInfo* FindOpcodeByMnemonic(const char* mnemonic)
{
    if (!mnemonic)
        return nullptr;
    for (const OpcodeInfo& info : kOpcodes)
    {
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
    // Starts at 1 for the opcode byte. add_task_code, with an S32 count and an S16 jump, comes to
    // 1 + 4 + 2 = 7.
    int length = 1;
    for (int i = 0; i < info.operandCount; ++i)
        length += OperandWidth(info.operands[i].type);
    return length;
}

// Returns 0 for a null object, a position past the end, an unknown opcode or an instruction cut
// off by the end. A caller that steps by the result must stop at 0, or it would stay on the same
// byte.
uint32_t InstructionLengthAt(const uint8_t* object, uint32_t objectLength, uint32_t ip)
{
    if (!object || ip >= objectLength)
        return 0;
    const OpcodeInfo* info = FindOpcode(object[ip]);
    if (!info)
        return 0;
    const uint32_t length = static_cast<uint32_t>(InstructionLength(*info));
    // Compares with the bytes left instead of adding to ip, which could wrap; the subtraction
    // cannot, as ip is below objectLength here. With ip 8 in a 10-byte object, push_int16 needs 3
    // bytes but 2 remain, so the answer is 0.
    return length <= objectLength - ip ? length : 0;
}

bool DecodeInstruction(const uint8_t* object, uint32_t objectLength, uint32_t ip, DecodedInstruction& out)
{
    // Reset before any check, so after a failure out holds a null info and length 0 and nothing
    // from an earlier decode; ip is kept.
    out = DecodedInstruction{nullptr, ip, 0, {0, 0}, 0.0f};
    const uint32_t length = InstructionLengthAt(object, objectLength, ip);
    if (length == 0)
        return false;
    // Cannot be null: a length other than 0 already proves that the opcode has a row and that all
    // its operands lie inside the object.
    const OpcodeInfo* info = FindOpcode(object[ip]);
    const uint8_t* at = object + ip + 1;
    for (int i = 0; i < info->operandCount; ++i)
    {
        const OperandType type = info->operands[i].type;
        out.operands[i] = ReadOperand(at, type);
        if (type == OperandType::F32)
        {
            // The operand slot keeps the raw bits and real receives the same bits as a float:
            // 0x3F800000 becomes 1.0. Copying the bytes avoids a numeric conversion.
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

// Expects exactly one bit: 4 gives USE, while 0 or a combination such as 3 matches no label and
// gives null.
const char* HandlerKindLabel(uint32_t kind)
{
    for (int bit = 0; bit < kHandlerKindCount; ++bit)
    {
        if (kind == 1u << bit)
            return kHandlerKindNames[bit];
    }
    return nullptr;
}

// The reverse of HandlerKindLabel, with an exact, case-sensitive match. 0 means null or unknown
// and cannot be confused with a kind, as each of those has a bit set.
uint32_t HandlerKindFromLabel(const char* name)
{
    if (!name)
        return 0;
    for (int bit = 0; bit < kHandlerKindCount; ++bit)
    {
        if (std::strcmp(kHandlerKindNames[bit], name) == 0)
            return 1u << bit;
    }
    return 0;
}
