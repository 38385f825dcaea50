#include "tools/demo_content/music_synth.h"

#include "tools/demo_content/sound_mixer.h"

#include <cmath>
#include <cstdlib>

namespace demo_content
{

namespace
{

const double PI = 3.14159265358979323846;

enum Instrument
{
    FLUTE,
    PLUCK,
    PAD,
    BASS
};

bool instrument_of(const std::string& word, Instrument& instrument)
{
    const struct
    {
        const char* name;
        Instrument instrument;
    } names[] = {{"flute", FLUTE}, {"pluck", PLUCK}, {"pad", PAD}, {"bass", BASS}};
    for (const auto& n : names)
        if (word == n.name)
        {
            instrument = n.instrument;
            return true;
        }
    return false;
}

// How long a note sounds past its written end, in seconds: a plucked string rings on.
double release_of(Instrument instrument)
{
    switch (instrument)
    {
    case FLUTE:
        return 0.15;
    case PLUCK:
        return 1.4;
    case PAD:
        return 0.5;
    case BASS:
        return 0.12;
    }
    return 0.1;
}

// One note of the instrument: hz for length seconds (its written length), at amp, from sample `start` on.
void play_note(Mixer& mix, Instrument instrument, double hz, double length, float amp, long start)
{
    const double release = release_of(instrument);
    const long span = std::lround((length + release) * SAMPLE_RATE);
    const double total = static_cast<double>(span) / SAMPLE_RATE;
    double phase = 0;
    for (long i = 0; i < span; ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        // Past the written end the note dies away over its release.
        const double held = t <= length ? 1.0 : 0.5 + 0.5 * std::cos(PI * (t - length) / release);
        double value = 0;
        switch (instrument)
        {
        case FLUTE:
        {
            // The vibrato comes in once the note has settled.
            const double depth = 0.004 * std::min(1.0, t / 0.25);
            phase += 2.0 * PI * hz * (1.0 + depth * std::sin(2.0 * PI * 5.0 * t)) / SAMPLE_RATE;
            const double attack = t < 0.05 ? 0.5 - 0.5 * std::cos(PI * t / 0.05) : 1.0;
            value = attack * held * (1.0 - 0.15 * std::min(1.0, t / 2.0)) *
                    (std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.07 * std::sin(3 * phase));
            break;
        }
        case PLUCK:
        {
            // Struck at once; the ring is faded out over its last 50 ms so that it ends without a click.
            const double attack = t < 0.004 ? t / 0.004 : 1.0;
            const double fade = total - t < 0.05 ? (total - t) / 0.05 : 1.0;
            for (int k = 1; k <= 4; ++k)
                value += std::exp(-t * k / 0.9) / (k * k) * std::sin(2.0 * PI * hz * k * t);
            value *= attack * fade;
            break;
        }
        case PAD:
        {
            const double attack = t < 0.3 ? 0.5 - 0.5 * std::cos(PI * t / 0.3) : 1.0;
            value = attack * held *
                    ((std::sin(2.0 * PI * hz * t) + std::sin(2.0 * PI * hz * 1.003 * t) +
                      std::sin(2.0 * PI * hz * 0.997 * t)) /
                         3.0 +
                     0.1 * std::sin(4.0 * PI * hz * t));
            break;
        }
        case BASS:
        {
            const double attack = t < 0.015 ? t / 0.015 : 1.0;
            value = attack * held * (0.6 + 0.4 * std::exp(-t / 0.4)) * std::sin(2.0 * PI * hz * t);
            break;
        }
        }
        mix.add(start + i, amp * static_cast<float>(value));
    }
}

// "A4+C5/2": the notes' frequencies (none for a rest) and the beats; false when the token is not one.
bool read_token(const std::string& token, std::vector<double>& notes, double& beats)
{
    const size_t slash = token.find('/');
    if (slash == std::string::npos)
        return false;
    char* end = nullptr;
    const std::string length = token.substr(slash + 1);
    beats = std::strtod(length.c_str(), &end);
    if (end == length.c_str() || *end != '\0' || !(beats > 0))
        return false;
    notes.clear();
    const std::string names = token.substr(0, slash);
    if (names == "-")
        return true;
    size_t from = 0;
    while (from <= names.size())
    {
        const size_t plus = std::min(names.find('+', from), names.size());
        const double hz = note_frequency(names.substr(from, plus - from));
        if (hz <= 0)
            return false;
        notes.push_back(hz);
        from = plus + 1;
    }
    return true;
}

} // namespace

double note_frequency(const std::string& name)
{
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G above C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return 0;
    int semitone = steps[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == 's' || name[at] == 'b')
        semitone += name[at++] == 's' ? 1 : -1;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
        return 0;
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool add_notes(const SourceLine& line, Mixer& mix)
{
    Instrument instrument = FLUTE;
    float amp = 0, bpm = 0, at = 0;
    size_t colon = 0;
    while (colon < line.words.size() && line.words[colon] != ":")
        ++colon;
    if (line.words.size() < 5 || !instrument_of(line.words[1], instrument) || colon == line.words.size())
        return line.fail("write notes as: notes flute|pluck|pad|bass AMP bpm B [at BEAT] : NOTE/BEATS ...");
    if (!line.number_at(2, amp))
        return false;
    // The options stand between the amplitude and the colon.
    SourceLine options = line;
    options.words.resize(colon);
    if (!options.options(3, {{"bpm", &bpm}, {"at", &at}}))
        return false;
    if (!(bpm > 0))
        return line.fail("the notes need a bpm above 0");
    const double beat_seconds = 60.0 / bpm;
    double beat = at;
    std::vector<double> notes;
    for (size_t i = colon + 1; i < line.words.size(); ++i)
    {
        const std::string& token = line.words[i];
        if (token == "|")
            continue;
        double beats = 0;
        if (!read_token(token, notes, beats))
            return line.fail("'" + token + "' is no note: write NAME/BEATS (A4/1, Fs5+A5/0.5, -/2)");
        for (double hz : notes)
            play_note(mix, instrument, hz, beats * beat_seconds, amp, std::lround(beat * beat_seconds * SAMPLE_RATE));
        beat += beats;
    }
    // A few samples of rounding are no overrun.
    if (beat * beat_seconds > mix.seconds() + 0.001)
        return line.fail("the notes run past the end of the sound (" + std::to_string(beat * beat_seconds) +
                         " seconds of " + std::to_string(mix.seconds()) + ")");
    return true;
}

} // namespace demo_content
