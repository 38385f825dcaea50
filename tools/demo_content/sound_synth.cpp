/*
 * Builds sounds from lines of words: a "sound" line starts a silent wave, and the part lines after
 * it add into that wave or, for a swell, reshape it. Parts reach the samples through a Mixer,
 * which wraps indices for a looping wave and drops those outside one that plays once. Once the
 * lines are read, a last pass fades the edges of the waves that play once and limits the peaks.
 * Line order matters, both for what a swell acts on and for the seeds of the random parts.
 */
#include "tools/demo_content/sound_synth.h"

#include "tools/demo_content/music_synth.h"
#include "tools/demo_content/sound_mixer.h"
#include "tools/media_writer/sample_writer.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace demo_content
{

namespace
{

const double PI = 3.14159265358979323846;

struct Timing
{
    float at = 0;
    float length = -1; // to the end
};

// Raised-cosine edges of edge seconds over a span of length seconds, at time t into it.
float edges(double t, double length, double edge)
{
    if (t < edge)
        return static_cast<float>(0.5 - 0.5 * std::cos(PI * t / edge));
    // Past the end the time left is held at 0, so the result stays 0 instead of rising again.
    if (t > length - edge)
        return static_cast<float>(0.5 - 0.5 * std::cos(PI * std::max(0.0, length - t) / edge));
    return 1.0f;
}

bool read_timing(const SourceLine& line, size_t first, Timing& timing)
{
    return line.options(first, {{"at", &timing.at}, {"for", &timing.length}});
}

long start_of(const Timing& timing)
{
    return std::lround(timing.at * SAMPLE_RATE);
}

// Without a length, a part in a looping wave lasts one whole turn wherever it starts, since its
// tail wraps round; otherwise it gets what is left after its start. In a 2 second wave with a
// start at 0.5 that is 2 seconds looping and 1.5 playing once. A start beyond the end gives 0, not
// a negative span.
long span_of(const Mixer& mix, const Timing& timing)
{
    const float length = timing.length >= 0 ? timing.length : mix.seconds() - (mix.loop() ? 0 : timing.at);
    return std::max(0L, std::lround(length * SAMPLE_RATE));
}

bool tone(const SourceLine& line, Mixer& mix)
{
    float hz = 0, amp = 0;
    Timing timing;
    if (!line.number_at(1, hz) || !line.number_at(2, amp) || !read_timing(line, 3, timing))
        return false;
    // A tone that fills a looping wave is tuned to whole cycles and needs no fades, so its end
    // meets its start without a step. In a 2 second loop, 100.3 Hz would make 200.6 turns; it
    // becomes 201 turns, or 100.5 Hz. Other tones keep their pitch and fade over 10 ms at both
    // ends.
    const bool whole = timing.length < 0 && timing.at == 0;
    const double rate = whole ? mix.cyclic(hz) : hz;
    const long start = start_of(timing), span = span_of(mix, timing);
    for (long i = 0; i < span; ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const float shape =
            whole && mix.loop() ? 1.0f : edges(t, static_cast<double>(span) / SAMPLE_RATE, 0.01);
        mix.add(start + i, amp * shape * static_cast<float>(std::sin(2.0 * PI * rate * t)));
    }
    return true;
}

bool chime(const SourceLine& line, Mixer& mix)
{
    float hz = 0, amp = 0;
    Timing timing;
    if (!line.number_at(1, hz) || !line.number_at(2, amp) || !read_timing(line, 3, timing))
        return false;
    // Each row holds a multiple of the base pitch, a strength and a decay time in seconds, so the
    // higher partials are weaker and die sooner.
    const double partials[3][3] = {{1.0, 1.0, 0.25}, {2.76, 0.45, 0.12}, {5.40, 0.2, 0.06}};
    const long start = start_of(timing), span = std::lround(0.6 * SAMPLE_RATE);
    for (long i = 0; i < span; ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        double value = 0;
        for (const auto& p : partials)
            value += p[1] * std::exp(-t / p[2]) * std::sin(2.0 * PI * hz * p[0] * t);
        // The span stops at 0.6 seconds, well before the 1.0 given as length, so only the 2 ms
        // rise of the edges takes effect; the fall comes from the decays.
        mix.add(start + i, amp * edges(t, 1.0, 0.002) * static_cast<float>(value));
    }
    return true;
}

bool noise(const SourceLine& line, Mixer& mix, uint32_t seed)
{
    float amp = 0, cutoff = 0;
    if (!line.number_at(1, amp) || !line.options(2, {{"cutoff", &cutoff}}))
        return false;
    // The cutoff starts at 0, so a line that sets none is turned down here too.
    if (cutoff <= 0)
        return line.fail("the noise needs a cutoff above 0");
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    std::vector<float> source(mix.size());
    for (float& s : source)
        s = white(random);
    // One-pole low-pass; a looping wave runs it round twice so that its state at the start is the one its
    // end leaves.
    const float k = static_cast<float>(1.0 - std::exp(-2.0 * PI * cutoff / SAMPLE_RATE));
    // The second round of a loop overwrites the first, keeping only the samples made from the
    // settled state.
    std::vector<float> filtered(mix.size());
    float state = 0, peak = 1e-6f;
    for (int round = 0; round < (mix.loop() ? 2 : 1); ++round)
        for (size_t i = 0; i < source.size(); ++i)
        {
            state += k * (source[i] - state);
            filtered[i] = state;
        }
    // Filtering lowers the level by an amount that depends on the cutoff. Dividing by the peak
    // makes amp the loudest sample whatever the cutoff, and the tiny starting peak keeps the
    // division from being by zero.
    for (float s : filtered)
        peak = std::max(peak, std::fabs(s));
    for (size_t i = 0; i < filtered.size(); ++i)
    {
        const float shape =
            mix.loop() ? 1.0f : edges(static_cast<double>(i) / SAMPLE_RATE, mix.seconds(), 0.02);
        mix.add(static_cast<long>(i), amp * shape * filtered[i] / peak);
    }
    return true;
}

bool rasp(const SourceLine& line, Mixer& mix, uint32_t seed)
{
    float from = 0, to = 0, amp = 0;
    Timing timing;
    if (!line.number_at(1, from) || !line.number_at(2, to) || !line.number_at(3, amp) ||
        !read_timing(line, 4, timing))
        return false;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(0.8f, 1.2f), strength(0.4f, 1.0f);
    const long start = start_of(timing), span = span_of(mix, timing);
    const double length = static_cast<double>(span) / SAMPLE_RATE;
    // Each pulse rings for 12 ms, four times its 3 ms decay, by which point under 2 percent of it
    // is left.
    const long ring = std::lround(0.012 * SAMPLE_RATE);
    double next = 0;
    while (next < length)
    {
        const double progress = next / std::max(length, 1e-6);
        const double hz = from + (to - from) * progress;
        // Wood that sticks and slips: louder in the middle of the swing, each pulse a little different.
        const float loudness = amp * strength(random) * static_cast<float>(std::sin(PI * progress));
        const long pulse = start + std::lround(next * SAMPLE_RATE);
        for (long i = 0; i < ring; ++i)
        {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            const double value = std::exp(-t / 0.003) *
                                 (std::sin(2.0 * PI * 850.0 * t) + 0.5 * std::sin(2.0 * PI * 1900.0 * t));
            mix.add(pulse + i, loudness * static_cast<float>(value));
        }
        // The gap follows the rate at this point of the sweep, give or take a fifth. Going from 20
        // to 40 Hz, the rate halfway is 30 Hz and the gap between 27 and 40 ms.
        next += jitter(random) / hz;
    }
    return true;
}

bool birds(const SourceLine& line, Mixer& mix)
{
    int count = 0;
    float low = 0, high = 0, amp = 0, seed = 1;
    if (!line.integer_at(1, count) || !line.number_at(2, low) || !line.number_at(3, high) ||
        !line.number_at(4, amp) || !line.options(5, {{"seed", &seed}}))
        return false;
    // The seed comes from the line itself, not from the running counter, so noise or rasp lines
    // added above leave the calls as they were. The order of the draws below is part of the
    // result: moving one changes the calls a seed gives.
    std::mt19937 random(static_cast<uint32_t>(seed));
    std::uniform_real_distribution<float> when(0.0f, mix.seconds()), pitch(low, high), unit(0.0f, 1.0f);
    for (int call = 0; call < count; ++call)
    {
        double at = when(random);
        const float base = pitch(random);
        const int chirps = 2 + static_cast<int>(unit(random) * 3.0f);
        const float loudness = amp * (0.5f + 0.5f * unit(random));
        for (int c = 0; c < chirps; ++c)
        {
            const double length = 0.05 + 0.07 * unit(random);
            // The pitch slides up or down by 30 percent over the chirp: from 3000 Hz to 3900 or
            // 2100.
            const double glide = (unit(random) < 0.5f ? 1.0 : -1.0) * 0.3 * base;
            const long first = std::lround(at * SAMPLE_RATE), span = std::lround(length * SAMPLE_RATE);
            double phase = 0;
            for (long i = 0; i < span; ++i)
            {
                const double t = static_cast<double>(i) / span;
                // Summing the phase step by step keeps the wave continuous while its frequency
                // changes.
                phase += 2.0 * PI * (base + glide * t) / SAMPLE_RATE;
                mix.add(first + i, loudness * static_cast<float>(std::sin(PI * t) * std::sin(phase)));
            }
            at += length + 0.03 + 0.05 * unit(random);
        }
    }
    return true;
}

// Scales what the wave already holds, so it acts only on the parts above it. The gain moves
// between 1 - depth and 1: a depth of 0.4 swings from 0.6 to 1. In a loop the rate is fitted to
// whole cycles, so the gain meets itself at the seam.
bool swell(const SourceLine& line, Mixer& mix)
{
    float hz = 0, depth = 0;
    if (!line.number_at(1, hz) || !line.number_at(2, depth))
        return false;
    const double rate = mix.cyclic(hz);
    std::vector<float>& samples = mix.samples();
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        samples[i] *= static_cast<float>(1.0 - depth * 0.5 + depth * 0.5 * std::sin(2.0 * PI * rate * t));
    }
    return true;
}

bool begin_sound(const SourceLine& line, std::vector<SoundWave>& sounds)
{
    float seconds = 0;
    if (line.words.size() < 4 || line.words[2] != "seconds" || !line.number_at(3, seconds))
        return line.fail("write a sound as: sound NAME seconds S [loop]");
    if (seconds <= 0 || seconds > 30)
        return line.fail("a sound lasts more than 0 and at most 30 seconds");
    SoundWave wave;
    wave.name = line.words[1];
    // A fifth word other than "loop" leaves this false, which the next test uses to refuse it.
    wave.loop = line.words.size() == 5 && line.words[4] == "loop";
    if (line.words.size() > 5 || (line.words.size() == 5 && !wave.loop))
        return line.fail("only the word loop may follow the length");
    wave.samples.assign(static_cast<size_t>(std::lround(seconds * SAMPLE_RATE)), 0.0f);
    sounds.push_back(wave);
    return true;
}

} // namespace

// Only ever turns down: a peak of 1.8 halves the samples, while one of 0.9 or less leaves them
// alone. One factor for the whole wave keeps its shape, where clipping would distort it.
void limit_peak(std::vector<float>& samples)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    if (peak > 0.9f)
        for (float& s : samples)
            s *= 0.9f / peak;
}

bool read_sounds(const std::vector<SourceLine>& lines, std::vector<SoundWave>& sounds)
{
    // Runs on across all the sounds, rising only at noise and rasp lines, so each of these gets
    // its own random sequence. Inserting one changes the sequences of those after it.
    uint32_t seed = 1;
    for (const SourceLine& line : lines)
    {
        // Relies on each line having at least one word.
        const std::string& word = line.words[0];
        if (word == "sound")
        {
            if (!begin_sound(line, sounds))
                return false;
            continue;
        }
        if (sounds.empty())
            return line.fail("a part needs a sound above it");
        // Made afresh for each line, because it refers to a wave inside the vector and a later
        // push_back may move the waves.
        Mixer mix(sounds.back());
        bool ok;
        if (word == "tone")
            ok = tone(line, mix);
        else if (word == "chime")
            ok = chime(line, mix);
        else if (word == "noise")
            ok = noise(line, mix, ++seed);
        else if (word == "rasp")
            ok = rasp(line, mix, ++seed);
        else if (word == "birds")
            ok = birds(line, mix);
        else if (word == "swell")
            ok = swell(line, mix);
        else if (word == "notes")
            ok = add_notes(line, mix);
        else
            return line.fail("unknown sound part '" + word + "'");
        if (!ok)
            return false;
    }
    for (SoundWave& wave : sounds)
    {
        // A sound that plays once starts and ends in silence, whatever its parts leave at its edges.
        if (!wave.loop)
            for (size_t i = 0; i < wave.samples.size(); ++i)
            {
                const double t = static_cast<double>(i) / SAMPLE_RATE;
                wave.samples[i] *= edges(t, static_cast<double>(wave.samples.size()) / SAMPLE_RATE, 0.015);
            }
        // Comes after the fade, so the peak is measured on the final shape.
        limit_peak(wave.samples);
    }
    return true;
}

std::vector<uint8_t> sample_file(const std::vector<float>& samples)
{
    std::vector<int16_t> pcm(samples.size());
    // Clamping comes before the conversion, as a value beyond 1 would not fit 16 bits. Full scale
    // becomes 32767 or -32767.
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::max(-1.0f, std::min(1.0f, samples[i])) * 32767.0f));
    media_writer::WaveSpec spec;
    spec.sampleRate = SAMPLE_RATE;
    spec.pcm = media_writer::pcm16(pcm);
    return media_writer::withEsaHeader(media_writer::writeWave(spec));
}

} // namespace demo_content
