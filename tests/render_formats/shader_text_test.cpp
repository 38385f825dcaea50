// Shader files: the section scan, the stored code text with its includes and flags, flag masks and defines,
// and the cycle check that include and link walks rely on.

#include "engine/render/formats/bounded_name.h"
#include "engine/render/formats/code_text.h"
#include "engine/render/formats/reference_cycle.h"
#include "engine/render/formats/shader_flags.h"
#include "engine/render/formats/shader_sections.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace formats;

namespace
{

// Runs the shader text functions on short literal inputs and compares the output with exact
// strings, masks and positions. A shader file is first split into named code sections and one FX
// block, and a section's text can then go through the code reader, which takes includes out,
// shortens flag tokens and collects a flag mask. The splice puts include texts back at the
// positions the reader stored, so those positions count in the stripped text and not in the
// source. The two helpers differ in length: the section scan gets the closing NUL counted in, the
// code reader does not.
bool scan(const std::string& text, ShaderFileSections& sections, FormatError& error)
{
    // The resource loaders hand over the file with one NUL appended and counted.
    return scanShaderSections(text.c_str(), text.size() + 1, sections, error);
}

// The parameter is a std::string, so a literal passed here ends at its first NUL. A test that
// needs a NUL inside the text has to call readCodeText itself.
bool readCode(const std::string& text, CodeText& code, FormatError& error)
{
    return readCodeText(text.data(), text.size(), code, error);
}

} // namespace

TEST(ShaderSections, SplitsCodeAndFx)
{
    const std::string file = "header text is skipped\n"
                             "[[VS]]\nvoid main() {}\n"
                             "[[fx]]\nlower case is code\n"
                             "[[FX]]\n<Context id=\"A\"/>\n"
                             "[[FS]]\nlast section\n";
    ShaderFileSections sections;
    FormatError error;
    ASSERT_TRUE(scan(file, sections, error)) << error.message;
    // Three and not four: the upper-case FX section goes to its own field, while the names in the
    // code list keep their file order.
    ASSERT_EQ(3u, sections.code.size());
    EXPECT_EQ("VS", sections.code[0].name);
    EXPECT_EQ("\nvoid main() {}", sections.code[0].text); // the line end before "[[" is left out
    EXPECT_EQ("fx", sections.code[1].name);
    EXPECT_EQ("FS", sections.code[2].name);
    EXPECT_EQ("\nlast section\n", sections.code[2].text); // the last section keeps its last line end
    EXPECT_TRUE(sections.hasFx);
    EXPECT_EQ("\n<Context id=\"A\"/>", sections.fx);
}

TEST(ShaderSections, BracketEndsSectionText)
{
    struct Case
    {
        const char* file;
        const char* text;
    };
    // In the first case the text stops at the bracket of "a[4]" and loses the "a" as well, which
    // leaves "\nfloat "; the rest is skipped up to the next "[[". In the second the bracket
    // follows the name at once, so there is no character to drop and the text is empty.
    const Case cases[] = {
        {"[[A]]\nfloat a[4];\nignored\n[[B]]\nb", "\nfloat "}, // the character before it goes too
        {"[[A]][x]\n[[B]]\nb", ""},
        {"[[A]]", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        ShaderFileSections sections;
        FormatError error;
        ASSERT_TRUE(scan(c.file, sections, error)) << error.message;
        ASSERT_FALSE(sections.code.empty());
        EXPECT_EQ("A", sections.code[0].name);
        EXPECT_EQ(c.text, sections.code[0].text);
    }
}

TEST(ShaderSections, LastFxSectionCounts)
{
    ShaderFileSections sections;
    FormatError error;
    ASSERT_TRUE(scan("[[FX]]first\n[[FX]]second", sections, error));
    EXPECT_EQ("second", sections.fx);
    EXPECT_TRUE(sections.code.empty());
    // The same sections object is scanned again on purpose: the FX flag set by the scan before
    // must not survive into a file without that section.
    ASSERT_TRUE(scan("[[VS]]only code", sections, error));
    EXPECT_FALSE(sections.hasFx);
}

TEST(ShaderSections, RefusesUnclosedNamesAndMissingNul)
{
    // A name must close with "]]" on its own line. The last entry shows that one bad name fails
    // the whole scan even after a complete section.
    const char* unclosed[] = {"[[VS\n]]", "[[VS]", "[[VS]x]", "[[VS", "ok\n[[A]]a\n[[B"};
    for (const char* file : unclosed)
    {
        SCOPED_TRACE(file);
        ShaderFileSections sections;
        FormatError error;
        EXPECT_FALSE(scan(file, sections, error));
        EXPECT_EQ("Error in section name", error.message);
        EXPECT_EQ(-1, error.line);
    }
    ShaderFileSections sections;
    FormatError error;
    const std::string file = "[[A]]a";
    // Here the size leaves the NUL out, so the last counted byte is "a" and the block is refused.
    // A size of 0 has no last byte to look at and must fail too.
    EXPECT_FALSE(scanShaderSections(file.data(), file.size(), sections, error));
    EXPECT_EQ("Data block not NULL-terminated", error.message);
    EXPECT_FALSE(scanShaderSections(file.data(), 0, sections, error));
}

TEST(CodeText, IncludesAreTakenOutAndPlaced)
{
    CodeText code;
    FormatError error;
    ASSERT_TRUE(readCode("a\n#include \"lib:common\"\r\nb\n#include \"x\" \"y\" tail\nc\n#include \"last\"",
                         code, error))
        << error.message;
    // The line end after a directive stays, "\r" included, but " tail" goes with the directive.
    // The first include sits after "a\n" at 2; "\r\nb\n" adds four characters, which puts the
    // second at 6, and "\nc\n" puts the third at 9, the end of the text.
    EXPECT_EQ("a\n\r\nb\n\nc\n", code.text);
    ASSERT_EQ(3u, code.includes.size());
    EXPECT_EQ("lib:common", code.includes[0].name);
    EXPECT_EQ(2u, code.includes[0].position);
    EXPECT_EQ("x\" \"y", code.includes[1].name); // first to last quote of the line
    EXPECT_EQ(6u, code.includes[1].position);
    EXPECT_EQ("last", code.includes[2].name); // no line end after the last directive
    EXPECT_EQ(9u, code.includes[2].position);
}

TEST(CodeText, EmptyIncludeNameIsSkipped)
{
    CodeText code;
    FormatError error;
    ASSERT_TRUE(readCode("a\n#include \"\"\nb", code, error));
    EXPECT_TRUE(code.includes.empty());
    EXPECT_EQ("a\n\nb", code.text);
}

TEST(CodeText, RefusesIncludeWithoutTwoQuotes)
{
    // The quotes must be on the directive's line, so the second text fails although a quote
    // follows on the next one. The third has already passed "x\n" when it fails, and still no text
    // may be left behind.
    const char* texts[] = {"#include <lib>\n", "#include \"lib\n\"", "x\n#include lib"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        CodeText code;
        FormatError error;
        EXPECT_FALSE(readCode(text, code, error));
        EXPECT_EQ("Invalid #include syntax", error.message);
        EXPECT_TRUE(code.includes.empty());
        EXPECT_TRUE(code.text.empty());
    }
}

TEST(CodeText, CommentsHideDirectivesAndFlags)
{
    struct Case
    {
        const char* text;
        uint32_t mask;
        size_t includes;
    };
    // Flag number n sets bit n - 1, so _F02_ gives 1u << 1.
    const Case cases[] = {
        {"// #include \"a\" _F01_\n_F02_", 1u << 1, 0},
        {"/* #include \"a\"\n _F01_ */ _F03_", 1u << 2, 0},
        {"/* // */ #include \"a\"\n", 0, 1}, // a line comment does not open inside a block comment
        {"// /* \n#include \"a\"\n", 0, 1},  // nor a block comment inside a line comment
        {"/*/ _F04_", 1u << 3, 0},           // "/*/" opens and closes at once
        {"#include\"a\"", 0, 1},             // exactly the directive and a name
        {"#includ", 0, 0},                   // too short to be a directive
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CodeText code;
        FormatError error;
        ASSERT_TRUE(readCode(c.text, code, error)) << error.message;
        EXPECT_EQ(c.mask, code.flagMask);
        EXPECT_EQ(c.includes, code.includes.size());
    }
    CodeText code;
    FormatError error;
    ASSERT_TRUE(readCode("x // #include \"a\"\ny", code, error));
    EXPECT_EQ("x // #include \"a\"\ny", code.text); // comments are copied whole
}

TEST(CodeText, FlagTokensLoseTheirTails)
{
    CodeText code;
    FormatError error;
    // A tail runs up to the next blank or tab, which is kept. _F1_ and _FAB_ lack the two digits
    // of a flag, so they are copied unchanged and set no bit.
    ASSERT_TRUE(readCode("#ifdef _F05_SKINNING\tx\n#ifdef _F00_\n_F32_x _F1_ _FAB_", code, error));
    EXPECT_EQ("#ifdef _F05_\tx\n#ifdef _F00_\n_F32_ _F1_ _FAB_", code.text);
    EXPECT_EQ((1u << 4) | (1u << 31), code.flagMask);
}

TEST(CodeText, TextEndsAtNul)
{
    // The explicit length keeps the NUL inside the string. 27 is the whole literal: 7 characters,
    // the NUL, 18 more and the literal's own terminator.
    const std::string text("a _F01_\0#include \"b\" _F02_", 27);
    CodeText code;
    FormatError error;
    ASSERT_TRUE(readCodeText(text.data(), text.size(), code, error));
    EXPECT_EQ("a _F01_", code.text);
    EXPECT_EQ(1u, code.flagMask);
    EXPECT_TRUE(code.includes.empty());
}

TEST(CodeText, SpliceMovesLaterPositions)
{
    CodeText code;
    FormatError error;
    ASSERT_TRUE(readCode("A\n#include \"one\"\nB\n#include \"two\"\nC", code, error));
    // The stripped text is "A\n\nB\n\nC" with positions 2 and 5, and texts pair with includes by
    // index. Once "first" is in, the second text belongs at 5 + 5 = 10.
    EXPECT_EQ("A\n1\nB\n2\nC", spliceIncludes(code.text, code.includes, {"1", "2"}));
    EXPECT_EQ("A\nfirst\nB\nsecond\nC", spliceIncludes(code.text, code.includes, {"first", "second"}));
    // A position beyond the text cannot write past it.
    std::vector<CodeIncludeRef> far(1);
    far[0].position = 99;
    EXPECT_EQ("abX", spliceIncludes("ab", far, {"X"}));
}

TEST(ShaderFlags, MaskOfNames)
{
    // The last five names set nothing: one digit, no leading underscore, a lower-case letter, an
    // empty name and a letter in place of a digit.
    EXPECT_EQ((1u << 0) | (1u << 4) | (1u << 31),
              getShaderFlagMask({"_F01_", "_F05_Skin", "_F32_", "_F1_", "F01__", "_f02_", "", "_F0x_"}));
    // Number 0 steps back to bit 31 and so shares it with _F32_; 34 lands on bit 1, the bit of
    // _F02_.
    EXPECT_EQ(1u << 31, getShaderFlagMask({"_F00_"}));
    EXPECT_EQ(1u << 1, getShaderFlagMask({"_F34_"})); // numbers wrap modulo 32
}

TEST(ShaderFlags, DefineBlock)
{
    // An empty mask gives no block at all, not even the two comment lines around the defines.
    EXPECT_EQ("", shaderFlagBlock(0));
    EXPECT_EQ(
        "\r\n// ---- Flags ----\r\n#define _F01_\r\n#define _F12_\r\n#define _F32_\r\n// ---------------\r\n",
        shaderFlagBlock((1u << 0) | (1u << 11) | (1u << 31)));
}

TEST(ReferenceCycle, FindsLoopsThroughTheStart)
{
    // "diamond" reaches "c" by two ways, which is no loop. "entry" leads into the loop of "x" and
    // "y" without being part of it, so a walk that watched only for its start would never end
    // there.
    std::map<std::string, std::vector<std::string>> links = {
        {"self", {"self"}},      {"a", {"b"}},     {"b", {"c", "a"}}, {"c", {}},
        {"chain", {"c"}},        {"entry", {"x"}}, {"x", {"y"}},      {"y", {"x"}},
        {"diamond", {"l", "r"}}, {"l", {"c"}},     {"r", {"c"}},
    };
    auto next = [&](const std::string& name)
    {
        auto found = links.find(name);
        return found == links.end() ? std::vector<std::string>() : found->second;
    };
    EXPECT_TRUE(reachesItself(std::string("self"), next));
    EXPECT_TRUE(reachesItself(std::string("a"), next));
    EXPECT_TRUE(reachesItself(std::string("b"), next));
    EXPECT_FALSE(reachesItself(std::string("chain"), next));
    EXPECT_FALSE(reachesItself(std::string("diamond"), next));
    EXPECT_FALSE(reachesItself(std::string("unknown"), next));
    // A loop behind the start ends the walk without counting as the start's own.
    EXPECT_FALSE(reachesItself(std::string("entry"), next));
}

TEST(BoundedName, LongNamesAreCut)
{
    char field[kSamplerNameCapacity];
    // With no zero byte left in the field, the comparisons hold only if the copy writes the
    // terminator itself. The 70 characters come out as 63 plus that terminator.
    std::memset(field, 'z', sizeof(field));
    copyBoundedName(field, std::string(70, 's').c_str());
    EXPECT_EQ(std::string(63, 's'), field);
    copyBoundedName(field, "albedoMap");
    EXPECT_STREQ("albedoMap", field);
    copyBoundedName(field, nullptr);
    EXPECT_STREQ("", field);
}
