#pragma once

// The demo's sounds, synthesised from their source (demo/content/sounds.txt):
//
//   sound NAME seconds S [loop]          begins a sound: samples\NAME.esa, S seconds long
//   tone HZ AMP [at T] [for D]           a sine
//   chime HZ AMP [at T]                  a struck bell: three partials dying away
//   noise AMP cutoff HZ                  white noise through a low-pass filter
//   rasp FROM TO AMP [at T] [for D]      a creak: a pulse train gliding from FROM to TO Hz, each pulse
//   ringing birds COUNT LOW HIGH AMP [seed S]    COUNT calls of two to four chirps between LOW and HIGH Hz
//   swell HZ DEPTH                       the sound so far rises and falls in loudness HZ times a second
//   notes INSTRUMENT AMP bpm B ... : NOTE/BEATS ...    one voice of a tune (music_synth.h)
//
// A looping sound is made to join its end to its start without a click: its tones and swells turn whole
// cycles over its length, and every part that runs past the end goes on at the start.

#include "tools/demo_content/source_lines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demo_content
{

const int SAMPLE_RATE = 22050;

struct SoundWave
{
    std::string name;
    bool loop = false;
    std::vector<float> samples; // mono, -1 to 1
};

// The sounds of the source; false (with a message naming the line) when a statement cannot be read.
bool read_sounds(const std::vector<SourceLine>& lines, std::vector<SoundWave>& sounds);

// Scales the wave down when its loudest sample reaches past 0.9 of full scale, so that it never clips.
void limit_peak(std::vector<float>& samples);

// A wave as a sample file: "ESA " header, RIFF/WAVE, 16-bit mono.
std::vector<uint8_t> sample_file(const std::vector<float>& samples);

} // namespace demo_content
