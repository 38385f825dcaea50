#pragma once

// One tell at a time: a line of dialogue shown in the game's tell label and spoken by its dubbing, which
// takes all input while it waits. The tell command fills this when a tell starts; the input dispatch ends it.

#include <cstdint>

enum TellMode : int32_t
{
    TELL_TEXT = 0,    // the label only, ended by its reading time
    TELL_DUBBING = 1, // the dubbing without the label, ended by the sound
    TELL_BOTH = 2,    // label and dubbing, ended by the sound and then the rest of the reading time
};

struct TellState
{
    int32_t mode = TELL_BOTH;
    // The reading speed, 0 to 100; 0 makes the tell wait for input only.
    int32_t speed = 0;
    uint8_t waiting = 0;
    // World time (ms) at which a timed tell ends; 0 while the end follows the sound.
    uint32_t time_limit = 0;
    uint32_t start_time = 0;
    // Index of the process that said the tell (PASSIVE while it waits), -1 for none.
    int waiting_process = -1;
    uint8_t skip = 0;
    // The game shell's frame counter at the start: input of that same frame does not end the tell.
    uint32_t start_frame = 0;
};

// Milliseconds of reading time per character, by speed / 10.
const uint32_t TELL_READING_TIME[11] = {932, 631, 398, 251, 158, 100, 63, 40, 25, 16, 10};
// A shorter text is read as long as one of this many characters.
const uint32_t TELL_MIN_LENGTH = 20;
