#pragma once

// A model of the demo as its source describes it: meshes made of boxes and cylinders, each with one
// material, optionally hung under another mesh and turning about a pivot, and the animations that move them.
//
//   model NAME
//   mesh NAME MATERIAL [parent MESH] [pivot X Y Z]
//   box CX CY CZ SX SY SZ [tile T]
//   cylinder CX CY CZ RADIUS LENGTH [axis x|y|z] [top RADIUS] [segments N] [tile T]
//   animation NAME frames N fps F
//   swing MESH axis x|y|z DEGREES [phase DEGREES]     (a swing to and fro about the mesh's pivot per cycle)
//   bob MESH HEIGHT                                    (up and down twice per cycle)
//
// Shapes belong to the mesh above them, swings and bobs to the animation above them.

#include "tools/demo_content/mesh_builder.h"
#include "tools/demo_content/source_lines.h"

#include <string>
#include <vector>

namespace demo_content
{

struct MeshSource
{
    std::string name;
    std::string material;
    std::string parent; // empty: directly under the model
    Vec3 pivot;
    MeshBuilder shapes;
};

struct Motion
{
    std::string mesh;
    bool bob = false;
    Axis axis = AXIS_X;
    float amount = 0; // degrees of a swing, units of a bob
    float phase = 0;  // degrees
};

struct AnimationSource
{
    std::string name;
    int frames = 0;
    float fps = 0;
    std::vector<Motion> motions;
};

struct ModelSource
{
    std::string name;
    std::vector<MeshSource> meshes;
    std::vector<AnimationSource> animations;

    const MeshSource* find_mesh(const std::string& mesh) const;
};

// False (with a message naming the line) when the source is not a whole model.
bool read_model(const std::vector<SourceLine>& lines, ModelSource& model);

} // namespace demo_content
