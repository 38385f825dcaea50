#pragma once

// Triangles of simple solids with what lighting and texturing need: a normal, a tangent along u and a
// bitangent along v per vertex, counter-clockwise seen from outside. Texture coordinates are taken from the
// world position (one texture repeat per `tile` units), so that pieces of one surface built from several
// boxes, a wall round a door for example, continue each other's pattern.

#include "tools/demo_content/vec3.h"

#include <cstdint>
#include <vector>

namespace demo_content
{

struct Vertex
{
    Vec3 position, normal, tangent, bitangent;
    float u = 0, v = 0;
};

enum Axis
{
    AXIS_X,
    AXIS_Y,
    AXIS_Z
};

class MeshBuilder
{
  public:
    // An axis-aligned box of the given size centred on centre.
    void box(Vec3 centre, Vec3 size, float tile);
    // A round solid along the axis, centred on centre: radius at the low end, top_radius at the high end (a
    // cone or a frustum when they differ), closed by two caps.
    void cylinder(Vec3 centre, float radius, float top_radius, float length, Axis axis, int segments,
                  float tile);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

  private:
    void quad(const Vertex corners[4]);
    uint32_t add(const Vertex& vertex);

    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

} // namespace demo_content
