#pragma once

// The files of one model: its geometry, its scene graph (a Model with one Mesh per source mesh, nested as
// the source hangs them, each mesh naming its material) and its animations. Every mesh of the model has an
// entity in every animation, still ones included, since a node that an animation does not name would follow
// the animation's first entity.

#include "tools/demo_content/model_source.h"
#include "tools/model_writer/model_writer.h"

#include <string>

namespace demo_content
{

// The resource names the model's files are known by.
std::string geometry_name(const std::string& model);    // models\NAME.geo
std::string material_name(const std::string& material); // materials\demo\NAME.ema

model_writer::Bytes model_geometry(const ModelSource& model);
std::string model_scene_graph(const ModelSource& model);
model_writer::Bytes model_animation(const ModelSource& model, const AnimationSource& animation);

} // namespace demo_content
