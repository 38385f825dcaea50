/*
 * Builds geometry and animation files as little-endian bytes, along with ready-made box and plane
 * meshes. The stream helpers turn typed vertex data into an id, an element size and raw bytes; a
 * spec collects them, and writeGeometry or writeAnimation puts everything out in file order
 * through a ByteWriter. Counts come from the containers unless the spec overrides them, and an
 * override changes only the number written, not the data after it. The box and the plane share
 * facesGeometry, which expands each face into vertices and indices.
 */
#include "tools/model_writer/model_writer.h"

#include <cstring>

namespace model_writer
{

namespace
{

// kRealCount is the mark for "not overridden", so that one value cannot itself be forced into a
// file.
uint32_t countOr(uint32_t override, size_t real)
{
    return override == kRealCount ? static_cast<uint32_t>(real) : override;
}

void writeMagic(ByteWriter& out, const std::string& magic)
{
    // The magic takes four bytes in all cases: short text is filled up with zeros and longer text
    // is cut.
    for (size_t i = 0; i < 4; ++i)
        out.u8(i < magic.size() ? static_cast<uint8_t>(magic[i]) : 0);
}

// No element count is written with the stream; for the mesh streams the vertex count stands ahead
// of them in the file.
void writeStream(ByteWriter& out, const Stream& stream)
{
    out.u32(stream.id);
    out.u32(stream.elementSize);
    out.append(stream.elements);
}

// Reads count x components floats in one run, relying on the small arrays of the vector lying back
// to back. A null pointer is allowed when count is 0, as nothing is then read.
Stream floatStream(uint32_t id, uint32_t components, const float* values, size_t count)
{
    ByteWriter out;
    for (size_t i = 0; i < count * components; ++i)
        out.f32(values[i]);
    return Stream{id, components * 4, out.bytes};
}

Stream byteStream(uint32_t id, const std::vector<Byte4>& values)
{
    Stream stream{id, 4, Bytes()};
    for (const Byte4& value : values)
        stream.elements.insert(stream.elements.end(), value.begin(), value.end());
    return stream;
}

const int16_t kShortOne = 32767;

// Scales -1 to 1 onto -32767 to 32767, so opposite axes keep equal lengths. The cast cuts towards
// zero, which loses nothing for the axis directions used here.
Short3 shortDirection(const Float3& unitAxis)
{
    return Short3{{static_cast<int16_t>(unitAxis[0] * kShortOne),
                   static_cast<int16_t>(unitAxis[1] * kShortOne),
                   static_cast<int16_t>(unitAxis[2] * kShortOne)}};
}

Float3 cross(const Float3& a, const Float3& b)
{
    return Float3{{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}

// Both directions must be unit axes at right angles to each other: their cross product then gives
// the third axis, along which v grows.
struct Face
{
    Float3 normal;
    Float3 tangent; // u grows along it
};

// The four corners of each face and two triangles over them.
GeometrySpec facesGeometry(const std::vector<Face>& faces, const Float3& half)
{
    // Faces share no vertices, because a corner needs a different normal and tangent on each face.
    // A box therefore has 6 x 4 = 24 vertices and 36 indices.
    std::vector<Float3> positions;
    std::vector<Short3> normals;
    std::vector<Short3> tangents;
    std::vector<Short3> bitangents;
    std::vector<Float2> coordinates;
    GeometrySpec spec;
    // The single identity joint serves all vertices: each is bound to joint 0 with the full weight
    // 255 in the streams below.
    spec.joints = {identityMatrix()};
    for (const Face& face : faces)
    {
        const Float3 bitangent = cross(face.normal, face.tangent);
        const uint32_t first = static_cast<uint32_t>(positions.size());
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            // The corner's 0 or 1 becomes -1 or 1 along the tangent and bitangent. For the +X face
            // with half extents of 0.5, corner (0, 0) is (1, 0, 0) - (0, 0, -1) - (0, 1, 0) = (1,
            // -1, 1), scaled to (0.5, -0.5, 0.5).
            Float3 p;
            for (int axis = 0; axis < 3; ++axis)
                p[axis] = (face.normal[axis] + face.tangent[axis] * (corner[0] * 2 - 1) +
                           bitangent[axis] * (corner[1] * 2 - 1)) *
                          half[axis];
            positions.push_back(p);
            normals.push_back(shortDirection(face.normal));
            tangents.push_back(shortDirection(face.tangent));
            bitangents.push_back(shortDirection(bitangent));
            coordinates.push_back(Float2{{corner[0], corner[1]}});
        }
        // Both triangles run from the tangent towards the bitangent, so the cross product of their
        // edges points along the normal; another order would turn the face round. The second face
        // starts at vertex 4 and gets 4, 5, 6, 4, 6, 7.
        for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
            spec.indices.push_back(first + corner);
    }
    spec.vertexCount = static_cast<uint32_t>(positions.size());
    spec.streams = {positionStream(positions),
                    shortVectorStream(1, normals),
                    shortVectorStream(2, tangents),
                    shortVectorStream(3, bitangents),
                    jointStream(std::vector<Byte4>(positions.size(), Byte4{{0, 0, 0, 0}})),
                    weightStream(std::vector<Byte4>(positions.size(), Byte4{{255, 0, 0, 0}})),
                    texCoordStream(6, coordinates)};
    return spec;
}

} // namespace

GeometrySpec boxGeometry(float hx, float hy, float hz)
{
    // The tangents of the four side faces are chosen so that normal x tangent is +Y, which makes v
    // grow upwards on each of them.
    const std::vector<Face> faces = {
        {{{1, 0, 0}}, {{0, 0, -1}}}, {{{-1, 0, 0}}, {{0, 0, 1}}}, {{{0, 1, 0}}, {{1, 0, 0}}},
        {{{0, -1, 0}}, {{1, 0, 0}}}, {{{0, 0, 1}}, {{1, 0, 0}}},  {{{0, 0, -1}}, {{-1, 0, 0}}},
    };
    return facesGeometry(faces, Float3{{hx, hy, hz}});
}

GeometrySpec planeGeometry(float half)
{
    // A flat box face: the y half-extent is 0, so the face lies in y = 0.
    return facesGeometry({{{{0, 1, 0}}, {{1, 0, 0}}}}, Float3{{half, 0.0f, half}});
}

std::string singleMeshModelXml(const std::string& modelName, const std::string& geometry,
                               const std::string& material, uint32_t vertexCount, uint32_t indexCount)
{
    // The text has to begin with "<Model ", as standingBoxModel inserts an attribute right behind
    // it. The vertex range includes its end, so 24 vertices give 0 to 23; the test for 0 keeps the
    // subtraction from wrapping round.
    return "<Model name=\"" + modelName + "\" geometry=\"" + geometry + "\">\n" + "\t<Mesh name=\"" +
           modelName + "_mesh\" material=\"" + material + "\" batchStart=\"0\" batchCount=\"" +
           std::to_string(indexCount) + "\" vertRStart=\"0\" vertREnd=\"" +
           std::to_string(vertexCount ? vertexCount - 1 : 0) + "\"/>\n" + "</Model>\n";
}

void ByteWriter::u16(uint16_t value)
{
    // The low byte goes first whatever the machine's own order: 0x1234 becomes 34 12. The wider
    // writers build on this one.
    u8(static_cast<uint8_t>(value & 0xFF));
    u8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32(uint32_t value)
{
    u16(static_cast<uint16_t>(value & 0xFFFF));
    u16(static_cast<uint16_t>(value >> 16));
}

void ByteWriter::f32(float value)
{
    uint32_t bits;
    // Copying the bits keeps the float's exact pattern without reading it through a pointer of
    // another type.
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
}

void ByteWriter::nameField(const std::string& text, size_t size)
{
    // The field has a fixed size; a name that fills it or is cut has no zero at its end.
    for (size_t i = 0; i < size; ++i)
        u8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

Stream positionStream(const std::vector<Float3>& positions)
{
    // An empty vector has no first element to take the address from, hence the null pointer.
    return floatStream(0, 3, positions.empty() ? nullptr : positions[0].data(), positions.size());
}

Stream shortVectorStream(uint32_t id, const std::vector<Short3>& values)
{
    ByteWriter out;
    for (const Short3& value : values)
        for (int16_t component : value)
            out.u16(static_cast<uint16_t>(component));
    return Stream{id, 6, out.bytes};
}

Stream jointStream(const std::vector<Byte4>& joints)
{
    return byteStream(4, joints);
}

Stream weightStream(const std::vector<Byte4>& weights)
{
    return byteStream(5, weights);
}

Stream texCoordStream(uint32_t id, const std::vector<Float2>& coordinates)
{
    return floatStream(id, 2, coordinates.empty() ? nullptr : coordinates[0].data(), coordinates.size());
}

Stream morphStream(uint32_t id, const std::vector<Float3>& differences)
{
    return floatStream(id, 3, differences.empty() ? nullptr : differences[0].data(), differences.size());
}

Stream rawStream(uint32_t id, uint32_t elementSize, uint32_t count, uint8_t filler)
{
    return Stream{id, elementSize, Bytes(static_cast<size_t>(elementSize) * count, filler)};
}

std::array<float, 16> identityMatrix()
{
    std::array<float, 16> m{};
    // The diagonal is the same in row and column order, so the matrix suits either layout.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

Bytes writeGeometry(const GeometrySpec& spec)
{
    ByteWriter out;
    writeMagic(out, spec.magic);
    out.u32(spec.version);
    out.u32(countOr(spec.jointCountOverride, spec.joints.size()));
    for (const std::array<float, 16>& joint : spec.joints)
        for (float element : joint)
            out.f32(element);
    out.u32(countOr(spec.streamCountOverride, spec.streams.size()));
    // Written as the spec gives it and not compared with the streams, so whoever fills the spec
    // must keep the two in step.
    out.u32(spec.vertexCount);
    for (const Stream& stream : spec.streams)
        writeStream(out, stream);
    out.u32(countOr(spec.indexCountOverride, spec.indices.size()));
    for (uint32_t index : spec.indices)
        out.u32(index);
    out.u32(countOr(spec.morphCountOverride, spec.morphTargets.size()));
    for (const MorphTargetSpec& target : spec.morphTargets)
    {
        out.nameField(target.name);
        // The counts inside a morph target have no override and match the data that follows.
        out.u32(static_cast<uint32_t>(target.vertexIndices.size()));
        for (uint32_t index : target.vertexIndices)
            out.u32(index);
        out.u32(static_cast<uint32_t>(target.streams.size()));
        for (const Stream& stream : target.streams)
            writeStream(out, stream);
    }
    return out.bytes;
}

Bytes writeAnimation(const AnimationSpec& spec)
{
    ByteWriter out;
    writeMagic(out, spec.magic);
    out.u32(spec.version);
    out.u32(countOr(spec.entityCountOverride, spec.entities.size()));
    // This number is independent of the frames held by each entity, all of which are written
    // below.
    out.u32(spec.frameCount);
    // Exactly version 4 has the rate, while the flag below appears from version 3 on: version 3
    // gets the flag alone, version 2 neither.
    if (spec.version == 4)
        out.f32(spec.framesPerSecond);
    for (const AnimationEntitySpec& entity : spec.entities)
    {
        out.nameField(entity.name);
        // The flag is only recorded; the frames are written as plain floats whether it is set or
        // not.
        if (spec.version >= 3)
            out.u8(entity.compressed ? 1 : 0);
        for (const AnimationFrameSpec& frame : entity.frames)
        {
            for (float value : frame.rotation)
                out.f32(value);
            for (float value : frame.translation)
                out.f32(value);
            for (float value : frame.scale)
                out.f32(value);
        }
    }
    return out.bytes;
}

} // namespace model_writer
