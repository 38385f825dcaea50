// Feeds arbitrary bytes to the script disassembler: it never reads outside the object, and an object with the
// assembler's own layout must assemble back byte for byte.

#include "tools/script_assembler/script_assembler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the input on the heap, so a read past it is caught.
    std::vector<uint8_t> object(data, data + size);
    std::string text;
    if (!script_asm::Disassemble(object.data(), object.size(), text))
        return 0;
    // Another layout may not fit again (entries sharing one long text are each given their own copy).
    if (text.find("; layout:") != std::string::npos)
        return 0;
    std::vector<uint8_t> again;
    std::string errors;
    if (!script_asm::Assemble(text, again, errors) || again != object)
        std::abort();
    return 0;
}
