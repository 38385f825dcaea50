#pragma once

// Builds geometry files ("EMO ", version 5) and animation files ("EAN ", versions 2 to 4) in memory, field by
// field as the readers take them. Every count is written from the data it counts unless an override asks for
// another value, so that tests can also make files whose counts lie.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace model_writer
{

typedef std::vector<uint8_t> Bytes;

// Little-endian fields appended to a byte list.
class ByteWriter
{
  public:
    void u8(uint8_t value) { bytes.push_back(value); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void f32(float value);
    // The text in a field of exactly size bytes, NUL-padded; a longer text is cut and then has no NUL.
    void nameField(const std::string& text, size_t size = 256);
    void append(const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

    Bytes bytes;
};

// A vertex or morph stream: its id, the element size written in its header and the elements' bytes.
struct Stream
{
    uint32_t id = 0;
    uint32_t elementSize = 0;
    Bytes elements;
};

typedef std::array<float, 2> Float2;
typedef std::array<float, 3> Float3;
typedef std::array<int16_t, 3> Short3;
typedef std::array<uint8_t, 4> Byte4;

Stream positionStream(const std::vector<Float3>& positions);
// Normals (id 1), tangents (2) or bitangents (3) as three signed 16-bit values.
Stream shortVectorStream(uint32_t id, const std::vector<Short3>& values);
Stream jointStream(const std::vector<Byte4>& joints);
Stream weightStream(const std::vector<Byte4>& weights);
// First (id 6) or second (id 7) texture coordinates.
Stream texCoordStream(uint32_t id, const std::vector<Float2>& coordinates);
// Position (id 0), normal (1), tangent (2) or bitangent (3) differences of a morph target.
Stream morphStream(uint32_t id, const std::vector<Float3>& differences);
// Any id and element size with elements of filler bytes, count x elementSize of them.
Stream rawStream(uint32_t id, uint32_t elementSize, uint32_t count, uint8_t filler = 0xAB);

struct MorphTargetSpec
{
    std::string name;
    std::vector<uint32_t> vertexIndices;
    std::vector<Stream> streams;
};

// A count of ~0u means "the real count".
const uint32_t kRealCount = 0xFFFFFFFFu;

struct GeometrySpec
{
    std::string magic = "EMO ";
    uint32_t version = 5;
    // Column-major inverse bind matrices, one per joint.
    std::vector<std::array<float, 16>> joints;
    uint32_t vertexCount = 0;
    std::vector<Stream> streams;
    std::vector<uint32_t> indices;
    std::vector<MorphTargetSpec> morphTargets;

    uint32_t jointCountOverride = kRealCount;
    uint32_t streamCountOverride = kRealCount;
    uint32_t indexCountOverride = kRealCount;
    uint32_t morphCountOverride = kRealCount;
};

Bytes writeGeometry(const GeometrySpec& spec);

// Simple shapes for fixtures and placeholder models: one identity joint, every vertex on it with full weight,
// per-face normals, tangents along u and bitangents along v, and counter-clockwise triangles seen from the
// side the normal points to. A box centred on the origin with half-extents hx, hy, hz: 24 vertices, 36
// indices.
GeometrySpec boxGeometry(float hx, float hy, float hz);
// A square in the plane y = 0 from -half to half on x and z, facing +y: 4 vertices, 6 indices.
GeometrySpec planeGeometry(float half);

// The scene-graph text of a Model with one Mesh over a whole geometry of vertexCount vertices and indexCount
// indices.
std::string singleMeshModelXml(const std::string& modelName, const std::string& geometry,
                               const std::string& material, uint32_t vertexCount, uint32_t indexCount);

// The identity as 16 column-major floats.
std::array<float, 16> identityMatrix();

struct AnimationFrameSpec
{
    std::array<float, 4> rotation{{0.0f, 0.0f, 0.0f, 1.0f}}; // x, y, z, w
    Float3 translation{{0.0f, 0.0f, 0.0f}};
    Float3 scale{{1.0f, 1.0f, 1.0f}};
};

struct AnimationEntitySpec
{
    std::string name;
    // Written only by versions 3 and 4.
    bool compressed = false;
    // Written as they are: frameCount of them normally, one for a compressed entity.
    std::vector<AnimationFrameSpec> frames;
};

struct AnimationSpec
{
    std::string magic = "EAN ";
    uint32_t version = 4;
    uint32_t frameCount = 0;
    // Written by version 4 only.
    float framesPerSecond = 15.0f;
    std::vector<AnimationEntitySpec> entities;

    uint32_t entityCountOverride = kRealCount;
};

Bytes writeAnimation(const AnimationSpec& spec);

} // namespace model_writer
