#pragma once

// The script assembler: compiled script objects (header, name table, handler slots, instructions) from a
// readable text source and back. Tests, fixtures and the demo write their scripts with it; README.md beside
// this file gives the source syntax.

#include <cstdint>
#include <string>
#include <vector>

namespace script_asm
{

// Assembles source into the object's bytes. On failure bytes is left empty and errors holds one line per
// fault ("line 12: unknown mnemonic 'psuh'"), every fault of the source, not only the first.
bool Assemble(const std::string& source, std::vector<uint8_t>& bytes, std::string& errors);

// The source text of an object, which assembles back to the same bytes when the object has the layout the
// assembler writes (otherwise a comment says what differs). False, with the reason in text, when the bytes
// are no script object at all (too short for the header, no header-skip instruction, code start outside).
bool Disassemble(const uint8_t* data, size_t size, std::string& text);

// Standard Base64 with "=" padding and no line breaks, as the "bytecode" attribute of an XML build holds it.
std::string EncodeBase64(const uint8_t* data, size_t size);

} // namespace script_asm
