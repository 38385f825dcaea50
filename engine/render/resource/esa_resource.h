#pragma once

// A sound sample: a WAVE file's PCM, kept from load to release, or an Ogg Vorbis stream, kept compressed and
// decoded to 16-bit PCM while the sound service holds the sample locked.

#include "engine/render/core/render_params.h"
#include "engine/render/resource/resource.h"

#include <cstdint>
#include <vector>

class EsaResource : public Resource
{
  public:
    static constexpr int TYPE = 14;
    static constexpr uint8_t MAX_LOCKS = 255;

    EsaResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) EsaResource(name, flags);
    }

    Resource* clone() override;
    void initDefault() override;
    void release() override;
    bool load(const char* data, int size) override;
    int getParami(int param) override;
    const void* getData(int param) override;

    // One more user; the first lock of an Ogg sample decodes it. The count stops at MAX_LOCKS.
    void lock();
    // One user less; the last unlock of an Ogg sample frees its PCM. Nothing at 0.
    void unlock();

    uint32_t lengthMs = 0;
    uint32_t sampleRate = 0;
    uint8_t channels = 0;
    uint8_t bitsPerSample = 0;
    uint8_t lockCount = 0;
    // PCM size in bytes: the WAVE data's, or for Ogg the stream's (known before decoding).
    uint32_t pcmSize = 0;
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> ogg;

  private:
    void readWave(const uint8_t* data, uint64_t size);
    void readOggInfo();
};
