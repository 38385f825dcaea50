#pragma once

// What the save listing reads of a save game: the SaveHeader record that starts it (title and thumbnail).
// The listing reads only this much of each file, and a player's saves folder may hold any bytes.

#include "engine/host/base/engine_string.h"

#include <cstdint>
#include <vector>

// Titles are kept up to this many bytes; the rest of a longer title is skipped.
const uint32_t SAVE_TITLE_LIMIT = 511;
// A thumbnail larger than this a side is not taken (the capture makes at most 256 x 256).
const uint32_t SAVE_THUMBNAIL_LIMIT = 256;
// The bytes a listing reads at most: the tag, the longest title and the largest thumbnail.
const uint32_t SAVE_HEADER_READ_LIMIT = 1 + 2 + 0xFFFF + 4 + SAVE_THUMBNAIL_LIMIT * SAVE_THUMBNAIL_LIMIT * 4;

struct SaveHeaderSummary
{
    EngineString title;
    // Set only when the whole thumbnail was read and it is at most 256 x 256.
    bool has_thumbnail = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The header at the start of data. False when the data does not start with a SaveHeader (tag 25); a cut
// header keeps what was read before the cut (a missing size counts as 4, as the thumbnail of a fresh world).
bool ReadSaveHeader(const uint8_t* data, size_t size, SaveHeaderSummary* out);

// Whether data is a whole save game: a SaveHeader, then records of any tag of the format, each complete, and
// the end tag. A game is loaded only from such a stream, so a cut or foreign file never leaves the world half
// loaded.
bool IsWholeSaveStream(const uint8_t* data, uint32_t size);

// Samples width x height frame pixels (4 bytes each, rows from the bottom) down to the thumbnail size: each
// thumbnail pixel is the mean of four samples, in the thumbnail's byte order, its first row the top.
void ShrinkFrameToThumbnail(const uint8_t* source, int width, int height, uint32_t thumb_width,
                            uint32_t thumb_height, uint8_t* out);
