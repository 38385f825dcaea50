#pragma once

// The rooms' music: the "notes" part of a sound (sound_synth.h), one voice of a score played by one of a few
// synthesised instruments:
//
//   notes INSTRUMENT AMP bpm B [at BEAT] : NOTE/BEATS NOTE/BEATS ...
//
// INSTRUMENT is flute (a soft blown tone with a slow vibrato), pluck (a plucked string ringing on past its
// note), pad (a held chord of slightly detuned voices) or bass (a pure low tone). A NOTE is a name such as
// A4, Fs5 (F sharp) or Bb3 (B flat), A4 being 440 Hz, several joined by "+" for a chord, or "-" for a rest;
// BEATS its length at B beats a minute. "|" between bars is for the reader. The notes start at beat BEAT (0)
// and may not run past the sound's end: a looping sound's score fills it exactly, so that the tune goes round.

#include "tools/demo_content/source_lines.h"

namespace demo_content
{

class Mixer;

// Adds the line's notes into the wave; false (with a message naming the line) when they cannot be read.
bool add_notes(const SourceLine& line, Mixer& mix);

// The frequency of a note's name (A4 = 440 Hz), or 0 when it names none.
double note_frequency(const std::string& name);

} // namespace demo_content
