/*
 * Expands one macro list of opcodes into byte-sized enumerators and, at compile time, into lookup
 * arrays that answer questions about an opcode byte. Each line of the list first becomes a compact
 * Row; the Columns constructor then spreads the rows over arrays indexed by opcode value, and the
 * predicates at the end read those arrays. The enumerators have to come before the rows, because
 * the operator column names them. A byte that has no line keeps zeroed entries and so reads as
 * PLAIN, without operator, reaching the world and barred from leaf functions.
 */
#pragma once

// The instruction set, written once: one line per opcode value with every property the machine, the
// assembler and the disassembler ask of it. The table of opcode_table.cpp, the enumerators below, the
// operator families, the stretch rule and the leaf rule are all expanded from this list; no other place
// writes an opcode's number.
//
// X(number, ID, mnemonic, operands, family, operator, reach, leaf, use, handler kind)
//   operands  the inline operands' shapes (OperandShapes in opcode_table.h): NONE, VALUE_S32, NAME_S16,
//             JUMP, COUNT, KIND, COUNT_JUMP ... (type and role of each, in order)
//   family    PLAIN, RELATION (== != > < >= <=), ARITHMETIC (+ - * /), INTEGER (the binary INT-only
//             operators), UNARY (~ ! and unary minus), STEP (++x --x x++ x--), COMPOUND (op=), DEFINITION
//             (a handler definition)
//   operator  for a COMPOUND assignment the binary operator it combines with; NONE otherwise
//   reach     PROCESS: writes only the running process (its stack, ip and locals), its caller's stack and
//             the result argument, and asks the world nothing; WORLD: may reach further (an entity
//             variable, a command, another process, the scheduler)
//   leaf      LEAF: a leaf function may hold it (its decoded form changes nothing but the running record
//             and the struct-member flag); NO otherwise
//   use       RUNS in running code only; RUNS_REGISTERS also in a registration program; REGISTERS_INVALID
//             only in a registration program, refused in running code as an invalid opcode;
//             REGISTERS_DEFINITION likewise, refused with the handler-definition message
//   kind      the HandlerKind a handler definition registers; 0 for every other opcode

#include <cstdint>

// clang-format off
#define VELMOTH_OPCODES(X) \
    X(4, HEADER_SKIP, "header", UNUSED_U16_JUMP, PLAIN, NONE, PROCESS, LEAF, RUNS_REGISTERS, 0) \
    X(5, BIND_PARAMETERS, "bind_params", COUNT, PLAIN, NONE, PROCESS, NO, RUNS, 0) \
    X(8, JUMP_IF_ZERO, "jz", JUMP, PLAIN, NONE, PROCESS, LEAF, RUNS_REGISTERS, 0) \
    X(9, JUMP, "jmp", JUMP, PLAIN, NONE, PROCESS, LEAF, RUNS_REGISTERS, 0) \
    X(10, POP, "pop", NONE, PLAIN, NONE, PROCESS, LEAF, RUNS, 0) \
    X(11, DUP, "dup", NONE, PLAIN, NONE, PROCESS, NO, RUNS, 0) \
    X(12, END, "end", NONE, PLAIN, NONE, PROCESS, LEAF, RUNS_REGISTERS, 0) \
    X(13, YIELD, "yield", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(14, PUSH_INT32, "push_int32", VALUE_S32, PLAIN, NONE, PROCESS, LEAF, RUNS, 0) \
    X(15, PUSH_INT16, "push_int16", VALUE_S16, PLAIN, NONE, PROCESS, LEAF, RUNS, 0) \
    X(16, PUSH_INT8, "push_int8", VALUE_S8, PLAIN, NONE, PROCESS, LEAF, RUNS, 0) \
    X(17, PUSH_FLOAT, "push_float", VALUE_F32, PLAIN, NONE, PROCESS, LEAF, RUNS, 0) \
    X(18, PUSH_STRING, "push_string", NAME_U32, PLAIN, NONE, PROCESS, NO, RUNS, 0) \
    X(19, PUSH_VAR16, "push_var16", NAME_S16, PLAIN, NONE, PROCESS, LEAF, RUNS_REGISTERS, 0) \
    X(20, PUSH_VAR8, "push_var8", NAME_S8, PLAIN, NONE, PROCESS, LEAF, RUNS_REGISTERS, 0) \
    X(21, PUSH_VAR_INDEXED, "push_var_indexed", COUNT_NAME_S32, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(23, LOAD, "load", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(24, LOAD16, "load16", NAME_S16, PLAIN, NONE, WORLD, LEAF, RUNS, 0) \
    X(25, LOAD8, "load8", NAME_U8, PLAIN, NONE, WORLD, LEAF, RUNS, 0) \
    X(26, EQ, "eq", NONE, RELATION, NONE, PROCESS, LEAF, RUNS, 0) \
    X(27, NE, "ne", NONE, RELATION, NONE, PROCESS, LEAF, RUNS, 0) \
    X(28, GT, "gt", NONE, RELATION, NONE, PROCESS, LEAF, RUNS, 0) \
    X(29, LT, "lt", NONE, RELATION, NONE, PROCESS, LEAF, RUNS, 0) \
    X(30, GE, "ge", NONE, RELATION, NONE, PROCESS, LEAF, RUNS, 0) \
    X(31, LE, "le", NONE, RELATION, NONE, PROCESS, LEAF, RUNS, 0) \
    X(32, ADD, "add", NONE, ARITHMETIC, NONE, PROCESS, LEAF, RUNS, 0) \
    X(33, SUB, "sub", NONE, ARITHMETIC, NONE, PROCESS, LEAF, RUNS, 0) \
    X(34, MUL, "mul", NONE, ARITHMETIC, NONE, PROCESS, LEAF, RUNS, 0) \
    X(35, DIV, "div", NONE, ARITHMETIC, NONE, PROCESS, LEAF, RUNS, 0) \
    X(36, MOD, "mod", NONE, INTEGER, NONE, PROCESS, LEAF, RUNS, 0) \
    X(37, AND, "and", NONE, INTEGER, NONE, PROCESS, LEAF, RUNS, 0) \
    X(38, OR, "or", NONE, INTEGER, NONE, PROCESS, LEAF, RUNS, 0) \
    X(39, XOR, "xor", NONE, INTEGER, NONE, PROCESS, LEAF, RUNS, 0) \
    X(40, NOT, "not", NONE, UNARY, NONE, PROCESS, NO, RUNS, 0) \
    X(41, SHL, "shl", NONE, INTEGER, NONE, PROCESS, LEAF, RUNS, 0) \
    X(42, SHR, "shr", NONE, INTEGER, NONE, PROCESS, LEAF, RUNS, 0) \
    X(43, LAND, "land", NONE, INTEGER, NONE, PROCESS, LEAF, RUNS, 0) \
    X(44, LOR, "lor", NONE, INTEGER, NONE, PROCESS, LEAF, RUNS, 0) \
    X(45, LNOT, "lnot", NONE, UNARY, NONE, PROCESS, NO, RUNS, 0) \
    X(46, NEG, "neg", NONE, UNARY, NONE, PROCESS, NO, RUNS, 0) \
    X(47, PRE_INC, "pre_inc", NONE, STEP, NONE, WORLD, LEAF, RUNS, 0) \
    X(48, PRE_DEC, "pre_dec", NONE, STEP, NONE, WORLD, LEAF, RUNS, 0) \
    X(49, POST_INC, "post_inc", NONE, STEP, NONE, WORLD, LEAF, RUNS, 0) \
    X(50, POST_DEC, "post_dec", NONE, STEP, NONE, WORLD, LEAF, RUNS, 0) \
    X(51, ASSIGN, "assign", NONE, PLAIN, NONE, WORLD, LEAF, RUNS, 0) \
    X(52, ASSIGN_DOWN, "assign_down", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(53, ADD_ASSIGN, "add_assign", NONE, COMPOUND, ADD, WORLD, LEAF, RUNS, 0) \
    X(54, ADD_ASSIGN2, "add_assign2", NONE, COMPOUND, ADD, WORLD, LEAF, RUNS, 0) \
    X(55, SUB_ASSIGN, "sub_assign", NONE, COMPOUND, SUB, WORLD, LEAF, RUNS, 0) \
    X(56, MUL_ASSIGN, "mul_assign", NONE, COMPOUND, MUL, WORLD, LEAF, RUNS, 0) \
    X(57, DIV_ASSIGN, "div_assign", NONE, COMPOUND, DIV, WORLD, LEAF, RUNS, 0) \
    X(58, MOD_ASSIGN, "mod_assign", NONE, COMPOUND, MOD, WORLD, LEAF, RUNS, 0) \
    X(59, SHL_ASSIGN, "shl_assign", NONE, COMPOUND, SHL, WORLD, LEAF, RUNS, 0) \
    X(60, SHR_ASSIGN, "shr_assign", NONE, COMPOUND, SHR, WORLD, LEAF, RUNS, 0) \
    X(61, AND_ASSIGN, "and_assign", NONE, COMPOUND, AND, WORLD, LEAF, RUNS, 0) \
    X(62, OR_ASSIGN, "or_assign", NONE, COMPOUND, OR, WORLD, LEAF, RUNS, 0) \
    X(63, XOR_ASSIGN, "xor_assign", NONE, COMPOUND, XOR, WORLD, LEAF, RUNS, 0) \
    X(64, HANDLER_RUN, "handler_run", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_INVALID, 1) \
    X(65, HANDLER_STOP, "handler_stop", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 2) \
    X(66, HANDLER_USE, "handler_use", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 4) \
    X(67, HANDLER_USEMOUSE, "handler_usemouse", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 8) \
    X(68, HANDLER_USEWITH, "handler_usewith", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 16) \
    X(69, HANDLER_INFO, "handler_info", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 32) \
    X(70, HANDLER_INFOMOUSE, "handler_infomouse", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 64) \
    X(71, HANDLER_INFOWITH, "handler_infowith", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 128) \
    X(72, HANDLER_EVENT, "handler_event", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 2048) \
    X(73, HANDLER_EVENTMOUSE, "handler_eventmouse", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 4096) \
    X(74, HANDLER_EVENTWITH, "handler_eventwith", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 8192) \
    X(75, HANDLER_TRAPIN, "handler_trapin", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 256) \
    X(76, HANDLER_TRAPOUT, "handler_trapout", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 512) \
    X(77, HANDLER_ONKEY, "handler_onkey", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_INVALID, 1024) \
    X(78, HANDLER_MOUSEMOVE, "handler_mousemove", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 16384) \
    X(79, HANDLER_MOUSEIN, "handler_mousein", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 32768) \
    X(80, HANDLER_MOUSEOUT, "handler_mouseout", JUMP, DEFINITION, NONE, WORLD, NO, REGISTERS_DEFINITION, 65536) \
    X(81, IDENTIFIER_EXISTS, "identifier_exists", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(82, ADD_OBJECT, "add_object", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(83, IS_PRESENT, "is_present", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(84, HIDE_OBJECT, "hide_object", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(85, RUN_SCENE, "run_scene", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(86, CALL_SCENE, "call_scene", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(87, RETURN_SCENE, "return_scene", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(88, DISABLE_BEGIN, "disable_begin", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(89, DISABLE_END, "disable_end", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(90, IS_USER_ENABLED, "is_user_enabled", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(91, MOUSE_X, "mouse_x", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(92, MOUSE_Y, "mouse_y", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(93, LOAD_GAME, "load_game", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(94, SAVE_GAME, "save_game", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(95, QUIT, "quit", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(96, NEW_GAME, "new_game", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(97, STACK_TO_IDENT, "stack_to_ident", NONE, PLAIN, NONE, PROCESS, NO, RUNS_REGISTERS, 0) \
    X(98, STACK_TO_VARIDENT, "stack_to_varident", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(99, PROCESS_NAME, "process_name", NONE, PLAIN, NONE, WORLD, NO, RUNS_REGISTERS, 0) \
    X(100, DUMP_PROCESSES, "dump_processes", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(101, PRINT, "print", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(102, ASSIGN_TOP, "assign_top", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(103, PUSH_VARIABLE_VALUE, "push_variable_value", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(104, NEW_ARRAY, "new_array", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(105, NEW_ARRAY2D, "new_array2d", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(106, STACK_TO_IDENT2, "stack_to_ident2", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(107, STACK_TO_IDENT_INDEXED, "stack_to_ident_indexed", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(108, IDENT_TO_STRING, "ident_to_string", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(109, SET_POS, "set_pos", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(110, CALL, "call", COUNT, PLAIN, NONE, PROCESS, NO, RUNS, 0) \
    X(111, PUSH_DUMMY, "push_dummy", NONE, PLAIN, NONE, PROCESS, NO, RUNS, 0) \
    X(112, POP_PARAMS, "pop_params", NONE, PLAIN, NONE, PROCESS, NO, RUNS, 0) \
    X(113, PARAM, "param", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(114, CALL_HANDLER, "call_handler", KIND, PLAIN, NONE, PROCESS, NO, RUNS, 0) \
    X(115, CALLER_NAME, "caller_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(116, HAS_HANDLER, "has_handler", KIND, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(117, KILL_HANDLER, "kill_handler", KIND, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(118, HANDLER_RUNNING, "handler_running", KIND, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(119, WAIT_FRAMES, "wait_frames", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(120, KEY_STATE, "key_state", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(121, FORMAT, "format", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(122, MODAL_TASK, "modal_task", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(123, MODAL_TASK_END, "modal_task_end", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(124, SUSPEND_MODAL_TASK, "suspend_modal_task", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(125, SUSPEND_MODAL_TASK_END, "suspend_modal_task_end", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(126, ENUM_VALUE, "enum_value", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(127, PARENT_NAME, "parent_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(128, ON_MOUSE_NAME, "on_mouse_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(129, SET_ON_MOUSE, "set_on_mouse", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(130, HOTSPOT_NAME, "hotspot_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(131, GET_TIME, "get_time", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(132, RANDOM, "random", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(133, IN_REGION2D, "in_region2d", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(134, IN_REGION3D, "in_region3d", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(135, DISTANCE, "distance", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(136, DISTANCE_2D, "distance_2d", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(137, DISTANCE_TO_POINT, "distance_to_point", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(138, POS_TO_3D, "pos_to_3d", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(139, SUBSTR, "substr", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(140, STRLEN, "strlen", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(141, GET_POS_X, "get_pos_x", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(142, GET_POS_Y, "get_pos_y", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(143, GET_POS_Z, "get_pos_z", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(144, GET_ROT_X, "get_rot_x", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(145, GET_ROT_Y, "get_rot_y", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(146, GET_ROT_Z, "get_rot_z", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(147, GET_DIMENSION, "get_dimension", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(148, ENTITY_EXISTS, "entity_exists", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(149, SCRIPT_EXISTS, "script_exists", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(150, HAS_COMPONENT, "has_component", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(151, SET_INTERRUPT, "set_interrupt", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(152, CLEAR_INTERRUPT, "clear_interrupt", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(153, RELATIVE_NAME, "relative_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(154, TELL, "tell", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(155, HASH_NAME, "hash_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(156, ID_NAME, "id_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(157, NULL_ID, "null_id", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(158, GET_TEXT, "get_text", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(159, GET_TEXT_VALUE, "get_text_value", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(160, CALL_NOWAIT, "call_nowait", COUNT, PLAIN, NONE, PROCESS, NO, RUNS, 0) \
    X(161, IMPORT, "import", NONE, PLAIN, NONE, WORLD, NO, REGISTERS_INVALID, 0) \
    X(162, GET_LENGTH, "get_length", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(163, GET_ALENGTH, "get_alength", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(164, FIRST_NAME, "first_name", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(165, NEXT_NAME, "next_name", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(166, PLAY_SAMPLE, "play_sample", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(167, PARAM_COUNT, "param_count", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(168, RESOURCE_EXISTS, "resource_exists", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(169, GROUP_NAME, "group_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(170, SET_ROT, "set_rot", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(171, TEXT_TO_INT, "text_to_int", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(172, TO_INT, "to_int", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(173, FRAC, "frac", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(174, FIND_NEAREST, "find_nearest", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(175, FIND_PATH, "find_path", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(176, NOOP_176, "noop_176", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(177, NOOP_177, "noop_177", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(178, EDITOR_QUERY, "editor_query", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(179, LIST_SAVES, "list_saves", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(180, SAVE_SCREEN, "save_screen", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(181, SAVE_THUMBNAIL, "save_thumbnail", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(182, SAVE_TITLE, "save_title", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(183, SIN, "sin", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(184, COS, "cos", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(185, TAN, "tan", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(186, ATAN, "atan", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(187, ATAN2, "atan2", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(188, SQRT, "sqrt", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(189, SHOW_CURSOR, "show_cursor", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(190, HIDE_CURSOR, "hide_cursor", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(191, SAVE_NUMBER, "save_number", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(192, TIME_TEXT, "time_text", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(193, GET_COUNT, "get_count", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(194, NOTIFY_ENTITY, "notify_entity", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(195, WAIT_TIME, "wait_time", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(196, KILL_INTERRUPTED, "kill_interrupted", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(197, FRAME_COUNTER, "frame_counter", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(198, TASK_GROUP, "task_group", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(199, TASK_GROUP_END, "task_group_end", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(200, ENTER_TASK_GROUP, "enter_task_group", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(201, TASK_GROUP_END2, "task_group_end2", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(202, WAIT_TASK, "wait_task", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(203, REMOVE_TASK, "remove_task", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(204, ADD_TASK_PLAY, "add_task_play", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(205, ADD_TASK_SET, "add_task_set", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(206, ADD_TASK_SET_OVER, "add_task_set_over", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(207, ADD_TASK_ADD_OVER, "add_task_add_over", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(208, ADD_TASK_CODE, "add_task_code", COUNT_JUMP, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(210, TASK_END_TIME, "task_end_time", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(211, TASK_EXISTS, "task_exists", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(212, TASK_NAME, "task_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(213, MASK_X, "mask_x", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(214, MASK_Y, "mask_y", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(215, MASK_Z, "mask_z", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(216, MASK_W, "mask_w", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(217, MASK_ALL, "mask_all", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(218, RESET_WORLD, "reset_world", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(219, NOOP_219, "noop_219", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(220, POS_TO_2D, "pos_to_2d", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(221, GET_BONE_POS, "get_bone_pos", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(222, STOP_SOUND_EMITTER, "stop_sound_emitter", COUNT, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(223, PLATFORM_NAME, "platform_name", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(224, PACK_VARIANT, "pack_variant", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(225, LOAD_NODE, "load_node", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0) \
    X(226, SAVE_NODE, "save_node", NONE, PLAIN, NONE, WORLD, NO, RUNS, 0)
// clang-format on

// The opcodes by name: opcode::ADD is the add instruction's value. An unscoped enumeration of one byte, so
// that an enumerator stands wherever an opcode byte does (a comparison, a case label, a template argument).
namespace opcode
{
// The fixed underlying type keeps an enumerator the size of an opcode in the code bytes. Being
// unscoped, the names convert to uint8_t without a cast, which the rows below rely on when they
// store an operator such as ADD in a byte field.
enum Value : uint8_t
{
    // Stands for "no opcode" in the operator column; no instruction has it.
    NONE = 0,
// The columns after the ID fall into the variadic part and are dropped, so the line for ADD
// becomes "ADD = 32,". An ID used twice stops the compile, but a number used twice does not, so a
// new line needs a number that is still free.
#define VELMOTH_OPCODE_ENUMERATOR(number, id, ...) id = number,
    VELMOTH_OPCODES(VELMOTH_OPCODE_ENUMERATOR)
#undef VELMOTH_OPCODE_ENUMERATOR
};

// The families are exclusive: an opcode has one, and the predicates below test for it by equality.
// Handing an instruction to another family therefore changes the answer of each predicate that
// names the old or the new one.
enum class Family : uint8_t
{
    // Has to stay first. Its value 0 is what the zeroed family array holds for bytes without a
    // line, such as 22 or 209, so those bytes count as neither operator, step, assignment nor
    // definition.
    PLAIN,
    // Values 26 to 31. They are kept apart from the other binary operators so that IsRelation can
    // single them out.
    RELATION,
    // Values 32 to 35. MOD is not among them, since it belongs to the integer operators.
    ARITHMETIC,
    // Values 36 to 39 and 41 to 44. The unary NOT sits between them at 40, so a plain range test
    // on the opcode value would wrongly count it as binary.
    INTEGER,
    // Values 40, 45 and 46. These take a single value, which is why IsBinary leaves them out.
    UNARY,
    // Values 47 to 50. They are marked as reaching the world although they look like arithmetic,
    // because the variable they change may belong to an entity.
    STEP,
    // Values 53 to 63, the lines whose operator column is not NONE. The simple assignments ASSIGN,
    // ASSIGN_DOWN and ASSIGN_TOP are PLAIN, as they combine with nothing.
    COMPOUND,
    // Values 64 to 80. Each has a nonzero handler kind, and that kind is a single bit. The bits do
    // not follow the opcode order: HANDLER_EVENT is 72 with kind 2048, yet HANDLER_TRAPIN is 75
    // with kind 256.
    DEFINITION,
};

namespace detail
{
// The reach and leaf columns are written as words, and these constants give the words their value
// inside ROWS. PROCESS is true because the field it fills asks whether the instruction stays
// within the process.
constexpr bool PROCESS = true;
// Also the value of a byte without a line, so an unknown opcode is taken to have effects beyond
// the process instead of being treated as harmless.
constexpr bool WORLD = false;
// Independent of the reach: LOAD16 is LEAF although it is WORLD, and DUP is not LEAF although it
// is PROCESS. One column cannot be derived from the other.
constexpr bool LEAF = true;
// False as well for a byte without a line, so a scan of a function's code finds an unknown byte
// unfit for a leaf.
constexpr bool NO = false;

// One line of the list cut down to the columns needed at compile time. The mnemonic, the operand
// shapes, the use and the handler kind are left to the opcode table, which expands the list again
// for them.
struct Row
{
    // Brace initialisation refuses a constant that does not fit, so a number above 255 in the list
    // fails to compile instead of wrapping round to another opcode.
    uint8_t number;
    Family family;
    // The opcode value of the binary operator, or 0. Zero can mean "no operator" because no
    // instruction has that value.
    uint8_t combines;
    // True for PROCESS. A line marked so by mistake would make an instruction with outside effects
    // look local to whoever asks OnlyChangesProcess.
    bool only_process;
    // Set by hand in the list and not checked against the instruction's behaviour, so a new line
    // needs a deliberate choice here.
    bool leaf;
};

// The family word is qualified, while the operator, reach and leaf words are looked up as plain
// names: ADD is found as the enumerator and PROCESS as the constant above. The operand word is not
// pasted at all, which matters because JUMP is both an operand shape and an opcode. For MOD_ASSIGN
// the result is Row{58, Family::COMPOUND, MOD, WORLD, LEAF}, with 36 stored as the operator.
#define VELMOTH_OPCODE_ROW(number, id, mnemonic, operands, family, combines, reach, leaf, ...)               \
    Row{number, Family::family, combines, reach, leaf},
// Kept in list order, not by opcode value: the position of a row and its number differ, as the
// first row already has number 4. A lookup by opcode therefore goes through COLUMNS.
constexpr Row ROWS[] = {VELMOTH_OPCODES(VELMOTH_OPCODE_ROW)};
#undef VELMOTH_OPCODE_ROW
constexpr int ROW_COUNT = sizeof(ROWS) / sizeof(ROWS[0]);

// The columns by opcode value, for the questions the decoders and the dispatch ask of a byte.
struct Columns
{
    // Each array has 256 entries, one for each value a uint8_t can take, so a raw code byte can be
    // used as the index without a range check. The empty initialiser supplies the defaults for
    // bytes that the list does not name.
    Family family[256] = {};
    // Filled for compound assignments and 0 elsewhere, so a nonzero entry is itself a sign of a
    // compound opcode.
    uint8_t combines[256] = {};
    bool only_process[256] = {};
    bool leaf[256] = {};
    // Runs during compilation. The arrays must have their initialisers before the body starts,
    // both to give the gaps a defined value and because a constant expression may not read
    // uninitialised elements.
    constexpr Columns()
    {
        // Writes by row number, so the order of the list does not matter unless two rows share a
        // number; then the later one would overwrite the earlier in all four arrays.
        for (const Row& row : ROWS)
        {
            // For the row of LT this sets family[29] to RELATION. The other three arrays receive
            // their part of the row at the same index, so one byte finds all four answers.
            family[row.number] = row.family;
            combines[row.number] = row.combines;
            only_process[row.number] = row.only_process;
            leaf[row.number] = row.leaf;
        }
    }
};
// As a constexpr object it is ready before any code runs, so the predicates can be used in static
// initialisers, case conditions and template arguments. Each source file that includes the header
// has its own copy with the same contents.
constexpr Columns COLUMNS{};

// Scans the rows instead of taking the first one, so the answer holds even if the list is not
// sorted by number.
constexpr int First()
{
    // Starts at the largest byte value, which no row can exceed. The first row with a lower number
    // replaces it, here 4, and no later row goes below that.
    int first = 255;
    for (const Row& row : ROWS)
        first = row.number < first ? row.number : first;
    return first;
}

// The counterpart of First, again independent of the order of the list.
constexpr int Last()
{
    // Starts below the listed values, so the first row already replaces it; with the present list
    // the scan ends at 226.
    int last = 0;
    for (const Row& row : ROWS)
        last = row.number > last ? row.number : last;
    return last;
}
} // namespace detail

// The lowest and highest values the list gives an instruction.
constexpr int kFirst = detail::First();
// Currently 226, with kFirst at 4. Lying between the two does not prove that an opcode exists: 6,
// 7, 22 and 209 are inside the range and have no instruction. FindOpcode gives the exact answer.
constexpr int kLast = detail::Last();

// The parameter type bounds the index. A wider argument is narrowed before the lookup, so 282
// would be answered as 26, the relation EQ; callers holding a larger integer have to check it
// first.
constexpr Family FamilyOf(uint8_t op)
{
    return detail::COLUMNS.family[op];
}

// A relation, an arithmetic or a binary integer operator: takes two values and leaves one.
constexpr bool IsBinary(uint8_t op)
{
    // True for ADD and LAND, false for NOT, which takes one value, and for ADD_ASSIGN, which is a
    // compound assignment with ADD as its operator. To treat both alike, pass the result of
    // CompoundOperator in here.
    return FamilyOf(op) == Family::RELATION || FamilyOf(op) == Family::ARITHMETIC ||
           FamilyOf(op) == Family::INTEGER;
}

// A narrower question than IsBinary: each relation is also binary, so code that treats relations
// differently has to ask this one first.
constexpr bool IsRelation(uint8_t op)
{
    return FamilyOf(op) == Family::RELATION;
}

// Covers the prefix and the postfix forms alike; which of them it is, and the direction, must be
// read from the opcode itself.
constexpr bool IsStep(uint8_t op)
{
    return FamilyOf(op) == Family::STEP;
}

// False for ASSIGN, so a test for "any assignment" needs more than this predicate.
constexpr bool IsCompound(uint8_t op)
{
    return FamilyOf(op) == Family::COMPOUND;
}

// The binary operator a compound assignment combines with; NONE for any other opcode.
constexpr uint8_t CompoundOperator(uint8_t op)
{
    // A lookup is needed because the two ranges do not run in parallel. ADD_ASSIGN (53) and
    // ADD_ASSIGN2 (54) both give ADD (32), SHL_ASSIGN (59) gives SHL (41) and XOR_ASSIGN (63)
    // gives XOR (39), so no fixed offset would do.
    return detail::COLUMNS.combines[op];
}

// The instruction writes only the running process and asks the world nothing.
constexpr bool OnlyChangesProcess(uint8_t op)
{
    // True for CALL and CALL_NOWAIT as well as for plain stack work, and false for LOAD, which may
    // read an entity variable. A byte without an instruction gives false, the cautious answer.
    return detail::COLUMNS.only_process[op];
}

// A leaf function may hold the instruction.
constexpr bool LeafMayHold(uint8_t op)
{
    // Judges one instruction. A function qualifies only if this holds for each instruction in it,
    // and the scan must step by instruction length, or operand bytes would be judged as opcodes.
    return detail::COLUMNS.leaf[op];
}
} // namespace opcode
