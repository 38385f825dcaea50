#pragma once

// The Film component instance as the film player reads it, at the fixed offsets its kind's declaration order
// gives (each value is followed by its initial copy; strings and resource names are ids of the World's value
// pool). Fields are copied out with memcpy: instances are packed without alignment.

#include <cstdint>

// The kind index of the Film component.
const uint32_t KIND_FILM = 27;

namespace film_layout
{
const uint32_t FILM = 4; // value-pool id of the film's resource name
const uint32_t SAMPLE = 12;
const uint32_t SUBTITLES = 20;
const uint32_t FONT = 28;
const uint32_t STATUS = 36;
const uint32_t VOLUME = 44;
const uint32_t GROUP = 52;
const uint32_t ALLOW_SKIP = 60; // boolean: one byte and its copy
const uint32_t FONT_SIZE = 62;
const uint32_t SUBS_OFFSET = 70;
const uint32_t RENDER_RESOURCE = 78; // the font the Film handler keeps bound
const uint32_t STRIDE = 86;
} // namespace film_layout
