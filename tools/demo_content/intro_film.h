#pragma once

// The intro film (films\intro.ogv): 256 x 256 at 25 frames a second for 4 seconds, the title "The Locked
// Hall" fading in over a dark night blue, then a line under it; the film carries a 440 Hz tone beside the
// picture. Its sound track, which the Film component plays, is the same tone as a sample of its own
// (samples\intro_tone.esa).

#include "tools/demo_content/output_folder.h"
#include "tools/media_writer/font_renderer.h"

namespace demo_content
{

bool make_intro_film(const media_writer::Face& title_face, const OutputFolder& out);

} // namespace demo_content
