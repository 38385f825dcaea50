#pragma once

// Ogg Vorbis samples through vorbisfile, read from memory: the stream's facts without decoding (when a
// sample loads) and the whole stream as 16-bit signed little-endian PCM (when it is first locked).

#include <cstdint>
#include <vector>

namespace formats
{

struct VorbisInfo
{
    uint8_t channels = 0;
    uint32_t sampleRate = 0;
    // channels x samples per channel x 2.
    uint64_t pcmSize = 0;
};

// False when the stream does not open or its length is unknown (a negative total).
bool readVorbisInfo(const uint8_t* data, uint64_t size, VorbisInfo& info);

// Decodes up to maxBytes of PCM into pcm, stopping early when the stream ends or fails; the bytes decoded so
// far are kept. False when the stream does not open.
bool decodeVorbis(const uint8_t* data, uint64_t size, uint64_t maxBytes, std::vector<uint8_t>& pcm);

} // namespace formats
