#pragma once

// The demo's title films: 256 x 256 at 25 frames a second for 4 seconds, a title fading in over a dark night
// blue, then a line under it; each film carries a tone beside the picture. Its sound track, which the Film
// component plays, is the same tone as a sample of its own. The intro (films\intro.ogv with
// samples\intro_tone.esa) opens the game at 440 Hz, the ending (films\ending.ogv with
// samples\ending_tone.esa) closes it at 330 Hz.

#include "tools/demo_content/output_folder.h"
#include "tools/media_writer/font_renderer.h"

#include <string>

namespace demo_content
{

struct TitleFilm
{
    std::string name; // the film's and its sample's names: films\<name>.ogv, samples\<name>_tone.esa
    std::string title;
    std::string line;
    float tone_hz;
};

// The films of the demo, in the order the game plays them.
const TitleFilm& intro_film();
const TitleFilm& ending_film();

bool make_title_film(const media_writer::Face& title_face, const TitleFilm& film, const OutputFolder& out);

} // namespace demo_content
