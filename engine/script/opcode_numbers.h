#pragma once

// The numbers of the instructions that the decoder, the combined forms and the leaf calls look for in a code
// object's bytes, outside their own handlers (every instruction is registered by its number).

#include <cstdint>

namespace opcode
{
const uint8_t HEADER_SKIP = 4;
const uint8_t BIND_PARAMETERS = 5;
const uint8_t JUMP_IF_ZERO = 8;
const uint8_t JUMP = 9;
const uint8_t POP = 10;
const uint8_t END = 12;
const uint8_t PUSH_VAR16 = 19;
const uint8_t PUSH_VAR8 = 20;
const uint8_t LOAD16 = 24;
const uint8_t LOAD8 = 25;
const uint8_t ASSIGN = 51;
const uint8_t POP_PARAMS = 112;
} // namespace opcode
