#pragma once

// Sample files: RIFF/WAVE files of any format fields (also ones the reader must refuse), the optional 12-byte
// "ESA " header, and Ogg Vorbis streams encoded with libvorbisenc.

#include <cstdint>
#include <string>
#include <vector>

namespace media_writer
{

typedef std::vector<uint8_t> Bytes;

struct WaveChunk
{
    std::string id; // four characters
    Bytes data;     // padded to an even length when written
};

struct WaveSpec
{
    uint16_t formatTag = 1; // PCM
    uint16_t channels = 1;
    uint32_t sampleRate = 22050;
    uint16_t bitsPerSample = 16;
    Bytes pcm;
    std::vector<WaveChunk> chunksBefore; // written between "WAVE" and "fmt "
};

Bytes writeWave(const WaveSpec& spec);

// The 12-byte "ESA " header in front of a WAVE file or an Ogg stream.
Bytes withEsaHeader(const Bytes& sample);

// Little-endian bytes of 16-bit samples.
Bytes pcm16(const std::vector<int16_t>& samples);

// interleaved holds frames x channels samples; quality -0.1 to 1. Empty on failure.
Bytes encodeOggVorbis(const std::vector<int16_t>& interleaved, int channels, int sampleRate,
                      float quality = 0.4f);

} // namespace media_writer
