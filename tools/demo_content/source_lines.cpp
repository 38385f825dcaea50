/*
 * Turns a text file into numbered statements and reads typed values out of them. read_source
 * splits each line into words and stores the file and line number beside them, so that a reader
 * called much later can still name the place of a mistake. The readers hand failure up as false
 * once fail has printed the message.
 */
#include "tools/demo_content/source_lines.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace demo_content
{

namespace
{

// A quote may open in the middle of a word, and an empty pair still makes a word because the quote
// itself sets in_word: a"b c"d is the one word ab cd. Inside quotes a # is plain text.
std::vector<std::string> split_words(const std::string& text, bool& open_quote)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (char c : text)
    {
        if (quoted)
        {
            if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == '#')
            break;
        if (c == '"')
        {
            quoted = in_word = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r')
        {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        word += c;
        in_word = true;
    }
    if (in_word)
        words.push_back(word);
    open_quote = quoted;
    return words;
}

} // namespace

bool SourceLine::fail(const std::string& what) const
{
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), number, what.c_str());
    return false;
}

bool SourceLine::number_at(size_t index, float& value) const
{
    if (index >= words.size())
        return fail("a number is missing after '" + words.back() + "'");
    char* end = nullptr;
    const float read = std::strtof(words[index].c_str(), &end);
    if (end == words[index].c_str() || *end != '\0')
        return fail("'" + words[index] + "' is not a number");
    value = read;
    return true;
}

bool SourceLine::integer_at(size_t index, int& value) const
{
    float read = 0.0f;
    if (!number_at(index, read))
        return false;
    value = static_cast<int>(read);
    // 2.5 is cut to 2, which no longer equals what was read, so it fails; 1e3 passes as 1000.
    if (static_cast<float>(value) != read)
        return fail("'" + words[index] + "' is not a whole number");
    return true;
}

bool SourceLine::options(size_t first, const std::vector<std::pair<const char*, float*>>& slots) const
{
    for (size_t i = first; i < words.size(); i += 2)
    {
        float* slot = nullptr;
        for (const auto& candidate : slots)
            if (words[i] == candidate.first)
                slot = candidate.second;
        if (slot == nullptr)
            return fail("unknown option '" + words[i] + "'");
        // A key without a value fails here through number_at's index check. Slots whose key is
        // absent keep the caller's default, and a repeated key takes its last value.
        if (!number_at(i + 1, *slot))
            return false;
    }
    return true;
}

bool read_source(const std::string& path, std::vector<SourceLine>& lines)
{
    std::ifstream in(path);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text))
    {
        // Blank and comment lines count too, so the number matches the one an editor shows.
        ++number;
        SourceLine line;
        line.file = path;
        line.number = number;
        bool open_quote = false;
        line.words = split_words(text, open_quote);
        if (open_quote)
            return line.fail("a quoted text is not closed");
        if (!line.words.empty())
            lines.push_back(line);
    }
    return true;
}

} // namespace demo_content
