#pragma once

// The opcodes by name (opcode::JUMP, opcode::END ...), for code that looks for an instruction in a code
// object's bytes; they come from the one list in opcode_list.h.

#include "engine/script/instructions/opcode_list.h"
