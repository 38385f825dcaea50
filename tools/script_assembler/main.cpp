// script_assembler: writes a compiled script object from assembler source, or the source of an object.
//
//   script_assembler [--base64] [-o OUTPUT] SOURCE      the object's bytes (or their Base64 text)
//   script_assembler --disassemble [-o OUTPUT] OBJECT   the source form of an object
//
// Without -o the result goes to standard output.

#include "tools/script_assembler/script_assembler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Returns the exit status for a wrong command line, 2, so main can return the call itself;
// failures while working give 1.
int Usage()
{
    std::fprintf(stderr, "usage: script_assembler [--base64] [-o OUTPUT] SOURCE\n"
                         "       script_assembler --disassemble [-o OUTPUT] OBJECT\n");
    return 2;
}

bool ReadFile(const std::string& path, std::string& contents)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Reaching the end of the file is the normal way out of the copy, so only a bad stream counts
    // as a failure.
    return !file.bad();
}

// An empty path means standard output. Both branches flush before the state is tested, so that an
// error in writing buffered data shows in the result.
bool WriteOutput(const std::string& path, const std::string& contents)
{
    if (path.empty())
    {
        std::cout.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        return static_cast<bool>(std::cout.flush());
    }
    // A failed open needs no test of its own: the stream stays failed through write and flush, and
    // the result is false.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return static_cast<bool>(file.flush());
}

} // namespace

int main(int argc, char** argv)
{
    bool base64 = false;
    bool disassemble = false;
    std::string output;
    std::string input;
    // Options and the input may come in any order, and a later -o replaces an earlier one. A -o
    // with nothing after it, an unknown option or a second input falls through to the usage text.
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--base64")
            base64 = true;
        else if (argument == "--disassemble")
            disassemble = true;
        else if (argument == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (!argument.empty() && argument[0] != '-' && input.empty())
            input = argument;
        else
            return Usage();
    }
    if (input.empty() || (base64 && disassemble))
        return Usage();

    std::string contents;
    if (!ReadFile(input, contents))
    {
        std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
        return 1;
    }

    std::string result;
    if (disassemble)
    {
        if (!script_asm::Disassemble(reinterpret_cast<const uint8_t*>(contents.data()), contents.size(),
                                     result))
        {
            // The reason comes as a source comment; skipping two characters drops its "; ", and it
            // already ends with a newline.
            std::fprintf(stderr, "%s: %s", input.c_str(), result.c_str() + 2);
            return 1;
        }
    }
    else
    {
        std::vector<uint8_t> bytes;
        std::string errors;
        if (!script_asm::Assemble(contents, bytes, errors))
        {
            // Puts the input's name before each fault, one per line. If the last line has no
            // newline, the search gives npos, substr takes the rest and the loop ends.
            size_t start = 0;
            while (start < errors.size())
            {
                const size_t end = errors.find('\n', start);
                std::fprintf(stderr, "%s: %s\n", input.c_str(), errors.substr(start, end - start).c_str());
                start = end == std::string::npos ? errors.size() : end + 1;
            }
            return 1;
        }
        // Only the Base64 form gets a closing newline; one more byte after the raw object would
        // become part of it.
        result = base64 ? script_asm::EncodeBase64(bytes.data(), bytes.size()) + "\n"
                        : std::string(bytes.begin(), bytes.end());
    }
    if (!WriteOutput(output, result))
    {
        std::fprintf(stderr, "%s: cannot be written\n", output.empty() ? "standard output" : output.c_str());
        return 1;
    }
    return 0;
}
