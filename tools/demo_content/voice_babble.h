#pragma once

// The tells' dubbing: a voice that babbles the line's syllables (demo/content/dubbing.txt).
//
//   voice LANGUAGE HZ                    the fundamental of a language's voice
//   line NAME LANGUAGE "TEXT"            samples\Dubbing\NAME.esa, one syllable per vowel group of the text
//
// A line lasts 1 to 2 seconds, by its number of syllables. The fundamental is the strongest partial of the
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
