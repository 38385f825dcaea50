// Sample files as the sample resource reads them: the optional "ESA " header, then the WAVE reader (whose PCM
// must lie inside the block and end on a whole frame) or the Vorbis reader through its memory callbacks, in
// information mode and then decoding at most what the information promised.

#include "engine/render/formats/sample_file.h"
#include "engine/render/formats/vorbis_stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Keeps one input's decoding within the fuzzer's memory and time budget.
const uint64_t kMaxDecodedBytes = 16u << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    const formats::SamplePayload payload = formats::findSamplePayload(block.data(), block.size());
    if (payload.offset > block.size())
        __builtin_trap();
    const uint8_t* start = block.data() + payload.offset;
    const uint64_t left = block.size() - payload.offset;
    uint64_t sum = 0;
    if (payload.kind == formats::SAMPLE_WAVE)
    {
        formats::WaveSample wave;
        if (!formats::readWaveFile(start, left, wave))
            return 0;
        if (wave.pcm < start || wave.pcmSize > left ||
            wave.pcm - start > static_cast<int64_t>(left - wave.pcmSize))
            __builtin_trap();
        const uint32_t frameBytes = static_cast<uint32_t>(wave.bitsPerSample / 8) * wave.channels;
        if (frameBytes != 0 && wave.pcmSize % frameBytes != 0)
            __builtin_trap();
        if (wave.pcmSize != 0)
            sum += wave.pcm[0] + wave.pcm[wave.pcmSize - 1];
        sum += formats::sampleLengthMs(wave.pcmSize, frameBytes, wave.sampleRate);
    }
    else if (payload.kind == formats::SAMPLE_OGG)
    {
        formats::VorbisInfo info;
        if (!formats::readVorbisInfo(start, left, info))
            return 0;
        std::vector<uint8_t> pcm;
        const uint64_t limit = info.pcmSize < kMaxDecodedBytes ? info.pcmSize : kMaxDecodedBytes;
        formats::decodeVorbis(start, left, limit, pcm);
        if (pcm.size() > limit)
            __builtin_trap();
        for (uint8_t byte : pcm)
            sum += byte;
    }
    return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
