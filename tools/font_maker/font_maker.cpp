// font_maker DATA_FOLDER MONO_TTF SANS_TTF : renders system fonts into the engine's two text resources:
//   core/font2.dds      the overlay font: 16 x 16 cells of 64 x 64 texels with a mipmap chain (big cells for
//   big
//                       texts such as "No Camera", the chain for the small help lines), byte value c in
//                       column c mod 16
//   and
//                       row c / 16, rows counted from the top of the picture; the overlay text reads v = 1 at
//                       the top, so the picture is stored bottom row first. Glyphs are centred in their cells
//                       with an advance of half a cell (the overlay's spacing), white with a dark drop
//                       shadow.
//   fonts/Velmoth.efo   a bitmap font of the proportional face: codes 32-126 and 160-255, one glyph rectangle
//                       of a line's height and the glyph's advance each, on a 512 x 512 picture.
// Byte values and codes from 160 on are the Latin-1 characters of the same number.

#include "tools/image_maker/dds_pixels.h"
#include "tools/image_maker/output_files.h"
#include "tools/media_writer/font_renderer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using image_maker::Bgra;
using media_writer::Coverage;
using media_writer::Face;
using texture_writer::Bytes;

const int GRID_CELL = 64;
const int GRID_SIZE = GRID_CELL * 16;
const float GRID_EM = 52.0f;  // a monospaced advance of about 0.6 em is then half a cell
const int GRID_BASELINE = 48; // from the top of a cell

Bgra overlayGrid(const Face& mono)
{
    Coverage cover(GRID_SIZE, GRID_SIZE);
    const float scale = stbtt_ScaleForMappingEmToPixels(&mono.info, GRID_EM);
    for (int c = 33; c < 256; ++c)
    {
        if (c >= 127 && c < 161)
        {
            continue; // control codes and the no-break space stay empty
        }
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&mono.info, c, &advance, &bearing);
        const int left = (c % 16) * GRID_CELL, top = (c / 16) * GRID_CELL;
        const int pen = left + (GRID_CELL - static_cast<int>(std::lround(advance * scale))) / 2;
        media_writer::drawGlyph(mono, scale, c, pen, top + GRID_BASELINE, left, top, left + GRID_CELL,
                                top + GRID_CELL, cover);
    }
    return media_writer::shade(cover, true);
}

Bytes fontGrid(const Bgra& grid)
{
    const std::vector<Bgra> chain = image_maker::mipChain(grid);
    return image_maker::writeBgraDds(chain, static_cast<uint32_t>(chain.size()), false, true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: font_maker DATA_FOLDER MONO_TTF SANS_TTF\n");
        return 2;
    }
    Face mono, sans;
    if (!media_writer::loadFace(argv[2], mono) || !media_writer::loadFace(argv[3], sans))
    {
        return 1;
    }
    const std::string folder = argv[1];
    image_maker::makeFolders(folder, {"core", "fonts"});
    auto save = [](const std::string& path, const Bytes& bytes)
    { return image_maker::writeOutput("font_maker", path, bytes); };
    Bytes efo;
    const bool ok = save(folder + "/core/font2.dds", fontGrid(overlayGrid(mono))) &&
                    media_writer::renderBitmapFont(sans, media_writer::BitmapFontLayout(), efo) &&
                    save(folder + "/fonts/Velmoth.efo", efo);
    return ok ? 0 : 1;
}
