#pragma once

// The geometry file ("EMO " or "R3OD", version 5): inverse bind matrices of the joints, vertex streams, the
// triangle index list and morph targets. The reader turns it into plain data in the layout that the vertex
// buffer takes, so that a Geometry resource only moves the result in and uploads it.
//
// The file is outside input: every count is checked against the bytes left before anything is sized by it,
// and a triangle or morph index at or past the vertex count, or a joint past the joint matrices, refuses the
// file, so that skinning, drawing and ray tests may index with the values unchecked.

#include "engine/render/formats/format_error.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formats
{

// The per-vertex data that skinning leaves alone (48 bytes, the last region of the vertex block).
struct StaticVertex
{
    float texCoords0[2];
    // Joint index x 3 each: the first of the joint's three rows in a Model's skinning rows.
    uint32_t jointRows[4];
    float weights[4];
    float texCoords1[2];
};
static_assert(sizeof(StaticVertex) == 48, "StaticVertex is the vertex buffer's 48-byte record");

// One block of count x 96 bytes in the vertex buffer's layout: positions, normals, tangents and bitangents
// (12 bytes a vertex each, in that order), then one StaticVertex a vertex. Zero-filled at creation, but every
// weight set is 1, 0, 0, 0.
class GeometryVertexData
{
  public:
    static const uint32_t kBytesPerVertex = 96;

    GeometryVertexData() = default;
    explicit GeometryVertexData(uint32_t count);

    uint32_t count() const { return count_; }
    uint64_t byteSize() const { return block_.size(); }
    const void* bytes() const { return block_.data(); }

    Vec3* positions() { return region<Vec3>(0); }
    Vec3* normals() { return region<Vec3>(12); }
    Vec3* tangents() { return region<Vec3>(24); }
    Vec3* bitangents() { return region<Vec3>(36); }
    StaticVertex* statics() { return region<StaticVertex>(48); }
    const Vec3* positions() const { return region<const Vec3>(0); }
    const Vec3* normals() const { return region<const Vec3>(12); }
    const Vec3* tangents() const { return region<const Vec3>(24); }
    const Vec3* bitangents() const { return region<const Vec3>(36); }
    const StaticVertex* statics() const { return region<const StaticVertex>(48); }

  private:
    // Null for an empty block, so that no caller takes a pointer past the end for a real one.
    template <typename T> T* region(uint64_t bytesPerVertexBefore) const
    {
        if (count_ == 0)
            return nullptr;
        return reinterpret_cast<T*>(const_cast<unsigned char*>(block_.data()) +
                                    bytesPerVertexBefore * count_);
    }

    uint32_t count_ = 0;
    std::vector<unsigned char> block_;
};

struct MorphDiff
{
    uint32_t vertexIndex = 0;
    Vec3 position;
    Vec3 normal;
    Vec3 tangent;
    Vec3 bitangent;
};

struct MorphTarget
{
    std::string name;
    std::vector<MorphDiff> diffs;
};

struct GeometryFileData
{
    GeometryVertexData vertices;
    // Three a triangle, in file order.
    std::vector<uint32_t> indices;
    // The inverse bind matrix of every joint; one identity matrix when the file has no joints.
    std::vector<Matrix4> jointMatrices;
    std::vector<MorphTarget> morphTargets;
    // Texts to queue as warnings after "Geometry resource '%s': ", in the order they arose.
    std::vector<std::string> warnings;
};

// Index lists shorter than this are drawn from 16-bit indices.
const uint32_t kShortIndexLimit = 65000;

// Fills data from a whole file. On failure data is empty but for the warnings met before the fault, and error
// holds the text to queue after "Geometry resource '%s': " (after those warnings).
bool readGeometryFile(const uint8_t* bytes, uint64_t size, GeometryFileData& data, FormatError& error);

// The low 16 bits of every index, for an index buffer of 16-bit values.
std::vector<uint16_t> shortIndexCopy(const std::vector<uint32_t>& indices);

} // namespace formats
