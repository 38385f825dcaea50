#include "tools/demo_content/title_film.h"

#include "tools/demo_content/text_picture.h"
#include "tools/film_maker/film_writer.h"
#include "tools/media_writer/sample_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace demo_content
{

namespace
{

const int SIZE = 256;
const int FRAMES = 100;
// The title and its line keep this far from the picture's sides: a film fills the window, and the window's
// edges must not cut a letter off.
const float SIDE_MARGIN = 20.0f;

struct Rgb
{
    float r, g, b;
};

// Limited-range Y'CbCr of the BT.601 matrix, as the film's planes hold it.
void to_ycbcr(Rgb c, float& y, float& cb, float& cr)
{
    y = 16 + 65.481f * c.r + 128.553f * c.g + 24.966f * c.b;
    cb = 128 - 37.797f * c.r - 74.203f * c.g + 112.0f * c.b;
    cr = 128 + 112.0f * c.r - 93.786f * c.g - 18.214f * c.b;
}

uint8_t byte_of(float value)
{
    return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, value))));
}

// How far a part has faded in at a frame: 0 before `from`, 1 after `to`.
float fade(int frame, int from, int to)
{
    const float t = static_cast<float>(frame - from) / static_cast<float>(to - from);
    return std::min(1.0f, std::max(0.0f, t));
}

} // namespace

const TitleFilm& intro_film()
{
    static const TitleFilm film{"intro",
                                {{"en", "The Locked Hall", "a Velmoth adventure"},
                                 {"de", "Die verschlossene Halle", "ein Velmoth-Abenteuer"}},
                                440.0f};
    return film;
}

const TitleFilm& ending_film()
{
    static const TitleFilm film{"ending",
                                {{"en", "Out in the Open", "thank you for playing"},
                                 {"de", "Hinaus ins Freie", "danke f\u00fcrs Spielen"}},
                                330.0f};
    return film;
}

namespace
{

const float TITLE_EM = 30, LINE_EM = 16;
const int TITLE_BASELINE = 124, LINE_BASELINE = 156;

// The title whole when it fits the room at no less than 0.6 of its em, else broken in two at the space
// nearest its middle: a long title (as German ones are) would otherwise shrink to small print.
std::vector<std::string> title_lines(const media_writer::Face& face, const std::string& title, float room)
{
    const size_t middle = title.size() / 2;
    size_t split = std::string::npos;
    for (size_t at = title.find(' '); at != std::string::npos; at = title.find(' ', at + 1))
        if (split == std::string::npos ||
            (at > middle ? at - middle : middle - at) < (split > middle ? split - middle : middle - split))
            split = at;
    if (fitting_em(face, title, TITLE_EM, room) >= 0.6f * TITLE_EM || split == std::string::npos)
        return {title};
    return {title.substr(0, split), title.substr(split + 1)};
}

film_writer::Bytes title_film(const media_writer::Face& title_face, const FilmTitle& words, float tone_hz)
{
    media_writer::Coverage title(SIZE, SIZE), line(SIZE, SIZE);
    const float room = SIZE - 2 * SIDE_MARGIN;
    const std::vector<std::string> lines = title_lines(title_face, words.title, room);
    float em = TITLE_EM;
    for (const std::string& text : lines)
        em = std::min(em, fitting_em(title_face, text, TITLE_EM, room));
    // Two lines stand about the one line's baseline, and the line under the title moves down by half a step.
    const float step = 1.15f * em * static_cast<float>(lines.size() - 1);
    for (size_t i = 0; i < lines.size(); ++i)
        draw_centred_text(title_face, lines[i], em, SIZE / 2,
                          static_cast<int>(std::lround(TITLE_BASELINE - step / 2 + 1.15f * em * i)), title);
    draw_centred_text(title_face, words.line, fitting_em(title_face, words.line, LINE_EM, room), SIZE / 2,
                      static_cast<int>(std::lround(LINE_BASELINE + step / 2)), line);

    film_writer::FilmSpec spec;
    spec.width = spec.height = SIZE;
    spec.frames = FRAMES;
    spec.tone_hz = tone_hz;
    spec.paint = [&](int frame, int width, int height, std::vector<uint8_t>& y, std::vector<uint8_t>& u,
                     std::vector<uint8_t>& v)
    {
        const float title_in = fade(frame, 10, 60), line_in = fade(frame, 45, 85);
        std::vector<float> cb(static_cast<size_t>(width) * height), cr(cb.size());
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const float t = static_cast<float>(row) / height;
                Rgb c{0.02f + 0.04f * t, 0.02f + 0.03f * t, 0.07f + 0.06f * t};
                const float gold = title.at(column, row) * title_in;
                const float pale = line.at(column, row) * line_in;
                c = {c.r + (0.95f - c.r) * gold, c.g + (0.78f - c.g) * gold, c.b + (0.42f - c.b) * gold};
                c = {c.r + (0.8f - c.r) * pale, c.g + (0.8f - c.g) * pale, c.b + (0.85f - c.b) * pale};
                float luma = 0;
                const size_t i = static_cast<size_t>(row) * width + column;
                to_ycbcr(c, luma, cb[i], cr[i]);
                y[i] = byte_of(luma);
            }
        // Each chroma sample is the mean of the 2 x 2 pixels it covers.
        for (int row = 0; row < height / 2; ++row)
            for (int column = 0; column < width / 2; ++column)
            {
                float sum_b = 0, sum_r = 0;
                for (int k = 0; k < 4; ++k)
                {
                    const size_t i = static_cast<size_t>(row * 2 + k / 2) * width + column * 2 + k % 2;
                    sum_b += cb[i];
                    sum_r += cr[i];
                }
                u[static_cast<size_t>(row) * (width / 2) + column] = byte_of(sum_b / 4);
                v[static_cast<size_t>(row) * (width / 2) + column] = byte_of(sum_r / 4);
            }
    };
    return film_writer::MakeFilm(spec);
}

} // namespace

bool make_title_film(const media_writer::Face& title_face, const TitleFilm& made, const OutputFolder& out)
{
    const film_writer::FilmSpec spec;
    const film_writer::Bytes tone = film_writer::MakeToneSample(
        static_cast<float>(FRAMES) / spec.fps_numerator, made.tone_hz, spec.sample_rate);
    if (tone.empty() || !out.write("samples/" + made.name + "_tone.esa", media_writer::withEsaHeader(tone)))
    {
        std::fprintf(stderr, "demo_content: the tone of the film %s was refused\n", made.name.c_str());
        return false;
    }
    for (const FilmTitle& words : made.titles)
    {
        const film_writer::Bytes film = title_film(title_face, words, made.tone_hz);
        if (film.empty())
        {
            std::fprintf(stderr, "demo_content: the film's encoder refused %s\n",
                         made.film_name(words).c_str());
            return false;
        }
        if (!out.write("films/" + made.film_name(words), film))
            return false;
    }
    return true;
}

} // namespace demo_content
