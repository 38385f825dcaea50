#pragma once

// Test and demo films made with libtheora's encoder: an Ogg file with a Theora stream of a moving picture
// (a flat background with a bright square that moves to the right frame by frame, or a picture the spec
// paints) and, beside it, a Vorbis
// stream of a tone, which the engine's player ignores. Every frame has a page of its own. The sound track a
// Film component plays is a separate sample: MakeToneSample gives it as an Ogg Vorbis file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace film_writer
{

typedef std::vector<uint8_t> Bytes;

struct FilmSpec
{
    int width = 256; // the picture; the encoded frame is rounded up to whole 16-pixel blocks
    int height = 256;
    int fps_numerator = 25;
    int fps_denominator = 1;
    int frames = 25;
    // The background in Y'CbCr (limited range): a strong red by default.
    uint8_t background_y = 85;
    uint8_t background_u = 103;
    uint8_t background_v = 203;
    bool vorbis_track = true;
    float tone_hz = 440.0f;
    int sample_rate = 22050;
    // When set, paints each frame's planes instead of the moving square: frame number, the encoded frame's
    // width and height (whole 16-pixel blocks), then the Y' plane (width x height) and the Cb and Cr planes
    // (half width x half height), which arrive filled with the background.
    std::function<void(int, int, int, std::vector<uint8_t>&, std::vector<uint8_t>&, std::vector<uint8_t>&)>
        paint;
};

// The whole film file; empty when the encoder refuses the spec.
Bytes MakeFilm(const FilmSpec& spec);

// A mono Ogg Vorbis file of a sine tone of the length at a fifth of full scale; empty on failure.
Bytes MakeToneSample(float seconds, float hz, int sample_rate = 22050);

bool WriteFile(const std::string& path, const Bytes& bytes);

// The Ogg pages of a film file: where each starts and how long it is (header and body), for tests that cut
// or change single pages.
struct PageSpan
{
    size_t offset;
    size_t size;
    uint32_t serial;
    int64_t granule;
};
std::vector<PageSpan> ListPages(const Bytes& file);

// Recomputes the CRC of the page at offset after its bytes were changed.
void FixPageChecksum(Bytes& file, size_t offset, size_t size);

// Moves the page's granule position on by that many frames (its keyframe part), checksum fixed: the page
// then claims its frames that much later.
void ShiftPageGranule(Bytes& file, const PageSpan& page, uint64_t frames);

} // namespace film_writer
