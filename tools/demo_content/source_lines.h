#pragma once

// The demo's content sources are plain text: one statement per line, words separated by blanks, "#" starting
// a comment, a text in double quotes kept as one word. A statement that cannot be read names its file and
// line, so that a typo in a source stops the build with a message a content maker can act on.

#include <string>
#include <vector>

namespace demo_content
{

struct SourceLine
{
    std::string file;
    int number = 0;
    std::vector<std::string> words;

    // The word as a number; false (with a message on standard error) when it is missing or not a number.
    bool number_at(size_t index, float& value) const;
    bool integer_at(size_t index, int& value) const;
    // Reads "key value" pairs after the first `first` words into the named slots; unknown keys fail.
    bool options(size_t first, const std::vector<std::pair<const char*, float*>>& slots) const;
    // Says what is wrong with this line on standard error; always false, so callers can return it.
    bool fail(const std::string& what) const;
};

// The statements of a source file; false (with a message) when it cannot be read.
bool read_source(const std::string& path, std::vector<SourceLine>& lines);

} // namespace demo_content
