// The rooms' music as the content maker writes it from a score: the notes' names, their lengths in beats,
// chords and rests, and the statements it refuses with the line named.

#include "tools/demo_content/music_synth.h"
#include "tools/demo_content/sound_mixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace demo_content;

SourceLine Line(const std::vector<std::string>& words)
{
    SourceLine line;
    line.file = "sounds.txt";
    line.number = 7;
    line.words = words;
    return line;
}

SoundWave Wave(float seconds, bool loop)
{
    SoundWave wave;
    wave.name = "tune";
    wave.loop = loop;
    wave.samples.assign(static_cast<size_t>(seconds * SAMPLE_RATE), 0.0f);
    return wave;
}

// The strongest period of a stretch of the wave near hz, as a share of it: 1 for a pure tone of that pitch.
double Correlation(const std::vector<float>& samples, size_t first, size_t count, double hz)
{
    const size_t lag = static_cast<size_t>(std::lround(SAMPLE_RATE / hz));
    double sum = 0, energy = 0;
    for (size_t i = first; i < first + count; ++i)
    {
        sum += samples[i] * samples[i + lag];
        energy += samples[i] * samples[i];
    }
    return energy > 0 ? sum / energy : 0;
}

double Energy(const std::vector<float>& samples, size_t first, size_t count)
{
    double energy = 0;
    for (size_t i = first; i < first + count; ++i)
        energy += samples[i] * samples[i];
    return energy / count;
}

TEST(MusicSynth, NoteNamesGiveTheirFrequencies)
{
    struct Case
    {
        const char* name;
        double hz;
    };
    for (const Case& c : {Case{"A4", 440.0}, Case{"A5", 880.0}, Case{"C4", 261.63}, Case{"Fs5", 739.99},
                          Case{"Bb3", 233.08}, Case{"E2", 82.41}, Case{"Cs6", 1108.73}})
        EXPECT_NEAR(note_frequency(c.name), c.hz, 0.01) << c.name;
    for (const char* wrong : {"", "A", "H4", "a4", "A#4", "As", "A44", "-", "Bx3"})
        EXPECT_EQ(note_frequency(wrong), 0.0) << wrong;
}

TEST(MusicSynth, NotesSoundAtTheirBeatsAndRestsStaySilent)
{
    // At 60 beats a minute a beat lasts a second: A4 for one, a rest for one, E5 for one.
    SoundWave wave = Wave(4.0f, false);
    Mixer mix(wave);
    ASSERT_TRUE(add_notes(Line({"notes", "flute", "0.5", "bpm", "60", ":", "A4/1", "|", "-/1", "E5/1"}), mix));
    const size_t second = SAMPLE_RATE, tenth = SAMPLE_RATE / 10;
    EXPECT_GT(Correlation(wave.samples, second / 2, tenth, 440.0), 0.8);
    EXPECT_LT(Energy(wave.samples, second + second / 2, tenth), 1e-6) << "the rest is silent past the release";
    EXPECT_GT(Correlation(wave.samples, 2 * second + second / 2, tenth, note_frequency("E5")), 0.8);
    EXPECT_GT(Energy(wave.samples, second / 2, tenth), 0.01);
}

TEST(MusicSynth, AChordSoundsItsNotesTogether)
{
    SoundWave single = Wave(1.0f, false), chord = Wave(1.0f, false);
    Mixer one(single), three(chord);
    ASSERT_TRUE(add_notes(Line({"notes", "pad", "0.2", "bpm", "120", ":", "A4/1"}), one));
    ASSERT_TRUE(add_notes(Line({"notes", "pad", "0.2", "bpm", "120", ":", "A4+Cs5+E5/1"}), three));
    // Three notes of the same loudness hold about three times the energy of one.
    const double ratio = Energy(chord.samples, SAMPLE_RATE / 8, SAMPLE_RATE / 4) /
                         Energy(single.samples, SAMPLE_RATE / 8, SAMPLE_RATE / 4);
    EXPECT_GT(ratio, 2.0);
    EXPECT_LT(ratio, 4.5);
}

TEST(MusicSynth, ALoopingTuneRingsOnIntoItsStart)
{
    // The last note's ring runs past the end of a loop and goes on at its start.
    SoundWave wave = Wave(2.0f, true);
    Mixer mix(wave);
    ASSERT_TRUE(add_notes(Line({"notes", "pluck", "0.5", "bpm", "60", "at", "1", ":", "A5/1"}), mix));
    EXPECT_GT(Energy(wave.samples, SAMPLE_RATE / 20, SAMPLE_RATE / 20), 1e-4);
}

TEST(MusicSynth, ScoresThatCannotBePlayedAreRefused)
{
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"notes", "flute", "0.5", "bpm", "60", "A4/1"},              // no colon
             {"notes", "oboe", "0.5", "bpm", "60", ":", "A4/1"},          // no such instrument
             {"notes", "flute", "0.5", "bpm", "0", ":", "A4/1"},          // no tempo
             {"notes", "flute", "0.5", "bpm", "60", ":", "A4"},           // no length
             {"notes", "flute", "0.5", "bpm", "60", ":", "H4/1"},         // no such note
             {"notes", "flute", "0.5", "bpm", "60", ":", "A4+/1"},        // an empty chord member
             {"notes", "flute", "0.5", "bpm", "60", ":", "A4/-1"},        // a length below zero
             {"notes", "flute", "0.5", "bpm", "60", "pace", "2", ":", "A4/1"}, // an unknown option
             {"notes", "flute", "0.5", "bpm", "60", ":", "A4/2", "A4/2"}}) // past the end of the sound
    {
        SoundWave wave = Wave(3.0f, true);
        Mixer mix(wave);
        EXPECT_FALSE(add_notes(Line(words), mix)) << words.back();
    }
}

} // namespace
