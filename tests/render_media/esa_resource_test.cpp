// Samples: WAVE files (with and without the "ESA " header) give their PCM at load; Ogg Vorbis streams give
// their facts at load and their PCM only while locked; malformed files give an empty sample.

#include "engine/render/resource/esa_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "render_api/render_core_fixture.h"
#include "render_media/media_test_files.h"

#include <cstring>
#include <string>
#include <vector>

using media_writer::WaveSpec;

namespace
{

// One channel of 16-bit samples makes a frame 2 bytes, so 4410 frames become 8820 bytes of PCM.
// Tests change single fields of the returned spec before they write it.
WaveSpec monoWave(int frames, uint32_t rate = 22050)
{
    WaveSpec spec;
    spec.sampleRate = rate;
    spec.pcm = media_writer::pcm16(toneSamples(frames, 1));
    return spec;
}

// Reaches the object behind the handle, because the lock tests check its lockCount directly.
EsaResource* sampleOf(ResourceHandle res)
{
    return resourceAs<EsaResource>(coreResourceManager()->resolve(res));
}

} // namespace

TEST_F(RenderCoreTest, WaveSampleGivesItsPcmAndFacts)
{
    WaveSpec spec = monoWave(4410);
    spec.chunksBefore.push_back({"LIST", Bytes{1, 2, 3}}); // skipped, padded to an even length
    const Bytes wave = media_writer::writeWave(spec);
    // The same wave goes in bare and behind the "ESA " header, and both must give the same facts,
    // so the header may not shift or lengthen the PCM.
    for (const Bytes& file : {wave, media_writer::withEsaHeader(wave)})
    {
        // The header makes the file longer, so its size tells the two passes apart and gives each
        // resource its own name.
        const ResourceHandle esa =
            addResource(RESOURCE_ESA, file.size() == wave.size() ? "plain" : "headed", 0);
        ASSERT_TRUE(loadBytes(esa, file));
        EXPECT_EQ(getResourceParami(esa, ESA_PARAM_PCM_SIZE), 8820);
        EXPECT_EQ(getResourceParami(esa, ESA_PARAM_SAMPLE_RATE), 22050);
        EXPECT_EQ(getResourceParami(esa, ESA_PARAM_CHANNELS), 1);
        EXPECT_EQ(getResourceParami(esa, ESA_PARAM_BITS), 16);
        EXPECT_EQ(getResourceParami(esa, ESA_PARAM_LENGTH), 200); // 4410 frames / 22 per ms
        const void* pcm = getResourceData(esa, ESA_PARAM_PCM);
        ASSERT_NE(pcm, nullptr);
        EXPECT_EQ(std::memcmp(pcm, spec.pcm.data(), spec.pcm.size()), 0);
        // A WAVE sample keeps its PCM whatever the locks do.
        lockResource(esa);
        unlockResource(esa);
        // The same pointer as before the lock and unlock: the PCM was neither freed nor moved.
        EXPECT_EQ(getResourceData(esa, ESA_PARAM_PCM), pcm);
    }
}

TEST_F(RenderCoreTest, WaveLengthNeverDividesByZero)
{
    struct Case
    {
        const char* name;
        uint16_t channels;
        uint16_t bits;
        uint32_t rate;
    };
    // In whole numbers each case brings one factor of the length to zero: 999 / 1000 frames per
    // ms, 0 channels in a frame, and 4 / 8 bytes in a sample.
    const Case cases[] = {
        {"rate below 1000 Hz", 1, 16, 999}, {"no channels", 0, 16, 22050}, {"four bits", 1, 4, 22050}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The PCM is made before the format fields change, so real sample bytes are in the file
        // and the length of 0 comes from the format alone.
        WaveSpec spec = monoWave(100, c.rate);
        spec.channels = c.channels;
        spec.bitsPerSample = c.bits;
        const ResourceHandle esa = addResource(RESOURCE_ESA, c.name, 0);
        ASSERT_TRUE(loadBytes(esa, media_writer::writeWave(spec)));
        EXPECT_EQ(getResourceParami(esa, ESA_PARAM_LENGTH), 0);
    }
}

TEST_F(RenderCoreTest, MalformedWaveGivesAnEmptySampleThatStillLoads)
{
    // With no extra chunks the file has its "WAVE" mark at byte 8, the "fmt " size at 16, the
    // "data" id at 36 and the data size at 40. The edits below rely on these offsets.
    const Bytes good = media_writer::writeWave(monoWave(100));
    Bytes shortFormat = good; // "fmt " chunk of 14 bytes
    shortFormat[16] = 14;
    Bytes noData = good;
    // Renaming the id leaves the chunk's size and bytes in place, so a walk over the chunks
    // reaches the end without finding any data.
    std::memcpy(noData.data() + 36, "junk", 4);
    Bytes notWave = good;
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    struct Case
    {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {{"short fmt", shortFormat},
                          {"no data chunk", noData},
                          {"RIFF without WAVE", notWave},
                          {"begins with WAVE", Bytes(good.begin() + 8, good.end())},
                          {"neither WAVE nor Ogg", Bytes{'M', 'P', '3', '!', 0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ResourceHandle esa = addResource(RESOURCE_ESA, c.name, 0);
        // The load reports success even though there is no sound, so a caller learns of it from
        // the zero length and size or the null PCM.
        EXPECT_TRUE(loadBytes(esa, c.file));
        EXPECT_EQ(getResourceParami(esa, ESA_PARAM_LENGTH), 0);
        EXPECT_EQ(getResourceParami(esa, ESA_PARAM_PCM_SIZE), 0);
        EXPECT_EQ(getResourceData(esa, ESA_PARAM_PCM), nullptr);
    }
    // Fewer than 4 bytes fail the load.
    const ResourceHandle tiny = addResource(RESOURCE_ESA, "tiny", 0);
    // The appended NUL makes this 3 bytes, one below the limit.
    EXPECT_FALSE(loadBytes(tiny, Bytes{'R', 'I'}));
}

TEST_F(RenderCoreTest, WaveDataPastTheBlockIsCutToWholeFrames)
{
    // The size at bytes 40 to 43 is little-endian and was written as 200, which is 100 frames of 2
    // bytes. The edits raise it to 0x00FF00FF, far past the end of the block.
    Bytes file = media_writer::writeWave(monoWave(100));
    file[40] = 0xFF; // the data chunk claims 0x00FF00C8 bytes
    file[41] = 0x00;
    file[42] = 0xFF;
    const ResourceHandle esa = addResource(RESOURCE_ESA, "cut", 0);
    ASSERT_TRUE(loadBytes(esa, file));
    // 200 bytes of samples and the loader's NUL: the odd byte is no whole frame.
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_PCM_SIZE), 200);
}

TEST_F(RenderCoreTest, TwelveByteBlockBeginningWithEsaIsNoHeader)
{
    const ResourceHandle esa = addResource(RESOURCE_ESA, "esa only", 0);
    Bytes file = {'E', 'S', 'A', ' ', 0, 0, 0, 0, 0, 0, 0}; // 12 bytes with the NUL
    // The block is above the 4-byte minimum, so the load succeeds, and with no sound in it the
    // sample is empty.
    EXPECT_TRUE(loadBytes(esa, file));
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_PCM_SIZE), 0);
}

TEST_F(RenderCoreTest, OggSampleDecodesWhileLockedAndFreesAtTheLastUnlock)
{
    const std::vector<int16_t> samples = toneSamples(11025, 2);
    const Bytes ogg = media_writer::encodeOggVorbis(samples, 2, 22050);
    ASSERT_FALSE(ogg.empty());
    const ResourceHandle esa = addResource(RESOURCE_ESA, "music", 0);
    ASSERT_TRUE(loadBytes(esa, media_writer::withEsaHeader(ogg)));
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_CHANNELS), 2);
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_SAMPLE_RATE), 22050);
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_BITS), 16);
    // Size and length are known from the load, before any PCM exists: 11025 frames x 2 channels x
    // 2 bytes is 44100.
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_PCM_SIZE), 11025 * 2 * 2);
    // The rate is cut to 22 whole frames per ms, so this half second counts as 501 ms, not 500.
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_LENGTH), 501); // 11025 frames / 22 per ms
    EXPECT_EQ(getResourceData(esa, ESA_PARAM_PCM), nullptr);

    // The first lock decodes the stream. The pointer fetched next is good until the last unlock.
    lockResource(esa);
    const int16_t* pcm = static_cast<const int16_t*>(getResourceData(esa, ESA_PARAM_PCM));
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_PCM_SIZE), 11025 * 2 * 2);
    // Lossy, but the tone is there: the samples in the middle are near what was encoded.
    int close = 0;
    // Samples are interleaved, so these 100 values are frames 2000 to 2049, well away from both
    // ends of the stream.
    for (int i = 4000; i < 4100; ++i)
        close += std::abs(pcm[i] - samples[i]) < 1500 ? 1 : 0;
    // The tone peaks at 6000, so silence would come within 1500 only near a zero crossing and fall
    // far short of 90.
    EXPECT_GT(close, 90);

    // A nested lock takes the count to 2 and its unlock back to 1, so the PCM must stay at the
    // same address.
    lockResource(esa);
    unlockResource(esa);
    EXPECT_EQ(getResourceData(esa, ESA_PARAM_PCM), pcm);
    unlockResource(esa);
    EXPECT_EQ(getResourceData(esa, ESA_PARAM_PCM), nullptr);
    // One unlock too many must leave the count at 0. Wrapping below it would make the sample look
    // locked.
    unlockResource(esa);
    EXPECT_EQ(sampleOf(esa)->lockCount, 0);
    EXPECT_EQ(getResourceData(esa, ESA_PARAM_PCM), nullptr);
}

TEST_F(RenderCoreTest, UnreadableOggGivesAnEmptySample)
{
    Bytes ogg = media_writer::encodeOggVorbis(toneSamples(2000, 1), 1, 22050);
    // The "OggS" mark survives the cut, so the data still looks like Ogg, but the rest of the
    // identification header, sample rate included, is gone.
    ogg.resize(40); // the first page cut off
    const ResourceHandle esa = addResource(RESOURCE_ESA, "broken", 0);
    EXPECT_TRUE(loadBytes(esa, ogg));
    EXPECT_EQ(getResourceParami(esa, ESA_PARAM_LENGTH), 0);
    // Locking a sample that could not be read has nothing to decode and must leave the PCM null.
    lockResource(esa);
    EXPECT_EQ(getResourceData(esa, ESA_PARAM_PCM), nullptr);
}

TEST_F(RenderCoreTest, SampleLockCountSaturates)
{
    const ResourceHandle esa = addResource(RESOURCE_ESA, "locks", 0);
    ASSERT_TRUE(loadBytes(esa, media_writer::encodeOggVorbis(toneSamples(2000, 1), 1, 22050)));
    // 300 locks run past the limit of 255. A one-byte count that wrapped would end at 44.
    for (int i = 0; i < 300; ++i)
        lockResource(esa);
    EXPECT_EQ(sampleOf(esa)->lockCount, 255);
    // Wrapping to 0 would have freed the PCM of a sample still in use.
    EXPECT_NE(getResourceData(esa, ESA_PARAM_PCM), nullptr);
}

TEST_F(RenderCoreTest, SampleCloneHoldsItsOwnPcm)
{
    const ResourceHandle esa = addResource(RESOURCE_ESA, "orig", 0);
    ASSERT_TRUE(loadBytes(esa, media_writer::writeWave(monoWave(50))));
    const int copy = coreResourceManager()->cloneResource(esa, "copy");
    ASSERT_NE(copy, 0);
    EXPECT_EQ(getResourceParami(copy, ESA_PARAM_PCM_SIZE), 100);
    // Different addresses with equal bytes show a deep copy, so freeing one sample's PCM leaves
    // the other's intact.
    EXPECT_NE(getResourceData(copy, ESA_PARAM_PCM), getResourceData(esa, ESA_PARAM_PCM));
    EXPECT_EQ(std::memcmp(getResourceData(copy, ESA_PARAM_PCM), getResourceData(esa, ESA_PARAM_PCM), 100), 0);
}
