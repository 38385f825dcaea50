// placeholder_models DATA_FOLDER : writes the engine's placeholder and proxy models into the data folder:
//   core/box.geo         one box geometry, x and z from -0.5 to 0.5, y from 0 to 1
//   core/NoModel.emo     the box in the checker material, shown for a missing model
//   core/NotLoaded.emo   the box in the loading material, shown while a model loads
//   core/ProxyBox.emo    the box in the proxy material (proxy geometry)
//   core/SpotBox.emo     the box in the spot material (spot receivers)
// The box stands on its base so that the proxy handlers' placements (a grid slab just below the floor, a
// shape centred on its entity) come out as they expect.

#include "tools/image_maker/output_files.h"
#include "tools/model_writer/model_writer.h"

#include <cstdio>
#include <string>

namespace
{

const char* const BOX_GEOMETRY = "core\\box.geo";

// The one-mesh model text with the model lifted by half a unit, so that the centred box stands on y = 0.
std::string standingBoxModel(const std::string& name, const std::string& material,
                             const model_writer::GeometrySpec& box)
{
    std::string xml = model_writer::singleMeshModelXml(name, BOX_GEOMETRY, material, box.vertexCount,
                                                       static_cast<uint32_t>(box.indices.size()));
    const std::string open = "<Model ";
    xml.insert(open.size(), "ty=\"0.5\" ");
    return xml;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: placeholder_models DATA_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    image_maker::makeFolders(folder, {"core"});
    auto save = [](const std::string& path, const std::string& text)
    {
        return image_maker::writeOutput("placeholder_models", path,
                                        std::vector<uint8_t>(text.begin(), text.end()));
    };

    const model_writer::GeometrySpec box = model_writer::boxGeometry(0.5f, 0.5f, 0.5f);
    const model_writer::Bytes geometry = model_writer::writeGeometry(box);
    struct Model
    {
        const char* file;
        const char* name;
        const char* material;
    };
    const Model models[] = {
        {"core/NoModel.emo", "NoModel", "core\\Checker.ema"},
        {"core/NotLoaded.emo", "NotLoaded", "core\\NotLoaded.ema"},
        {"core/ProxyBox.emo", "ProxyBox", "materials\\proxy.ema"},
        {"core/SpotBox.emo", "SpotBox", "materials\\spot.ema"},
    };
    bool ok = image_maker::writeOutput("placeholder_models", folder + "/core/box.geo", geometry);
    for (const Model& model : models)
    {
        ok = ok && save(folder + "/" + model.file, standingBoxModel(model.name, model.material, box));
    }
    return ok ? 0 : 1;
}
