#pragma once

// The demo's title films: 256 x 256 at 25 frames a second for 4 seconds, a title fading in over a dark night
// blue (in two lines when it is long), then a line under it; each film carries a tone beside the picture. Its
// sound track, which the Film component plays, is the same tone as a sample of its own. A film is made once
// per language of the game, its title and line in that language (films\NAME_en.ogv, films\NAME_de.ogv), and
// the languages share the tone. The intro (films\intro_*.ogv with samples\intro_tone.esa) opens the game at
// 440 Hz, the ending (films\ending_*.ogv with samples\ending_tone.esa) closes it at 330 Hz.

#include "tools/demo_content/output_folder.h"
#include "tools/media_writer/font_renderer.h"

#include <string>
#include <vector>

namespace demo_content
{

struct FilmTitle
{
    std::string language; // the game's language code: en, de
    std::string title;    // UTF-8
    std::string line;
};

struct TitleFilm
{
    // The films' and their sample's names: films\<name>_<language>.ogv, samples\<name>_tone.esa.
    std::string name;
    std::vector<FilmTitle> titles;
    float tone_hz;

    std::string film_name(const FilmTitle& title) const { return name + "_" + title.language + ".ogv"; }
};

// The films of the demo, in the order the game plays them.
const TitleFilm& intro_film();
const TitleFilm& ending_film();

// The film of each language and the tone.
bool make_title_film(const media_writer::Face& title_face, const TitleFilm& film, const OutputFolder& out);

} // namespace demo_content
