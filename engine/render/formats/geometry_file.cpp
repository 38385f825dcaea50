/*
 * Decodes a geometry file in one forward pass: joint matrices, vertex streams, triangle indices,
 * then morph targets. The order matters beyond the file layout, since joint indices are checked
 * against the matrices already read, and triangle and morph indices against the vertex count.
 * Vertex streams are dispatched through a table indexed by stream id, whose functions write into
 * the regions of one shared vertex block. Unknown streams add a warning and are skipped, while
 * other faults stop the pass, and readGeometryFile then clears the partial result.
 */
#include "engine/render/formats/geometry_file.h"

#include "engine/host/base/byte_cursor.h"
#include "engine/render/formats/model_file_fields.h"

#include <cstring>

namespace formats
{

namespace
{

const char* const kInvalidGeometry = "Invalid geometry resource";
const uint32_t kGeometryVersion = 5;
const uint32_t kJointWarningCount = 75;
const uint64_t kMatrixBytes = 64;
// Name field, vertex count and stream count: the least a morph target takes.
const uint64_t kMorphTargetMinBytes = kModelNameFieldBytes + 8;
const float kShortUnit = 0.000030518509f; // the float nearest 1 / 32767
const float kByteUnit = 0.003921569f;     // the float nearest 1 / 255

// What a stream function needs: the shared cursor, standing at the stream's first element, and the
// block to fill. jointCount is at least 1, because a file without joints has been given its
// identity matrix by then.
struct StreamReadState
{
    ByteCursor& cursor;
    GeometryVertexData& vertices;
    uint32_t jointCount;
};

Vec3 readVec3(ByteCursor& cursor)
{
    // x and y are read into locals because C++ leaves the evaluation order of constructor
    // arguments open; three reads inside the call could swap the components.
    const float x = readF32(cursor);
    const float y = readF32(cursor);
    return Vec3(x, y, readF32(cursor));
}

// The cast to int16_t restores the sign before scaling: the bytes 01 80 read as 0x8001, become
// -32767 and give about -1. The value -32768 comes out slightly below -1.
Vec3 readShortVec3(ByteCursor& cursor)
{
    const float x = static_cast<int16_t>(cursor.readU16()) * kShortUnit;
    const float y = static_cast<int16_t>(cursor.readU16()) * kShortUnit;
    return Vec3(x, y, static_cast<int16_t>(cursor.readU16()) * kShortUnit);
}

// Like the other stream functions, it relies on readVertexStreams having checked that the whole
// stream fits. With no vertices the region pointer is null, but the loop does not run.
bool readPositions(StreamReadState& s)
{
    Vec3* out = s.vertices.positions();
    for (uint32_t v = 0; v < s.vertices.count(); ++v)
        out[v] = readVec3(s.cursor);
    return true;
}

bool readShortDirections(StreamReadState& s, Vec3* out)
{
    for (uint32_t v = 0; v < s.vertices.count(); ++v)
        out[v] = readShortVec3(s.cursor);
    return true;
}

bool readNormals(StreamReadState& s)
{
    return readShortDirections(s, s.vertices.normals());
}
bool readTangents(StreamReadState& s)
{
    return readShortDirections(s, s.vertices.tangents());
}
bool readBitangents(StreamReadState& s)
{
    return readShortDirections(s, s.vertices.bitangents());
}

// A joint at or past the joint matrices would make skinning read rows the Model does not have.
bool readJoints(StreamReadState& s)
{
    StaticVertex* out = s.vertices.statics();
    for (uint32_t v = 0; v < s.vertices.count(); ++v)
        for (int k = 0; k < 4; ++k)
        {
            // In a file without joints jointCount is 1, so 0 is the only index accepted.
            const uint32_t joint = s.cursor.readU8();
            if (joint >= s.jointCount)
                return false;
            out[v].jointRows[k] = joint * 3;
        }
    return true;
}

bool readWeights(StreamReadState& s)
{
    StaticVertex* out = s.vertices.statics();
    for (uint32_t v = 0; v < s.vertices.count(); ++v)
    {
        float* weights = out[v].weights;
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            weights[k] = s.cursor.readU8() * kByteUnit;
            sum += weights[k];
        }
        // Avoids dividing by zero. The smallest sum from a nonzero byte is about 0.0039, so only
        // four zero bytes fail the test, and such a vertex keeps four zero weights in place of the
        // initial 1, 0, 0, 0.
        if (sum > 0.000001f)
        {
            const float scale = 1.0f / sum;
            for (int k = 0; k < 4; ++k)
                weights[k] *= scale;
        }
    }
    return true;
}

bool readTexCoords(StreamReadState& s, bool second)
{
    StaticVertex* out = s.vertices.statics();
    for (uint32_t v = 0; v < s.vertices.count(); ++v)
    {
        float* uv = second ? out[v].texCoords1 : out[v].texCoords0;
        uv[0] = readF32(s.cursor);
        uv[1] = readF32(s.cursor);
    }
    return true;
}

bool readTexCoords0(StreamReadState& s)
{
    return readTexCoords(s, false);
}
bool readTexCoords1(StreamReadState& s)
{
    return readTexCoords(s, true);
}

// One known stream: the element size the file must state exactly, the error when it differs, and
// the function that stores the elements. The function may assume that the stream lies within the
// data.
struct VertexStreamKind
{
    uint32_t elementSize;
    const char* sizeError;
    bool (*read)(StreamReadState&);
};

// Indexed by stream id.
const VertexStreamKind kVertexStreams[] = {
    {12, "Invalid position base stream", readPositions},
    {6, "Invalid normal base stream", readNormals},
    {6, "Invalid tangent base stream", readTangents},
    {6, "Invalid bitangent base stream", readBitangents},
    {4, "Invalid joint stream", readJoints},
    {4, "Invalid weight stream", readWeights},
    {8, "Invalid texCoord1 stream", readTexCoords0},
    {8, "Invalid texCoord2 stream", readTexCoords1},
};
// Taken from the table, so an added row is accepted as the next id without another change.
const uint32_t kVertexStreamCount = sizeof kVertexStreams / sizeof kVertexStreams[0];

// Indexed by morph stream id; the order must match the cases of morphField.
const char* const kMorphStreamErrors[] = {
    "Invalid position morph stream",
    "Invalid normal morph stream",
    "Invalid tangent morph stream",
    "Invalid bitangent morph stream",
};
const uint32_t kMorphStreamCount = sizeof kMorphStreamErrors / sizeof kMorphStreamErrors[0];
const uint32_t kMorphElementSize = 12;

// Picks the field that a morph stream fills. The default case stands for id 3, as readMorphTarget
// has already skipped ids of 4 and above.
Vec3& morphField(MorphDiff& diff, uint32_t id)
{
    switch (id)
    {
    case 0:
        return diff.position;
    case 1:
        return diff.normal;
    case 2:
        return diff.tangent;
    default:
        return diff.bitangent;
    }
}

// Whether count records of recordBytes each fit into what the cursor has left.
bool fits(const ByteCursor& cursor, uint64_t count, uint64_t recordBytes)
{
    // Both factors come from 32-bit values or small constants, so the 64-bit product cannot wrap.
    return !cursor.failed() && count * recordBytes <= cursor.remaining();
}

bool readVertexStreams(ByteCursor& cursor, uint32_t streamCount, GeometryFileData& data, FormatError& error)
{
    StreamReadState state{cursor, data.vertices, static_cast<uint32_t>(data.jointMatrices.size())};
    const uint64_t vertexCount = data.vertices.count();
    // streamCount needs no check of its own: each round consumes at least the 8 bytes of id and
    // element size, so a huge count ends at the failed cursor. A repeated id overwrites the
    // earlier stream's values.
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        const uint32_t id = cursor.readU32();
        const uint32_t elementSize = cursor.readU32();
        if (cursor.failed())
            return error.set(kInvalidGeometry);
        if (id >= kVertexStreamCount)
        {
            data.warnings.push_back("Ignoring unsupported vertex base stream");
            // The element size of an unknown stream comes from the file, so the skip is checked
            // like a read.
            if (!fits(cursor, vertexCount, elementSize))
                return error.set(kInvalidGeometry);
            cursor.skip(vertexCount * elementSize);
            continue;
        }
        const VertexStreamKind& kind = kVertexStreams[id];
        if (elementSize != kind.elementSize)
            return error.set(kind.sizeError);
        if (!fits(cursor, vertexCount, elementSize) || !kind.read(state))
            return error.set(kInvalidGeometry);
    }
    return true;
}

bool readIndices(ByteCursor& cursor, GeometryFileData& data, FormatError& error)
{
    const uint32_t indexCount = cursor.readU32();
    if (!fits(cursor, indexCount, 4))
        return error.set(kInvalidGeometry);
    data.indices.resize(indexCount);
    for (uint32_t& index : data.indices)
    {
        index = cursor.readU32();
        // With no vertices every index is refused, so such a file must have an empty index list.
        if (index >= data.vertices.count())
            return error.set(kInvalidGeometry);
    }
    return true;
}

// Reads the vertex indices of all diffs first, then the streams, each holding one vector per diff
// in the same order. Fields without a stream keep what MorphDiff's construction gave them.
bool readMorphTarget(ByteCursor& cursor, uint32_t vertexCount, MorphTarget& target,
                     std::vector<std::string>& warnings, FormatError& error)
{
    target.name = readNameField(cursor);
    const uint32_t diffCount = cursor.readU32();
    if (!fits(cursor, diffCount, 4))
        return error.set(kInvalidGeometry);
    target.diffs.resize(diffCount);
    for (MorphDiff& diff : target.diffs)
    {
        diff.vertexIndex = cursor.readU32();
        if (diff.vertexIndex >= vertexCount)
            return error.set(kInvalidGeometry);
    }
    const uint32_t streamCount = cursor.readU32();
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        const uint32_t id = cursor.readU32();
        const uint32_t elementSize = cursor.readU32();
        if (cursor.failed())
            return error.set(kInvalidGeometry);
        // Tested before the fit, so a wrong element size is reported by the stream's own message
        // even if the data is also too short.
        if (id < kMorphStreamCount && elementSize != kMorphElementSize)
            return error.set(kMorphStreamErrors[id]);
        if (!fits(cursor, diffCount, elementSize))
            return error.set(kInvalidGeometry);
        if (id >= kMorphStreamCount)
        {
            warnings.push_back("Ignoring unsupported vertex morph stream");
            cursor.skip(static_cast<uint64_t>(diffCount) * elementSize);
            continue;
        }
        for (MorphDiff& diff : target.diffs)
            morphField(diff, id) = readVec3(cursor);
    }
    // Catches a failed read that no stream round was there to notice, such as a missing stream
    // count.
    return !cursor.failed() || error.set(kInvalidGeometry);
}

bool readMorphTargets(ByteCursor& cursor, GeometryFileData& data, FormatError& error)
{
    const uint32_t targetCount = cursor.readU32();
    // Bounds the resize by the smallest possible target; the diffs and streams inside each target
    // are checked as they are read.
    if (!fits(cursor, targetCount, kMorphTargetMinBytes))
        return error.set(kInvalidGeometry);
    data.morphTargets.resize(targetCount);
    for (MorphTarget& target : data.morphTargets)
        if (!readMorphTarget(cursor, data.vertices.count(), target, data.warnings, error))
            return false;
    return true;
}

bool readGeometry(ByteCursor& cursor, uint64_t size, GeometryFileData& data, FormatError& error)
{
    if (size < 8 || !(cursor.peekMagic("EMO ") || cursor.peekMagic("R3OD")))
        return error.set(kInvalidGeometry);
    cursor.skip(4);
    if (cursor.readU32() != kGeometryVersion)
        return error.set("Unsupported version of geometry file");

    const uint32_t jointCount = cursor.readU32();
    if (!fits(cursor, jointCount, kMatrixBytes))
        return error.set(kInvalidGeometry);
    if (jointCount > kJointWarningCount)
        data.warnings.push_back("Model has more than 75 joints; this may cause defective behavior");
    data.jointMatrices.resize(jointCount);
    for (Matrix4& matrix : data.jointMatrices)
        for (float& element : matrix.m)
            element = readF32(cursor);
    // A file without joints skins every vertex with the one identity joint.
    if (data.jointMatrices.empty())
        data.jointMatrices.emplace_back();

    const uint32_t streamCount = cursor.readU32();
    const uint32_t vertexCount = cursor.readU32();
    // The block is 96 bytes a vertex whatever streams follow; a count beyond the file's own size is no real
    // one.
    if (cursor.failed() || vertexCount > size)
        return error.set(kInvalidGeometry);
    // Must come before the streams: it sizes the block they write into and sets the count that the
    // index checks use.
    data.vertices = GeometryVertexData(vertexCount);

    return readVertexStreams(cursor, streamCount, data, error) && readIndices(cursor, data, error) &&
           readMorphTargets(cursor, data, error);
}

} // namespace

// The count is widened before multiplying, since 50,000,000 vertices x 96 bytes exceeds 32 bits.
// In a file without joint and weight streams, the zero rows and the first weight of 1 tie each
// vertex fully to joint 0.
GeometryVertexData::GeometryVertexData(uint32_t count)
    : count_(count), block_(static_cast<uint64_t>(count) * kBytesPerVertex, 0)
{
    StaticVertex* vertex = statics();
    for (uint32_t v = 0; v < count; ++v)
        vertex[v].weights[0] = 1.0f;
}

bool readGeometryFile(const uint8_t* bytes, uint64_t size, GeometryFileData& data, FormatError& error)
{
    data = GeometryFileData();
    ByteCursor cursor(bytes, size);
    // Null bytes are passed on as size 0, which readGeometry refuses before it touches the cursor.
    if (readGeometry(cursor, bytes ? size : 0, data, error))
        return true;
    std::vector<std::string> warnings;
    // The warnings are moved aside so that the reset drops everything else that was read.
    warnings.swap(data.warnings);
    data = GeometryFileData();
    data.warnings.swap(warnings);
    return false;
}

std::vector<uint16_t> shortIndexCopy(const std::vector<uint32_t>& indices)
{
    std::vector<uint16_t> copy(indices.size());
    // Values up to 65535 are kept unchanged; 65537 would become 1.
    for (size_t i = 0; i < indices.size(); ++i)
        copy[i] = static_cast<uint16_t>(indices[i] & 0xFFFFu);
    return copy;
}

} // namespace formats
