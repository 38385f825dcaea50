/*
 * Builds audio files in memory, either as RIFF chunks around raw samples or as an Ogg Vorbis
 * stream. writeWave assembles the format fields and the chunks in separate buffers first, because
 * each size stands ahead of the bytes it counts. encodeOggVorbis feeds blocks of samples through
 * libvorbis: analysis gives packets, packets fill pages, and finished pages are appended to the
 * result. withEsaHeader can wrap the output of either.
 */
#include "tools/media_writer/sample_writer.h"

#include "tools/model_writer/model_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace media_writer
{

namespace
{

void fourCc(model_writer::ByteWriter& out, const std::string& id)
{
    // Short ids are filled up with spaces and longer ones cut, so the field is four bytes for any
    // id.
    for (size_t i = 0; i < 4; ++i)
        out.u8(static_cast<uint8_t>(i < id.size() ? id[i] : ' '));
}

void chunk(model_writer::ByteWriter& out, const std::string& id, const Bytes& data)
{
    fourCc(out, id);
    // The size leaves out the padding byte: 3 bytes of data are stored with size 3 but take up 4.
    out.u32(static_cast<uint32_t>(data.size()));
    out.append(data);
    if (data.size() & 1)
        out.u8(0);
}

void appendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

Bytes writeWave(const WaveSpec& spec)
{
    model_writer::ByteWriter format;
    format.u16(spec.formatTag);
    format.u16(spec.channels);
    format.u32(spec.sampleRate);
    // Bytes per frame over all channels: 16-bit stereo gives 2 x 2 = 4, and at 22050 Hz a byte
    // rate of 88200.
    const uint32_t blockAlign = static_cast<uint32_t>(spec.channels) * (spec.bitsPerSample / 8);
    format.u32(spec.sampleRate * blockAlign);
    format.u16(static_cast<uint16_t>(blockAlign));
    format.u16(spec.bitsPerSample);

    model_writer::ByteWriter body;
    fourCc(body, "WAVE");
    for (const WaveChunk& extra : spec.chunksBefore)
        chunk(body, extra.id, extra.data);
    chunk(body, "fmt ", format.bytes);
    chunk(body, "data", spec.pcm);

    model_writer::ByteWriter out;
    fourCc(out, "RIFF");
    // The RIFF size starts counting at "WAVE". With 100 bytes of samples and no extra chunks it is
    // 4 + 24 + 108 = 136, in a file of 144 bytes.
    out.u32(static_cast<uint32_t>(body.bytes.size()));
    out.append(body.bytes);
    return out.bytes;
}

Bytes withEsaHeader(const Bytes& sample)
{
    model_writer::ByteWriter out;
    fourCc(out, "ESA ");
    out.u32(1); // not read
    out.u32(static_cast<uint32_t>(sample.size()));
    out.append(sample);
    return out.bytes;
}

Bytes pcm16(const std::vector<int16_t>& samples)
{
    model_writer::ByteWriter out;
    for (int16_t s : samples)
        out.u16(static_cast<uint16_t>(s));
    return out.bytes;
}

Bytes encodeOggVorbis(const std::vector<int16_t>& interleaved, int channels, int sampleRate, float quality)
{
    Bytes out;
    if (channels <= 0)
        return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1); // a fixed serial number keeps the fixtures the same from run to run

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing closes the header pages even when they are not full, since Vorbis audio has to
    // begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // The division drops a last frame that lacks samples for some channels.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    const size_t step = 1024;
    for (size_t at = 0;; at += step)
    {
        // For 2500 frames the passes take 1024, 1024, 452 and then 0; the empty pass is needed to
        // end the stream and drain the encoder.
        const size_t count = at < frames ? std::min(step, frames - at) : 0;
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // Each channel has its own buffer, and dividing by 32768 brings the samples into the
            // range from -1 to just below 1.
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(at + i) * static_cast<size_t>(channels) + c] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count)); // 0 ends the stream
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is asked for here because the bitrate calls below hand them out.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    appendPage(out, page);
            }
        }
        if (count == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // The states are released in reverse order of their setup, as the block and the analysis state
    // refer to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace media_writer
