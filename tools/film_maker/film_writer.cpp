/*
 * Encodes a synthetic film into Ogg bytes in memory and edits such bytes page by page. MakeFilm
 * drives the encoding: a Picture is drawn for each frame, the Theora encoder turns it into
 * packets, and the video stream packs those into pages appended to one output buffer. ToneTrack
 * does the same for sound on a second logical stream, and its pages are interleaved after each
 * frame's. The page functions need only the finished bytes: ListPages finds the spans, and
 * ShiftPageGranule rewrites one and ends in FixPageChecksum.
 */
#include "tools/film_maker/film_writer.h"

#include "tools/media_writer/sample_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace film_writer
{
namespace
{

const double PI = 3.14159265358979323846;
const int SQUARE = 32;
// The keyframe part of a granule position lies this many bits up.
const int GRANULE_SHIFT = 6;

// The page's pointers lead into the stream's own buffers, so its bytes must be copied before the
// stream is used again.
void AppendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Forces out everything queued, even as a short page, so the next packet starts on a new page.
void Flush(ogg_stream_state& stream, Bytes& out)
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        AppendPage(out, page);
    }
}

// Takes only the pages libogg considers full enough; the remaining packets stay queued for a later
// call or a Flush.
void Pages(ogg_stream_state& stream, Bytes& out)
{
    ogg_page page;
    while (ogg_stream_pageout(&stream, &page) != 0)
    {
        AppendPage(out, page);
    }
}

// The frame's three planes: flat background, a white square along the top that moves 8 pixels a frame.
struct Picture
{
    std::vector<uint8_t> y, u, v;
    int width, height;

    // The planes are filled with the background before paint is called, so a painter need only
    // touch what differs. Chroma has half the resolution each way (4:2:0), which divides evenly
    // because the frame sides are multiples of 16.
    Picture(const FilmSpec& spec, int frame_width, int frame_height, int frame)
        : y(static_cast<size_t>(frame_width) * frame_height, spec.background_y),
          u(static_cast<size_t>(frame_width / 2) * (frame_height / 2), spec.background_u),
          v(static_cast<size_t>(frame_width / 2) * (frame_height / 2), spec.background_v), width(frame_width),
          height(frame_height)
    {
        if (spec.paint)
        {
            spec.paint(frame, frame_width, frame_height, y, u, v);
            return;
        }
        // The square starts again at the left before it would leave the picture: at width 256
        // travel is 224, so frame 27 stands at 216 and frame 28 at 0. A picture no wider than the
        // square gets travel 1, which keeps left at 0.
        const int travel = spec.width > SQUARE ? spec.width - SQUARE : 1;
        const int left = (frame * 8) % travel;
        for (int row = 16; row < 16 + SQUARE && row < frame_height; ++row)
        {
            for (int column = left; column < left + SQUARE && column < frame_width; ++column)
            {
                // 235 is white in limited range and 128 is neutral chroma; each chroma sample
                // covers a 2 x 2 block of pixels, so it is written repeatedly with the same value.
                y[static_cast<size_t>(row) * frame_width + column] = 235;
                u[static_cast<size_t>(row / 2) * (frame_width / 2) + column / 2] = 128;
                v[static_cast<size_t>(row / 2) * (frame_width / 2) + column / 2] = 128;
            }
        }
    }

    // The buffer borrows the vectors' memory, so this Picture must live until the encoder has
    // taken the frame.
    void Fill(th_ycbcr_buffer buffer)
    {
        buffer[0].width = width;
        buffer[0].height = height;
        buffer[0].stride = width;
        buffer[0].data = y.data();
        for (int plane = 1; plane < 3; ++plane)
        {
            buffer[plane].width = width / 2;
            buffer[plane].height = height / 2;
            buffer[plane].stride = width / 2;
        }
        buffer[1].data = u.data();
        buffer[2].data = v.data();
    }
};

// The tone's Vorbis encoder, writing into its own logical stream.
class ToneTrack
{
  public:
    ToneTrack(const FilmSpec& spec) : spec_(spec)
    {
        vorbis_info_init(&info_);
        ok_ = vorbis_encode_init_vbr(&info_, 1, spec.sample_rate, 0.1f) == 0;
        vorbis_comment_init(&comment_);
        // The analysis state exists only if the encoder accepted the settings; the destructor
        // tests the same flag, so it clears just what was set up.
        if (ok_)
        {
            vorbis_analysis_init(&dsp_, &info_);
            vorbis_block_init(&dsp_, &block_);
        }
        ogg_stream_init(&stream_, 2);
    }
    ~ToneTrack()
    {
        // Torn down in reverse dependency order: the block belongs to the analysis state, which
        // refers to info_, so info_ goes last.
        ogg_stream_clear(&stream_);
        if (ok_)
        {
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
        }
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    bool ok() const { return ok_; }

    // Puts the identification header alone on its page and leaves the other two headers queued.
    // MakeFilm can thus write both streams' first pages ahead of any further header; Headers must
    // follow before the first Write.
    void FirstPage(Bytes& out)
    {
        ogg_packet id, comments, books;
        vorbis_analysis_headerout(&dsp_, &comment_, &id, &comments, &books);
        ogg_stream_packetin(&stream_, &id);
        Flush(stream_, out);
        ogg_stream_packetin(&stream_, &comments);
        ogg_stream_packetin(&stream_, &books);
    }
    // Flushing here closes the header pages, so the sound data begins on a fresh page.
    void Headers(Bytes& out) { Flush(stream_, out); }

    // The tone for the next count samples (0 ends the stream).
    void Write(int count, Bytes& out)
    {
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp_, count);
            for (int i = 0; i < count; ++i)
            {
                // The phase comes from the running sample count, so the sine continues without a
                // jump from one call to the next.
                buffer[0][i] = 0.2f * static_cast<float>(std::sin(2.0 * PI * spec_.tone_hz * (written_ + i) /
                                                                  spec_.sample_rate));
            }
            written_ += count;
        }
        // A count of 0 tells libvorbis that the input has ended, which makes it release the
        // remaining blocks and mark the last packet.
        vorbis_analysis_wrote(&dsp_, count);
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1)
        {
            // The packet argument is null because the bitrate manager collects the block and hands
            // out finished packets below.
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0)
            {
                ogg_stream_packetin(&stream_, &packet);
            }
        }
        if (count == 0)
        {
            Flush(stream_, out);
        }
        else
        {
            Pages(stream_, out);
        }
    }

  private:
    // Held by reference: the spec must outlive the track.
    const FilmSpec& spec_;
    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state dsp_;
    vorbis_block block_;
    ogg_stream_state stream_;
    bool ok_ = false;
    long written_ = 0;
};

} // namespace

Bytes MakeFilm(const FilmSpec& spec)
{
    // Besides ruling out empty pictures, this keeps the frame rate's numerator from being a zero
    // divisor further down.
    if (spec.width <= 0 || spec.height <= 0 || spec.frames <= 0 || spec.fps_numerator <= 0 ||
        spec.fps_denominator <= 0)
    {
        return Bytes();
    }
    // Rounds up to the next multiple of 16: 250 becomes 256, and 256 stays as it is.
    const int frame_width = (spec.width + 15) & ~15;
    const int frame_height = (spec.height + 15) & ~15;
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>(frame_width);
    info.frame_height = static_cast<ogg_uint32_t>(frame_height);
    // The requested size is kept as the visible region, so a player crops the padding added by the
    // rounding.
    info.pic_width = static_cast<ogg_uint32_t>(spec.width);
    info.pic_height = static_cast<ogg_uint32_t>(spec.height);
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = static_cast<ogg_uint32_t>(spec.fps_numerator);
    info.fps_denominator = static_cast<ogg_uint32_t>(spec.fps_denominator);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    // With no target bitrate the quality decides, on Theora's scale of 0 to 63.
    info.target_bitrate = 0;
    info.quality = 48;
    // The low 6 bits of a granule position count the frames since the last keyframe;
    // ShiftPageGranule relies on the same shift.
    info.keyframe_granule_shift = GRANULE_SHIFT;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (encoder == nullptr)
    {
        return Bytes();
    }
    ToneTrack tone(spec);
    // A tone encoder that failed matters only when the film is to carry the tone.
    if (spec.vorbis_track && !tone.ok())
    {
        th_encode_free(encoder);
        return Bytes();
    }

    Bytes out;
    ogg_stream_state video;
    ogg_stream_init(&video, 1);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The first header alone on the first page, then every stream's first page, then the other headers.
    if (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        ogg_stream_packetin(&video, &packet);
        Flush(video, out);
    }
    if (spec.vorbis_track)
    {
        tone.FirstPage(out);
    }
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        ogg_stream_packetin(&video, &packet);
    }
    Flush(video, out);
    if (spec.vorbis_track)
    {
        tone.Headers(out);
    }
    th_comment_clear(&comment);

    // At 22050 Hz and 25/1 frames a second each frame brings 882 samples.
    const int samples_per_frame = spec.sample_rate * spec.fps_denominator / spec.fps_numerator;
    for (int frame = 0; frame < spec.frames; ++frame)
    {
        Picture picture(spec, frame_width, frame_height, frame);
        th_ycbcr_buffer buffer;
        picture.Fill(buffer);
        th_encode_ycbcr_in(encoder, buffer);
        // The flag lets the encoder mark the final packet as the end of the stream.
        const int last = frame + 1 == spec.frames ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0)
        {
            ogg_stream_packetin(&video, &packet);
        }
        // One page a frame, so that tests can cut or change single frames.
        Flush(video, out);
        if (spec.vorbis_track)
        {
            tone.Write(samples_per_frame, out);
        }
    }
    Flush(video, out);
    if (spec.vorbis_track)
    {
        tone.Write(0, out);
    }
    ogg_stream_clear(&video);
    th_encode_free(encoder);
    return out;
}

Bytes MakeToneSample(float seconds, float hz, int sample_rate)
{
    const int count = static_cast<int>(seconds * static_cast<float>(sample_rate));
    std::vector<int16_t> samples(static_cast<size_t>(count > 0 ? count : 0));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // 6553 is a fifth of the 16-bit maximum, 32767.
        samples[i] =
            static_cast<int16_t>(6553.0 * std::sin(2.0 * PI * hz * static_cast<double>(i) / sample_rate));
    }
    return media_writer::encodeOggVorbis(samples, 1, sample_rate);
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// Walks from page to page by computed length and stops at the first place without the "OggS" mark
// or with a cut-off header. A header has 27 fixed bytes, then one length byte per segment: three
// segments of 255, 255 and 10 give a body of 520 and a page of 550 bytes.
std::vector<PageSpan> ListPages(const Bytes& file)
{
    std::vector<PageSpan> pages;
    size_t at = 0;
    while (at + 27 <= file.size() && std::memcmp(&file[at], "OggS", 4) == 0)
    {
        const size_t segments = file[at + 26];
        if (at + 27 + segments > file.size())
        {
            break;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
        {
            body += file[at + 27 + i];
        }
        PageSpan page;
        page.offset = at;
        page.size = 27 + segments + body;
        page.serial = 0;
        page.granule = 0;
        for (int i = 0; i < 4; ++i)
        {
            // Ogg's numbers are little-endian, so byte i supplies bits 8i and up.
            page.serial |= static_cast<uint32_t>(file[at + 14 + i]) << (8 * i);
        }
        uint64_t granule = 0;
        for (int i = 0; i < 8; ++i)
        {
            granule |= static_cast<uint64_t>(file[at + 6 + i]) << (8 * i);
        }
        page.granule = static_cast<int64_t>(granule);
        pages.push_back(page);
        at += page.size;
    }
    return pages;
}

// offset and size must be those of one whole page, as ListPages reports them. The ogg_page merely
// points into file, so libogg writes the new CRC straight into it.
void FixPageChecksum(Bytes& file, size_t offset, size_t size)
{
    ogg_page page;
    // The CRC is defined over the page with its own four bytes set to zero.
    std::memset(&file[offset + 22], 0, 4);
    page.header = &file[offset];
    page.header_len = 27 + file[offset + 26];
    page.body = &file[offset] + page.header_len;
    page.body_len = static_cast<long>(size) - page.header_len;
    ogg_page_checksum_set(&page);
}

void ShiftPageGranule(Bytes& file, const PageSpan& page, uint64_t frames)
{
    // Only the keyframe part moves: keyframe 10 plus 3 frames is 643, and shifting by 5 gives 963,
    // keyframe 15 plus 3. The start value comes from the span, not from the file, so repeating a
    // call with the same span does not add up.
    const uint64_t granule = static_cast<uint64_t>(page.granule) + (frames << GRANULE_SHIFT);
    for (int i = 0; i < 8; ++i)
    {
        file[page.offset + 6 + static_cast<size_t>(i)] = static_cast<uint8_t>(granule >> (8 * i));
    }
    FixPageChecksum(file, page.offset, page.size);
}

} // namespace film_writer
