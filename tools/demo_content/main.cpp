// demo_content_maker SOURCE_FOLDER DATA_FOLDER FONT_FOLDER : makes every file of the demo adventure's content
// from its sources (demo/content) into the game's data folder (the build tree's demo/DataPC):
//   surfaces.txt        -> textures/demo/*.dds and materials/demo/*.ema
//   models/*.model      -> models/*.emo, models/*.geo and their animations models/*.ean
//   shaders/*.esh       -> shaders/demo/*.esh (copied)
//   particles/*.epa     -> particles/*.epa (copied)
//   sounds.txt          -> samples/*.esa
//   dubbing.txt         -> samples/Dubbing/*.esa
//   the pictures        -> images/*.png; the label font -> fonts/Demo.efo
//   the title films     -> films/intro_*.ogv and films/ending_*.ogv, one per language, with their tones
//                          samples/*_tone.esa
// FONT_FOLDER holds the DejaVu faces (fonts-dejavu-core). Then the list of resources a build declares is held
// against MANIFEST.txt of the sources, so that the published list stays the list made.

#include "tools/demo_content/model_output.h"
#include "tools/demo_content/output_folder.h"
#include "tools/demo_content/pictures.h"
#include "tools/demo_content/resource_list.h"
#include "tools/demo_content/sound_synth.h"
#include "tools/demo_content/source_lines.h"
#include "tools/demo_content/surfaces.h"
#include "tools/demo_content/title_film.h"
#include "tools/demo_content/voice_babble.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace
{

using namespace demo_content;
namespace fs = std::filesystem;

// The extension includes its dot and has to match exactly, case included. A folder that cannot be
// opened gives an empty list rather than an error, so the caller's loop simply does nothing.
// Subfolders are not searched.
std::vector<std::string> files_of(const fs::path& folder, const std::string& extension)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == extension)
            files.push_back(entry.path().string());
    // Directory order is left to the system, so sorting makes the order of the work and of the
    // resource list the same on each machine.
    std::sort(files.begin(), files.end());
    return files;
}

bool copy_file(const std::string& from, const std::string& to, const OutputFolder& out)
{
    std::ifstream in(from, std::ios::binary);
    // The extra parentheses round the first iterator keep the line from being read as the
    // declaration of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open has its fail bit set and no end-of-file bit, so it is caught
    // here. The iterators read past the stream's own flags, so an empty file still counts as good
    // and is written empty.
    if (!in.good() && !in.eof())
    {
        std::fprintf(stderr, "%s: cannot be read\n", from.c_str());
        return false;
    }
    return out.write(to, bytes);
}

// The surfaces' names, to check that every mesh names one.
std::set<std::string> surface_names(const std::vector<SourceLine>& lines)
{
    // The name is the second word of a line. Shorter lines are skipped and repeated names fall
    // together in the set.
    std::set<std::string> names;
    for (const SourceLine& line : lines)
        if (line.words.size() > 1)
            names.insert(line.words[1]);
    return names;
}

// Each model is read and all its meshes are checked before any of its files is written, so a wrong
// surface name leaves no half-made model. Models finished before it stay on disk. The scene graph
// and the animations go into the resource list, the geometry file does not.
bool make_models(const fs::path& source, const std::set<std::string>& surfaces, const OutputFolder& out,
                 ResourceList& made)
{
    for (const std::string& file : files_of(source / "models", ".model"))
    {
        std::vector<SourceLine> lines;
        ModelSource model;
        if (!read_source(file, lines) || !read_model(lines, model))
            return false;
        for (const MeshSource& mesh : model.meshes)
            if (surfaces.count(mesh.material) == 0)
            {
                std::fprintf(stderr, "%s: the mesh '%s' names the surface '%s', which surfaces.txt lacks\n",
                             file.c_str(), mesh.name.c_str(), mesh.material.c_str());
                return false;
            }
        if (!out.write(resource_path(geometry_name(model.name)), model_geometry(model)) ||
            !out.write_text("models/" + model.name + ".emo", model_scene_graph(model)))
            return false;
        made.add(model.name + ".emo", "emo");
        for (const AnimationSource& animation : model.animations)
        {
            if (!out.write("models/" + animation.name + ".ean", model_animation(model, animation)))
                return false;
            made.add(animation.name + ".ean", "ean");
        }
    }
    return true;
}

// Only the file name is carried over, under a fixed target folder. Particles are entered in the
// resource list, while shaders are copied without an entry.
bool copy_sources(const fs::path& source, const OutputFolder& out, ResourceList& made)
{
    for (const std::string& file : files_of(source / "shaders", ".esh"))
        if (!copy_file(file, "shaders/demo/" + fs::path(file).filename().string(), out))
            return false;
    for (const std::string& file : files_of(source / "particles", ".epa"))
    {
        const std::string name = fs::path(file).filename().string();
        if (!copy_file(file, "particles/" + name, out))
            return false;
        made.add(name, "epa");
    }
    return true;
}

// Handles the sounds and then the dubbing lines in the same way: parse the whole table, then write
// one sample file per entry. An error in a table stops the work before any of its samples is
// written.
bool make_sounds(const fs::path& source, const OutputFolder& out, ResourceList& made)
{
    std::vector<SourceLine> lines;
    std::vector<SoundWave> sounds;
    if (!read_source((source / "sounds.txt").string(), lines) || !read_sounds(lines, sounds))
        return false;
    for (const SoundWave& sound : sounds)
    {
        if (!out.write("samples/" + sound.name + ".esa", sample_file(sound.samples)))
            return false;
        made.add(sound.name + ".esa", "esa");
    }
    // The same vector is used for both tables, so the sound lines are dropped before the dubbing
    // lines are read.
    lines.clear();
    std::vector<DubbingLine> dubbing;
    if (!read_source((source / "dubbing.txt").string(), lines) || !read_dubbing(lines, dubbing))
        return false;
    for (const DubbingLine& line : dubbing)
    {
        if (!out.write("samples/Dubbing/" + line.name + ".esa", sample_file(line.samples)))
            return false;
        // The list takes a backslash between folder and name, as build files write it, although
        // the file itself was written with a forward slash.
        made.add("Dubbing\\" + line.name + ".esa", "esa");
    }
    return true;
}

// The font is rendered at 36 pixels to the em. If rendering fails, nothing is written and the font
// is not listed.
bool make_font(const media_writer::Face& face, const OutputFolder& out, ResourceList& made)
{
    media_writer::BitmapFontLayout layout;
    layout.emPixels = 36.0f;
    media_writer::Bytes font;
    if (!media_writer::renderBitmapFont(face, layout, font) || !out.write("fonts/Demo.efo", font))
        return false;
    made.add("Demo.efo", "efo");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: demo_content_maker SOURCE_FOLDER DATA_FOLDER FONT_FOLDER\n");
        return 2;
    }
    const fs::path source = argv[1];
    const OutputFolder out(argv[2]);
    const fs::path fonts = argv[3];
    media_writer::Face label_face, title_face;
    if (!media_writer::loadFace((fonts / "DejaVuSans-Bold.ttf").c_str(), label_face) ||
        !media_writer::loadFace((fonts / "DejaVuSerif-Bold.ttf").c_str(), title_face))
        return 1;

    std::vector<SourceLine> surfaces;
    ResourceList made;
    // The steps run from left to right and the first failure skips the rest, leaving the files
    // already made. surfaces.txt has to be read first, because the models are checked against its
    // names.
    const bool ok = read_source((source / "surfaces.txt").string(), surfaces) &&
                    make_surfaces(surfaces, out) && make_models(source, surface_names(surfaces), out, made) &&
                    copy_sources(source, out, made) && make_sounds(source, out, made) &&
                    make_font(label_face, out, made) && make_pictures(title_face, out) &&
                    make_title_film(title_face, intro_film(), out) &&
                    make_title_film(title_face, ending_film(), out);
    if (!ok)
        return 1;
    // make_pictures is not given the list, so its results are entered by hand: a picture added
    // there needs its name here too.
    for (const char* picture :
         {"key_icon.png", "gate_key_icon.png", "oiled_key_icon.png", "oil_can_icon.png", "pocket_icon.png",
          "branch_icon.png", "torch_icon.png", "menu_panel.dds", "spot.png", "end.png"})
        made.add(picture, "eim");
    // The films are entered here for the same reason. Each has one entry per title but a single
    // tone, so a film with two titles adds three entries.
    for (const TitleFilm* film : {&intro_film(), &ending_film()})
    {
        for (const FilmTitle& title : film->titles)
            made.add(film->film_name(title), "efi");
        made.add(film->name + "_tone.esa", "esa");
    }
    // A list that differs from the manifest makes the run fail with 1, even though all files have
    // been written by then. Wrong usage gives 2, so the two can be told apart.
    return made.matches((source / "MANIFEST.txt").string()) ? 0 : 1;
}
