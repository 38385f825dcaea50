/*
 * Locates the audio payload in a sample block and reads the format and PCM range of a WAVE file.
 * findSamplePayload gives an offset and a kind, while readWaveFile expects a pointer to the RIFF
 * header itself, so the offset has to be applied in between. Nothing is copied: the PCM pointer
 * refers to the caller's block, which must outlive its use.
 */
#include "engine/render/formats/sample_file.h"

#include "engine/host/base/byte_cursor.h"

#include <algorithm>
#include <cstring>

namespace formats
{

namespace
{

const uint64_t kEsaHeaderSize = 12;
const uint32_t kFmtChunkMinimum = 16;

// The size test comes first, so a short block gives false without being read past its end.
bool hasMagic(const uint8_t* data, uint64_t size, uint64_t at, const char magic[4])
{
    return size >= at + 4 && std::memcmp(data + at, magic, 4) == 0;
}

} // namespace

SamplePayload findSamplePayload(const uint8_t* data, uint64_t size)
{
    SamplePayload payload;
    if (data == nullptr)
        return payload;
    if (size > kEsaHeaderSize && hasMagic(data, size, 0, "ESA "))
        payload.offset = kEsaHeaderSize;
    if (hasMagic(data, size, payload.offset, "RIFF") || hasMagic(data, size, payload.offset, "WAVE"))
        payload.kind = SAMPLE_WAVE;
    else if (hasMagic(data, size, payload.offset, "OggS"))
        payload.kind = SAMPLE_OGG;
    return payload;
}

bool readWaveFile(const uint8_t* data, uint64_t size, WaveSample& sample)
{
    if (data == nullptr || !hasMagic(data, size, 0, "RIFF") || !hasMagic(data, size, 8, "WAVE"))
        return false;
    ByteCursor cursor(data, size);
    cursor.skip(4);
    // The RIFF size field counts from byte 8, after the magic and the field itself.
    const uint64_t riffEnd = 8 + static_cast<uint64_t>(cursor.readU32());
    cursor.skip(4);

    bool haveFormat = false;
    bool haveData = false;
    WaveSample found;
    while (!(haveFormat && haveData) && cursor.position() < riffEnd && cursor.remaining() >= 8)
    {
        const uint8_t* id = cursor.current();
        cursor.skip(4);
        const uint64_t chunkSize = cursor.readU32();
        const uint64_t chunkStart = cursor.position();
        // The part of the chunk that is really in the block; chunkSize is only what the file
        // claims.
        const uint64_t inBlock = std::min(chunkSize, cursor.remaining());
        if (!haveFormat && std::memcmp(id, "fmt ", 4) == 0)
        {
            if (chunkSize < kFmtChunkMinimum || inBlock < kFmtChunkMinimum)
                return false;
            ByteCursor format(cursor.current(), inBlock);
            format.readU16(); // format tag: the samples are handed on as they are
            found.channels = static_cast<uint8_t>(format.readU16());
            found.sampleRate = format.readU32();
            format.readU32(); // byte rate
            format.readU16(); // block align
            found.bitsPerSample = static_cast<uint8_t>(format.readU16());
            haveFormat = true;
        }
        else if (std::memcmp(id, "data", 4) == 0)
        {
            found.pcm = cursor.current();
            found.pcmSize = inBlock;
            haveData = true;
        }
        // Chunks are padded to an even length; a chunk that leaves the block ends the walk.
        const uint64_t padded = chunkSize + (chunkSize & 1);
        // A chunk of 5 bytes takes up 6. A truncated data chunk is still accepted, because
        // haveData was set before this break.
        if (padded > size - chunkStart)
            break;
        cursor.skip(padded);
    }
    if (!haveFormat || !haveData)
        return false;
    // For 16-bit stereo a frame is 4 bytes, so 1003 bytes of PCM are cut to 1000.
    const uint64_t frameBytes = static_cast<uint64_t>(found.bitsPerSample / 8) * found.channels;
    if (frameBytes != 0)
        found.pcmSize -= found.pcmSize % frameBytes;
    sample = found;
    return true;
}

uint32_t sampleLengthMs(uint64_t pcmSize, uint32_t frameBytes, uint32_t sampleRate)
{
    // The division drops the remainder: 44100 Hz gives 44, so 44100 frames come out as 1002 ms,
    // not 1000.
    const uint32_t perMs = sampleRate / 1000;
    if (frameBytes == 0 || perMs == 0)
        return 0;
    return static_cast<uint32_t>(pcmSize / frameBytes / perMs);
}

} // namespace formats
