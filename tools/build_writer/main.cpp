// build_writer <build.eb5> <build.ebr|build.ebb>: the binary twin of an XML build.

#include "tools/build_writer/xml_build_converter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <strings.h>

// Returns 2 for a wrong number of arguments and 1 when reading, converting or writing fails.
// Warnings are printed but do not stop the conversion.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: build_writer <build.eb5> <build.ebr|build.ebb>\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input)
    {
        std::fprintf(stderr, "build_writer: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    XmlBuildConversion conversion;
    if (!ConvertXmlBuild(text.c_str(), conversion))
    {
        std::fprintf(stderr, "build_writer: %s holds no XML build\n", argv[1]);
        return 1;
    }
    for (const std::string& warning : conversion.warnings)
    {
        std::fprintf(stderr, "build_writer: %s: %s\n", argv[1], warning.c_str());
    }
    const std::string output = argv[2];
    // The size check keeps the subtraction from going below zero for names shorter than four
    // characters. The ending counts in any case, so "x.EBB" gives 1, and every other ending gives
    // 0.
    const bool editor = output.size() >= 4 && strcasecmp(output.c_str() + output.size() - 4, ".ebb") == 0;
    const std::vector<uint8_t> bytes = EncodeBuild(conversion.records, editor ? 1 : 0);
    // Opening with trunc empties an existing file, so it comes only after the conversion has
    // succeeded; input that holds no build leaves the old output untouched.
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
    {
        std::fprintf(stderr, "build_writer: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
