// film_maker: writes a test or demo film, and optionally its sound track.
//   film_maker <film.ogv> [--size WxH] [--frames N] [--fps N] [--no-vorbis] [--tone <track.ogg> <seconds>]

#include "tools/film_maker/film_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Returns 2 for a bad command line, 1 when a file cannot be made and 0 on success. Options
// overwrite the spec's defaults, and nothing is written until all of them have been parsed.
int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: film_maker <film.ogv> [--size WxH] [--frames N] [--fps N] [--no-vorbis] "
                             "[--tone <track.ogg> <seconds>]\n");
        return 2;
    }
    film_writer::FilmSpec spec;
    std::string tone_path;
    float tone_seconds = 0.0f;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        // An option lacking its values, or a size such as "640x", fails its condition and falls
        // through to the error branch at the end.
        if (option == "--size" && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d", &spec.width, &spec.height) == 2)
        {
            ++i;
        }
        else if (option == "--frames" && i + 1 < argc)
        {
            // Text that is no number becomes 0, which MakeFilm refuses by returning an empty film.
            spec.frames = std::atoi(argv[++i]);
        }
        else if (option == "--fps" && i + 1 < argc)
        {
            // The denominator stays 1, so only whole frame rates can be asked for here.
            spec.fps_numerator = std::atoi(argv[++i]);
        }
        else if (option == "--no-vorbis")
        {
            spec.vorbis_track = false;
        }
        else if (option == "--tone" && i + 2 < argc)
        {
            tone_path = argv[i + 1];
            tone_seconds = static_cast<float>(std::atof(argv[i + 2]));
            i += 2;
        }
        else
        {
            std::fprintf(stderr, "film_maker: unknown or incomplete option %s\n", option.c_str());
            return 2;
        }
    }
    const film_writer::Bytes film = film_writer::MakeFilm(spec);
    if (film.empty() || !film_writer::WriteFile(argv[1], film))
    {
        std::fprintf(stderr, "film_maker: cannot make %s\n", argv[1]);
        return 1;
    }
    if (!tone_path.empty())
    {
        // Uses the spec's pitch and sample rate, so the track matches the tone inside the film. If
        // this step fails, the film already written stays.
        const film_writer::Bytes tone =
            film_writer::MakeToneSample(tone_seconds, spec.tone_hz, spec.sample_rate);
        if (tone.empty() || !film_writer::WriteFile(tone_path, tone))
        {
            std::fprintf(stderr, "film_maker: cannot make %s\n", tone_path.c_str());
            return 1;
        }
    }
    return 0;
}
