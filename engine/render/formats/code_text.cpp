/*
 * Turns shader source into stored text in one left-to-right pass and later puts the included texts
 * back. The scanner keeps a comment state and, outside comments, hands directives to readInclude
 * and cuts flag tokens; other text is copied as it stands. Recorded positions count characters of
 * the stored text, not of the source, so spliceIncludes needs that same stored text, with the
 * texts in the order of the include list.
 */
#include "engine/render/formats/code_text.h"

#include "engine/render/formats/shader_flags.h"

#include <cstring>

namespace formats
{

namespace
{

enum CommentState
{
    COMMENT_NONE,
    COMMENT_LINE,
    COMMENT_BLOCK,
};

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isTokenEnd(char c)
{
    return c == ' ' || c == '\t' || isLineEnd(c);
}

// Handles the directive that begins at at; returns the index of its line end.
bool readInclude(const char* data, uint64_t at, uint64_t end, CodeText& code, uint64_t& lineEnd,
                 FormatError& error)
{
    lineEnd = at;
    while (lineEnd < end && !isLineEnd(data[lineEnd]))
        ++lineEnd;
    // Both marks start at lineEnd, which stands for no quote found; a single quote leaves them
    // equal.
    uint64_t first = lineEnd;
    uint64_t last = lineEnd;
    for (uint64_t i = at; i < lineEnd; ++i)
    {
        if (data[i] != '"')
            continue;
        if (first == lineEnd)
            first = i;
        last = i;
    }
    if (first == lineEnd || last == first)
        return error.set("Invalid #include syntax");
    if (last > first + 1)
    {
        CodeIncludeRef include;
        include.name.assign(data + first + 1, last - first - 1);
        // Nothing of the directive is copied, so the size so far is the insertion point: a, LF,
        // directive, LF, b is stored as a, LF, LF, b with position 2.
        include.position = static_cast<uint32_t>(code.text.size());
        code.includes.push_back(std::move(include));
    }
    return true;
}

} // namespace

bool readCodeText(const char* data, uint64_t length, CodeText& code, FormatError& error)
{
    code = CodeText();
    if (!data)
        return true;
    const void* nul = std::memchr(data, '\0', length);
    const uint64_t end = nul ? static_cast<uint64_t>(static_cast<const char*>(nul) - data) : length;
    const char kInclude[] = "#include";
    const uint64_t includeLength = sizeof(kInclude) - 1;
    code.text.reserve(end);
    CommentState state = COMMENT_NONE;
    uint64_t at = 0;
    while (at < end)
    {
        const uint64_t left = end - at;
        const char c = data[at];
        if (state == COMMENT_LINE && isLineEnd(c))
            state = COMMENT_NONE;
        else if (state == COMMENT_BLOCK && left >= 2 && c == '*' && data[at + 1] == '/')
        {
            state = COMMENT_NONE;
            code.text.append(data + at, 2);
            at += 2;
            continue;
        }
        else if (state == COMMENT_NONE && left >= 2 && c == '/' &&
                 (data[at + 1] == '/' || data[at + 1] == '*'))
        {
            // Moving on by one character only lets the '*' of "/*" also close the comment, as in "/*/".
            state = data[at + 1] == '/' ? COMMENT_LINE : COMMENT_BLOCK;
        }
        else if (state == COMMENT_NONE && left >= includeLength &&
                 std::memcmp(data + at, kInclude, includeLength) == 0)
        {
            uint64_t lineEnd = at;
            if (!readInclude(data, at, end, code, lineEnd, error))
            {
                code = CodeText();
                return false;
            }
            // Scanning resumes at the line end, which is then copied as ordinary text.
            at = lineEnd;
            continue;
        }
        uint32_t bit = 0;
        if (state == COMMENT_NONE && readShaderFlagToken(data + at, left, bit))
        {
            code.flagMask |= 1u << bit;
            code.text.append(data + at, kShaderFlagTokenLength);
            at += kShaderFlagTokenLength;
            // The rest of the word is dropped, up to a space, tab, CR, LF or the end of the text.
            while (at < end && !isTokenEnd(data[at]))
                ++at;
            continue;
        }
        code.text.push_back(c);
        ++at;
    }
    return true;
}

std::string spliceIncludes(const std::string& text, const std::vector<CodeIncludeRef>& includes,
                           const std::vector<std::string>& texts)
{
    std::string assembled = text;
    uint64_t shift = 0;
    for (size_t i = 0; i < includes.size() && i < texts.size(); ++i)
    {
        // Two includes at position 1 of "ab" with texts "XY" and "Z": the first gives "aXYb" and a
        // shift of 2, the second goes in at 3 and gives "aXYZb".
        uint64_t at = static_cast<uint64_t>(includes[i].position) + shift;
        if (at > assembled.size())
            at = assembled.size();
        assembled.insert(static_cast<size_t>(at), texts[i]);
        shift += texts[i].size();
    }
    return assembled;
}

} // namespace formats
