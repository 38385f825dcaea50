#pragma once

// Subtitle lines are texts of the game: column 7 holds "{start}{end}" in subtitle frames (25 a second),
// column 1 the line, and the text's spare word the id of the next line (0 ends the chain). The chain comes
// from game data, so its walk is bounded: a cycle among the texts must not hold the film still.

#include "engine/host/base/engine_string.h"

#include <cstdint>

class TextRegistry;

// Subtitle frames per second of the film clock.
const int SUBTITLE_FRAMES_PER_SECOND = 25;
// The most lines one search visits, whatever the number of texts.
const uint32_t MAX_SUBTITLE_STEPS = 1000;

// The first line of the chain from first_id whose frame range holds frame (start <= frame <= end); false
// when none does within min(number of texts, MAX_SUBTITLE_STEPS) lines.
bool FindSubtitle(const TextRegistry& texts, uint32_t first_id, int frame, EngineString* line);
