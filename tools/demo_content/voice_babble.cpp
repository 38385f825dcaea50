#include "tools/demo_content/voice_babble.h"

#include "tools/demo_content/sound_synth.h"
#include "tools/demo_content/utf8_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace demo_content
{

namespace
{

const double PI = 3.14159265358979323846;
// A line takes as long as it takes to say: a fifth of a second a syllable, never faster than twenty
// characters a second (a text of long words), and a second and a fifth at least.
const double SYLLABLE_SECONDS = 0.2;
const double MAX_CHARACTERS_PER_SECOND = 20.0;
const double MIN_SECONDS = 1.2;

struct Syllable
{
    uint32_t vowel; // lower case
    bool ends_word;
};

const uint32_t A_UMLAUT = 0xE4, O_UMLAUT = 0xF6, U_UMLAUT = 0xFC;

// Latin-1's capital letters lie 0x20 below their small ones, as ASCII's do (but for the multiplication sign).
uint32_t lower_case(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
}

bool is_vowel(uint32_t c)
{
    switch (lower_case(c))
    {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
    case A_UMLAUT:
    case O_UMLAUT:
    case U_UMLAUT:
        return true;
    default:
        return false;
    }
}

// Letters of ASCII and of Latin-1 (ß and the accented ones; not the multiplication and division signs).
bool is_letter(uint32_t c)
{
    return (c < 0x80 && std::isalpha(static_cast<int>(c))) ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

std::vector<Syllable> syllables_of(const std::vector<uint32_t>& text)
{
    std::vector<Syllable> syllables;
    bool in_vowels = false;
    for (uint32_t c : text)
    {
        if (is_vowel(c))
        {
            if (!in_vowels)
                syllables.push_back({lower_case(c), false});
            in_vowels = true;
            continue;
        }
        in_vowels = false;
        if (!is_letter(c) && !syllables.empty())
            syllables.back().ends_word = true;
    }
    if (syllables.empty())
        syllables.push_back({'a', true});
    return syllables;
}

// The two lowest formants of each vowel, in Hz.
const std::map<uint32_t, std::pair<double, double>>& formants()
{
    static const std::map<uint32_t, std::pair<double, double>> table = {
        {'a', {730, 1090}},      {'e', {530, 1840}},      {'i', {300, 2290}},
        {'o', {570, 840}},       {'u', {320, 870}},       {'y', {300, 2000}},
        {A_UMLAUT, {600, 1750}}, {O_UMLAUT, {400, 1600}}, {U_UMLAUT, {300, 1750}},
    };
    return table;
}

double formant_gain(double hz, const std::pair<double, double>& f)
{
    const double a = (hz - f.first) / 160.0, b = (hz - f.second) / 260.0;
    return std::exp(-a * a) + 0.6 * std::exp(-b * b);
}

} // namespace

std::vector<float> babble(const std::string& text, float fundamental)
{
    const std::vector<uint32_t> characters = characters_of(text);
    const std::vector<Syllable> syllables = syllables_of(characters);
    const double seconds = std::max({MIN_SECONDS, SYLLABLE_SECONDS * static_cast<double>(syllables.size()),
                                     static_cast<double>(characters.size()) / MAX_CHARACTERS_PER_SECOND});
    std::vector<float> samples(static_cast<size_t>(std::lround(seconds * SAMPLE_RATE)), 0.0f);
    const double slot = seconds / static_cast<double>(syllables.size());
    double phase[12] = {};
    for (size_t s = 0; s < syllables.size(); ++s)
    {
        const auto& f = formants().at(syllables[s].vowel);
        // A syllable sounds for most of its slot, less at the end of a word, which leaves a gap.
        const double voiced = slot * (syllables[s].ends_word ? 0.62 : 0.85);
        const long first = std::lround(s * slot * SAMPLE_RATE), span = std::lround(voiced * SAMPLE_RATE);
        for (long i = 0; i < span && first + i < static_cast<long>(samples.size()); ++i)
        {
            const double t = static_cast<double>(first + i) / (seconds * SAMPLE_RATE);
            // The line rises a little and falls at its end: at most 4 percent off the voice's pitch.
            const double pitch = fundamental * (1.0 + 0.03 * std::sin(PI * t) - 0.01 * t);
            const double envelope = std::sin(PI * static_cast<double>(i) / span);
            double value = 0;
            for (int k = 1; k <= 12; ++k)
            {
                phase[k - 1] += 2.0 * PI * pitch * k / SAMPLE_RATE;
                // The fundamental leads; the vowel colours the partials above it.
                const double weight =
                    k == 1 ? 1.0 : std::min(0.45, 0.7 * formant_gain(pitch * k, f) / std::sqrt(k));
                value += weight * std::sin(phase[k - 1]);
            }
            samples[static_cast<size_t>(first + i)] = static_cast<float>(0.6 * envelope * value);
        }
    }
    limit_peak(samples);
    return samples;
}

bool read_dubbing(const std::vector<SourceLine>& lines, std::vector<DubbingLine>& dubbing)
{
    std::map<std::string, float> voices;
    for (const SourceLine& line : lines)
    {
        if (line.words[0] == "voice")
        {
            float hz = 0;
            if (line.words.size() != 3 || !line.number_at(2, hz) || hz < 50 || hz > 1000)
                return line.fail("write a voice as: voice LANGUAGE HZ (50 to 1000 Hz)");
            voices[line.words[1]] = hz;
        }
        else if (line.words[0] == "line")
        {
            if (line.words.size() != 4)
                return line.fail("write a line as: line NAME LANGUAGE \"TEXT\"");
            const auto voice = voices.find(line.words[2]);
            if (voice == voices.end())
                return line.fail("the language '" + line.words[2] + "' has no voice above this line");
            DubbingLine entry;
            entry.name = line.words[1];
            entry.language = line.words[2];
            entry.fundamental = voice->second;
            entry.samples = babble(line.words[3], voice->second);
            dubbing.push_back(entry);
        }
        else
            return line.fail("unknown dubbing statement '" + line.words[0] + "'");
    }
    return true;
}

} // namespace demo_content
