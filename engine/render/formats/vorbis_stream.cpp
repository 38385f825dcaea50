/*
 * Lets vorbisfile read an Ogg Vorbis stream from memory through callbacks that move a position
 * over the caller's bytes. Each public function opens its own stream object, which closes itself
 * on return: one reads the format and decoded size, the other decodes samples up to a byte limit.
 * The data must stay valid during the call.
 */
#include "engine/render/formats/vorbis_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace formats
{

namespace
{

// The memory vorbisfile reads through its callbacks.
struct MemoryStream
{
    const uint8_t* data;
    uint64_t size;
    // Never greater than size: reading advances by no more than what is left, and seeking refuses
    // targets beyond the end. The subtraction in readMemory relies on this, as it would wrap
    // otherwise.
    uint64_t position;
};

size_t readMemory(void* buffer, size_t elementSize, size_t count, void* source)
{
    MemoryStream* stream = static_cast<MemoryStream*>(source);
    if (elementSize == 0)
        return 0;
    const uint64_t wanted = static_cast<uint64_t>(elementSize) * count;
    const uint64_t bytes = std::min(wanted, stream->size - stream->position);
    std::memcpy(buffer, stream->data + stream->position, bytes);
    stream->position += bytes;
    // Counts whole elements, as fread does. With 10 bytes left and 3 elements of 4 bytes wanted,
    // 10 bytes are copied and 2 is returned.
    return static_cast<size_t>(bytes / elementSize);
}

// Every target outside the data is refused and leaves the position where it was.
int seekMemory(void* source, ogg_int64_t offset, int whence)
{
    MemoryStream* stream = static_cast<MemoryStream*>(source);
    const int64_t size = static_cast<int64_t>(stream->size);
    int64_t target;
    switch (whence)
    {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(stream->position) + offset;
        break;
    case SEEK_END:
        target = size - offset;
        break;
    default:
        return 0;
    }
    // A target equal to size is allowed, since vorbisfile seeks to the end to learn the length.
    if (target < 0 || target > size)
        return -1;
    stream->position = static_cast<uint64_t>(target);
    return 0;
}

long tellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryStream*>(source)->position);
}

// There is no close callback because the memory belongs to the caller.
const ov_callbacks kMemoryCallbacks = {readMemory, seekMemory, nullptr, tellMemory};

// An open stream that closes itself.
class VorbisFile
{
  public:
    VorbisFile(const uint8_t* data, uint64_t size) : stream_{data, data != nullptr ? size : 0, 0}
    {
        open_ = data != nullptr && ov_open_callbacks(&stream_, &file_, nullptr, 0, kMemoryCallbacks) == 0;
    }
    ~VorbisFile()
    {
        // Without a successful open, file_ holds nothing to release and may never have been set
        // up.
        if (open_)
            ov_clear(&file_);
    }
    // The opened file_ keeps a pointer to stream_, so a copy would read through the other object's
    // member.
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    bool open() const { return open_; }
    OggVorbis_File* get() { return &file_; }

  private:
    MemoryStream stream_;
    OggVorbis_File file_;
    bool open_;
};

const int kReadChunk = 4096;

} // namespace

bool readVorbisInfo(const uint8_t* data, uint64_t size, VorbisInfo& info)
{
    VorbisFile file(data, size);
    if (!file.open())
        return false;
    const vorbis_info* facts = ov_info(file.get(), -1);
    const ogg_int64_t total = ov_pcm_total(file.get(), -1);
    if (facts == nullptr || total < 0 || facts->channels <= 0 || facts->rate <= 0)
        return false;
    info.channels = static_cast<uint8_t>(facts->channels);
    info.sampleRate = static_cast<uint32_t>(facts->rate);
    // Two bytes per sample, matching decodeVorbis: 2 channels with 1000 samples each give 4000
    // bytes.
    info.pcmSize = static_cast<uint64_t>(facts->channels) * static_cast<uint64_t>(total) * 2;
    return true;
}

bool decodeVorbis(const uint8_t* data, uint64_t size, uint64_t maxBytes, std::vector<uint8_t>& pcm)
{
    VorbisFile file(data, size);
    // Cleared before the open check, so a failure does not leave old samples behind.
    pcm.clear();
    if (!file.open())
        return false;
    // The buffer grows with what the stream really gives, so a header that claims a huge length costs
    // nothing until the samples are there.
    char chunk[kReadChunk];
    int section = 0;
    while (pcm.size() < maxBytes)
    {
        // Capping the request keeps pcm within maxBytes: with a limit of 5000, a full first chunk
        // of 4096 leaves at most 904.
        const int want = static_cast<int>(std::min<uint64_t>(sizeof chunk, maxBytes - pcm.size()));
        // The arguments 0, 2 and 1 ask for little-endian, 16-bit, signed samples.
        const long got = ov_read(file.get(), chunk, want, 0, 2, 1, &section);
        // Zero is the end of the stream and a negative value an error. Either ends the loop, and
        // the samples decoded so far are kept with a true result.
        if (got <= 0)
            break;
        pcm.insert(pcm.end(), chunk, chunk + got);
    }
    return true;
}

} // namespace formats
