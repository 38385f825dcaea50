/*
 * Holds a sound sample in one of two forms and hands out its PCM. For WAVE data the PCM is copied
 * at load and stays; for Ogg Vorbis only the stream and its properties are kept, and the PCM
 * exists between the first lock and the last unlock. A non-empty ogg vector is what tells the two
 * apart, so lock and unlock merely count for WAVE samples.
 */
#include "engine/render/resource/esa_resource.h"

#include "engine/render/formats/sample_file.h"
#include "engine/render/formats/vorbis_stream.h"
#include "engine/render/resource/resource_clone.h"

#include <cstdint>
#include <limits>

namespace
{

// The PCM size is a resource parameter (an int); a stream that claims more is not taken.
const uint64_t kMaxPcmSize = static_cast<uint64_t>(std::numeric_limits<int>::max());

// The decoder's output is 16-bit, hence the 2 bytes per channel in readOggInfo.
const uint8_t kOggBits = 16;

} // namespace

Resource* EsaResource::clone()
{
    EsaResource* copy = new EsaResource(name.c_str(), flags);
    copyResourceBase(*this, *copy);
    copy->lengthMs = lengthMs;
    copy->sampleRate = sampleRate;
    copy->channels = channels;
    copy->bitsPerSample = bitsPerSample;
    copy->lockCount = lockCount;
    copy->pcmSize = pcmSize;
    copy->pcm = pcm;
    copy->ogg = ogg;
    return copy;
}

void EsaResource::initDefault()
{
    lengthMs = 0;
    sampleRate = 0;
    channels = 0;
    bitsPerSample = 0;
    lockCount = 0;
    pcmSize = 0;
    pcm.clear();
    ogg.clear();
}

void EsaResource::release()
{
    // Assigning a new vector gives the memory back, whereas clear, as in initDefault, may keep the
    // capacity.
    pcm = std::vector<uint8_t>();
    ogg = std::vector<uint8_t>();
    pcmSize = 0;
    lockCount = 0;
}

bool EsaResource::load(const char* data, int size)
{
    if (!Resource::load(data, size) || size < 4)
        return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    const formats::SamplePayload payload = formats::findSamplePayload(bytes, static_cast<uint64_t>(size));
    const uint8_t* start = bytes + payload.offset;
    // An Ogg payload has no end of its own here: everything from its offset to the end of the data
    // is taken.
    const uint64_t left = static_cast<uint64_t>(size) - payload.offset;
    switch (payload.kind)
    {
    case formats::SAMPLE_WAVE:
        readWave(start, left);
        break;
    case formats::SAMPLE_OGG:
        ogg.assign(start, start + left);
        readOggInfo();
        break;
    // Data of neither kind still loads, as a sample without PCM.
    case formats::SAMPLE_NONE:
        break;
    }
    return true;
}

void EsaResource::readWave(const uint8_t* data, uint64_t size)
{
    formats::WaveSample wave;
    // An unreadable or oversized file leaves the fields as they were, so the sample stays silent
    // without failing the load.
    if (!formats::readWaveFile(data, size, wave) || wave.pcmSize > kMaxPcmSize)
        return;
    channels = wave.channels;
    bitsPerSample = wave.bitsPerSample;
    sampleRate = wave.sampleRate;
    pcm.assign(wave.pcm, wave.pcm + wave.pcmSize);
    pcmSize = static_cast<uint32_t>(wave.pcmSize);
    // The second argument is the bytes of one sample over all channels: 16-bit stereo gives 16 / 8
    // * 2 = 4, so 176400 bytes at 44100 Hz last one second.
    lengthMs =
        formats::sampleLengthMs(pcmSize, static_cast<uint32_t>(bitsPerSample / 8) * channels, sampleRate);
}

void EsaResource::readOggInfo()
{
    formats::VorbisInfo info;
    if (!formats::readVorbisInfo(ogg.data(), ogg.size(), info) || info.pcmSize > kMaxPcmSize)
    {
        // A stream that cannot be read is no sample: nothing to decode later.
        ogg = std::vector<uint8_t>();
        return;
    }
    channels = info.channels;
    sampleRate = info.sampleRate;
    bitsPerSample = kOggBits;
    pcmSize = static_cast<uint32_t>(info.pcmSize);
    lengthMs = formats::sampleLengthMs(pcmSize, 2u * channels, sampleRate);
}

int EsaResource::getParami(int param)
{
    switch (param)
    {
    case ESA_PARAM_LENGTH:
        return static_cast<int>(lengthMs);
    case ESA_PARAM_PCM_SIZE:
        return static_cast<int>(pcmSize);
    case ESA_PARAM_SAMPLE_RATE:
        return static_cast<int>(sampleRate);
    case ESA_PARAM_CHANNELS:
        return channels;
    case ESA_PARAM_BITS:
        return bitsPerSample;
    default:
        return Resource::getParami(param);
    }
}

const void* EsaResource::getData(int param)
{
    // An Ogg sample has PCM only while locked; at other times the answer is null. The pointer must
    // not be used after the last unlock, which frees the memory.
    if (param == ESA_PARAM_PCM)
        return pcm.empty() ? nullptr : pcm.data();
    return Resource::getData(param);
}

void EsaResource::lock()
{
    // The count is 8 bits wide: one more step from 255 would wrap to 0, and the next lock would
    // decode again under the users already there.
    if (lockCount == MAX_LOCKS)
        return;
    ++lockCount;
    if (lockCount == 1 && !ogg.empty())
    {
        formats::decodeVorbis(ogg.data(), ogg.size(), pcmSize, pcm);
        // What the stream really held: a stream that ends early never hands OpenAL silence it did not have.
        pcmSize = static_cast<uint32_t>(pcm.size());
    }
}

void EsaResource::unlock()
{
    if (lockCount == 0)
        return;
    // Tested before the count goes down, so 1 means the last user is leaving. WAVE PCM stays, as
    // there is no stream to decode it from again.
    if (lockCount == 1 && !ogg.empty())
        pcm = std::vector<uint8_t>();
    --lockCount;
}
