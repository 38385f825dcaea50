/*
 * Builds boxes, cylinders and frustums as an indexed triangle list that grows with each call, so
 * several shapes can share one pair of arrays. Box faces and cylinder sides are made as four
 * corners and handed to quad, while the caps append their own triangles; both paths get their
 * vertices through add. Faces and segments do not share vertices, so a corner can carry a
 * different normal and texture position for each of them. Cylinders are worked out upright in
 * local axes and turned into the world by a Frame.
 */
#include "tools/demo_content/mesh_builder.h"

namespace demo_content
{

namespace
{

const float PI = 3.14159265f;

// The world direction of a cylinder's local axes: local y runs along the cylinder's axis.
struct Frame
{
    Vec3 x, y, z;

    // Only turns the point; the caller adds the centre.
    Vec3 apply(Vec3 local) const { return x * local.x + y * local.y + z * local.z; }
};

// Each set of axes is right-handed (x cross y gives z), so turning a shape keeps the winding of
// its triangles; a mirrored set would turn the faces inside out. With AXIS_X, local (0, 1, 0)
// becomes (1, 0, 0), so the high end lies towards +x.
Frame frame_of(Axis axis)
{
    switch (axis)
    {
    case AXIS_X:
        return {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    case AXIS_Z:
        return {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    default:
        return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    }
}

// Texture coordinates that follow the surface's own directions, anchored in the world.
void world_coordinates(Vertex& vertex, float tile)
{
    // With a tile of 2, a point 3 units along the tangent gets u = 1.5. The tile is a divisor and
    // must not be 0.
    vertex.u = dot(vertex.position, vertex.tangent) / tile;
    vertex.v = dot(vertex.position, vertex.bitangent) / tile;
}

} // namespace

uint32_t MeshBuilder::add(const Vertex& vertex)
{
    vertices_.push_back(vertex);
    return static_cast<uint32_t>(vertices_.size() - 1);
}

// Expects the corners counter-clockwise as seen from outside. Cutting along 0-2 gives the
// triangles 0 1 2 and 0 2 3, which both keep that order.
void MeshBuilder::quad(const Vertex corners[4])
{
    uint32_t first = add(corners[0]);
    add(corners[1]);
    add(corners[2]);
    add(corners[3]);
    for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(first + corner);
}

void MeshBuilder::box(Vec3 centre, Vec3 size, float tile)
{
    struct Face
    {
        Vec3 normal, tangent;
    };
    // The bitangent of each face is normal x tangent, which points up on the side faces.
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}},  {{0, 0, -1}, {-1, 0, 0}},
    };
    const Vec3 half = size * 0.5f;
    for (const Face& face : faces)
    {
        const Vec3 bitangent = cross(face.normal, face.tangent);
        // Since tangent x bitangent is the normal, this order runs counter-clockwise from outside,
        // as quad needs.
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        Vertex corners[4];
        for (int k = 0; k < 4; ++k)
        {
            // The three directions are unit axes at right angles, so each component of offset is 1
            // or -1. For size (2, 4, 6) the first corner of the +x face has offset (1, -1, 1) and
            // lies at centre + (1, -2, 3).
            const Vec3 offset = face.normal + face.tangent * signs[k][0] + bitangent * signs[k][1];
            corners[k].position = centre + Vec3{offset.x * half.x, offset.y * half.y, offset.z * half.z};
            corners[k].normal = face.normal;
            corners[k].tangent = face.tangent;
            corners[k].bitangent = bitangent;
            world_coordinates(corners[k], tile);
        }
        quad(corners);
    }
}

void MeshBuilder::cylinder(Vec3 centre, float radius, float top_radius, float length, Axis axis, int segments,
                           float tile)
{
    const Frame frame = frame_of(axis);
    const float half = length * 0.5f;
    // How far the side's normal leans towards the high end: radius 2, top_radius 1 and length 4
    // give 0.25. A length of 0 has no slant to divide by and takes 0.
    const float slope = length > 0.0f ? (radius - top_radius) / length : 0.0f;
    const float mean_radius = (radius + top_radius) * 0.5f;
    for (int s = 0; s < segments; ++s)
    {
        // The last segment ends at 2 PI, not back at 0, so u keeps rising up to the seam instead
        // of running backwards through the pattern.
        const float a0 = 2.0f * PI * s / segments, a1 = 2.0f * PI * (s + 1) / segments;
        Vertex corners[4];
        // The angle turns from +x towards +z, so seen from outside the later angle stands on the left.
        const float angles[4] = {a1, a0, a0, a1};
        const bool top[4] = {false, false, true, true};
        for (int k = 0; k < 4; ++k)
        {
            const float c = std::cos(angles[k]), n = std::sin(angles[k]);
            const float r = top[k] ? top_radius : radius;
            const Vec3 local{c * r, top[k] ? half : -half, n * r};
            corners[k].position = centre + frame.apply(local);
            corners[k].normal = normalised(frame.apply(Vec3{c, slope, n}));
            corners[k].tangent = frame.apply(Vec3{-n, 0, c});
            // The reverse of the box's order, because the tangent here points to the later angle,
            // on the left; the bitangent still points to the high end.
            corners[k].bitangent = normalised(cross(corners[k].tangent, corners[k].normal));
            // Round the side: u by the arc length, so that the pattern keeps its size.
            corners[k].u = angles[k] * mean_radius / tile;
            corners[k].v = (top[k] ? length : 0.0f) / tile;
        }
        quad(corners);
    }
    for (int end = 0; end < 2; ++end)
    {
        const float r = end == 1 ? top_radius : radius;
        const Vec3 normal = frame.apply(Vec3{0, end == 1 ? 1.0f : -1.0f, 0});
        Vertex middle;
        middle.position = centre + normal * half;
        middle.normal = normal;
        middle.tangent = frame.x;
        middle.bitangent = cross(normal, frame.x);
        world_coordinates(middle, tile);
        for (int s = 0; s < segments; ++s)
        {
            const float a0 = 2.0f * PI * s / segments, a1 = 2.0f * PI * (s + 1) / segments;
            Vertex rim[2];
            const float angles[2] = {a0, a1};
            for (int k = 0; k < 2; ++k)
            {
                // The copy gives the rim the cap's flat normal and its tangents, which the side's
                // vertices could not supply.
                rim[k] = middle;
                rim[k].position =
                    middle.position + frame.apply(Vec3{std::cos(angles[k]) * r, 0, std::sin(angles[k]) * r});
                world_coordinates(rim[k], tile);
            }
            // Turning from local +x towards +z looks clockwise from above, hence the swapped rim
            // corners at the top.
            const uint32_t m = add(middle);
            const uint32_t first = add(rim[0]);
            const uint32_t second = add(rim[1]);
            // The top cap is seen from above, the bottom cap from below.
            if (end == 1)
                indices_.insert(indices_.end(), {m, second, first});
            else
                indices_.insert(indices_.end(), {m, first, second});
        }
    }
}

} // namespace demo_content
