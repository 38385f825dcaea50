#pragma once

// The sample file: an optional 12-byte header beginning with "ESA " (counted only in a block longer than 12
// bytes), then a RIFF/WAVE file or an Ogg Vorbis stream. The WAVE reader lives here; the Vorbis reader in
// vorbis_stream.h.

#include <cstdint>

namespace formats
{

enum SampleKind
{
    SAMPLE_NONE,
    SAMPLE_WAVE, // also a block that begins with "WAVE": the WAVE reader then finds no "RIFF"
    SAMPLE_OGG,
};

// Where the sample's payload begins (0 or 12) and what it is.
struct SamplePayload
{
    SampleKind kind = SAMPLE_NONE;
    uint64_t offset = 0;
};
SamplePayload findSamplePayload(const uint8_t* data, uint64_t size);

// The PCM of a WAVE file, pointing into the caller's block.
struct WaveSample
{
    uint8_t channels = 0;
    uint8_t bitsPerSample = 0;
    uint32_t sampleRate = 0;
    const uint8_t* pcm = nullptr;
    uint64_t pcmSize = 0;
};

// "RIFF" at 0, "WAVE" at 8, then the first "fmt " chunk (at least 16 bytes) and a "data" chunk; false without
// either. A data chunk that claims more than the block holds is cut at the block's end; the PCM always
// ends on a whole frame, which is all OpenAL takes.
bool readWaveFile(const uint8_t* data, uint64_t size, WaveSample& sample);

// The length in whole milliseconds of pcmSize bytes: (pcmSize / frame bytes) / (rate / 1000), with integer
// divisions. A frame of 0 bytes or a rate below 1000 Hz (a zero divisor) gives 0.
uint32_t sampleLengthMs(uint64_t pcmSize, uint32_t frameBytes, uint32_t sampleRate);

} // namespace formats
