// The content maker's solids: every triangle faces the way its normals point, out of the solid, so that no
// face of a model is culled from the side it is seen; normals are unit length and tangents lie in the
// surface; texture coordinates are anchored in the world, so that boxes side by side continue one pattern.

#include "tools/demo_content/mesh_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace demo_content;

float Length(Vec3 v)
{
    return std::sqrt(dot(v, v));
}

// Every triangle turns counter-clockwise seen from outside: its face normal agrees with its vertices'
// normals and points away from the solid's centre.
void ExpectOutwardFaces(const MeshBuilder& mesh, Vec3 centre)
{
    const std::vector<Vertex>& v = mesh.vertices();
    const std::vector<uint32_t>& index = mesh.indices();
    ASSERT_EQ(index.size() % 3, 0u);
    ASSERT_FALSE(index.empty());
    for (size_t t = 0; t < index.size(); t += 3)
    {
        SCOPED_TRACE(t / 3);
        const Vertex &a = v[index[t]], &b = v[index[t + 1]], &c = v[index[t + 2]];
        const Vec3 face = cross(b.position - a.position, c.position - a.position);
        ASSERT_GT(Length(face), 0.0f) << "a degenerate triangle";
        const Vec3 middle = (a.position + b.position + c.position) * (1.0f / 3);
        EXPECT_GT(dot(face, middle - centre), 0.0f) << "the triangle faces into the solid";
        for (const Vertex* corner : {&a, &b, &c})
        {
            EXPECT_GT(dot(face, corner->normal), 0.0f) << "the triangle turns against its normals";
            EXPECT_NEAR(Length(corner->normal), 1.0f, 1e-4f);
            EXPECT_NEAR(dot(corner->normal, corner->tangent), 0.0f, 1e-4f);
        }
    }
}

TEST(MeshBuilder, BoxesAndRoundSolidsOnEveryAxisFaceOutwards)
{
    struct Solid
    {
        const char* what;
        Axis axis;
        float radius, top;
    };
    const Solid solids[] = {
        {"upright cylinder", AXIS_Y, 0.5f, 0.5f},       {"cylinder along x", AXIS_X, 0.3f, 0.3f},
        {"cylinder along z", AXIS_Z, 0.2f, 0.2f},       {"widening bowl", AXIS_Y, 0.16f, 0.34f},
        {"narrowing cone along z", AXIS_Z, 0.4f, 0.1f},
    };
    const Vec3 centre{1, 2, -3};
    for (const Solid& solid : solids)
    {
        SCOPED_TRACE(solid.what);
        MeshBuilder mesh;
        mesh.cylinder(centre, solid.radius, solid.top, 0.6f, solid.axis, 12, 1.0f);
        ExpectOutwardFaces(mesh, centre);
    }
    SCOPED_TRACE("box");
    MeshBuilder box;
    box.box(centre, Vec3{0.5f, 2, 1.2f}, 1.0f);
    EXPECT_EQ(box.vertices().size(), 24u);
    ExpectOutwardFaces(box, centre);
}

TEST(MeshBuilder, BoxesSideBySideContinueTheirTexture)
{
    // Two wall pieces meeting at x = 0: the front faces' u runs on across the seam, one repeat per tile.
    MeshBuilder wall;
    wall.box(Vec3{-1, 1, 0}, Vec3{2, 2, 0.2f}, 0.5f);
    wall.box(Vec3{1, 1, 0}, Vec3{2, 2, 0.2f}, 0.5f);
    int front = 0;
    for (const Vertex& vertex : wall.vertices())
        if (vertex.normal.z > 0.5f)
        {
            ++front;
            EXPECT_NEAR(vertex.u, vertex.position.x / 0.5f, 1e-5f);
            EXPECT_NEAR(vertex.v, vertex.position.y / 0.5f, 1e-5f);
        }
    EXPECT_EQ(front, 8);
}

} // namespace
