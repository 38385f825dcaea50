#pragma once

// The tells' dubbing: a voice that babbles the line's syllables (demo/content/dubbing.txt).
//
//   voice LANGUAGE HZ                    the fundamental of a language's voice
//   line NAME LANGUAGE "TEXT"            samples\Dubbing\NAME.esa, one syllable per vowel group of the text
//                                        (UTF-8: the umlauts are vowels, ß a letter)
//
// A line lasts as long as it takes to say: a fifth of a second a syllable, no faster than twenty characters a
// second, and a second and a fifth at least (the tell that plays it keeps its text up after the voice for a share of the
// voice's length that its reading speed sets). The fundamental is the strongest partial of the
// voice and stays within 5 percent of the language's pitch, so that a listener (or a test of the mixed
// output) can tell the languages apart by it.

#include "tools/demo_content/source_lines.h"

#include <string>
#include <vector>

namespace demo_content
{

struct DubbingLine
{
    std::string name;
    std::string language;
    float fundamental = 0;
    std::vector<float> samples; // mono, at SAMPLE_RATE
};

bool read_dubbing(const std::vector<SourceLine>& lines, std::vector<DubbingLine>& dubbing);

// The babble of a text at a fundamental.
std::vector<float> babble(const std::string& text, float fundamental);

} // namespace demo_content
