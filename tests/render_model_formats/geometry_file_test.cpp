// Geometry files, built with the model writer.

#include "engine/render/formats/geometry_file.h"
#include "tools/model_writer/model_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace formats;
using namespace model_writer;

namespace
{

// Unwraps the writer's byte vector into the pointer and size the reader takes. Result, data and
// error come back unchanged, so each test checks them itself.
bool read(const Bytes& bytes, GeometryFileData& data, FormatError& error)
{
    return readGeometryFile(bytes.data(), bytes.size(), data, error);
}

// Three vertices with every stream, two joints and one morph target.
GeometrySpec triangle()
{
    // Most tests start from this spec and change one thing, so it has to stay a file that loads
    // without warnings.
    GeometrySpec spec;
    spec.joints = {identityMatrix(), identityMatrix()};
    // Makes joint 1 differ from joint 0 in a single element, so the later check of m[12] notices
    // joints that were swapped or skipped.
    spec.joints[1][12] = 5.0f;
    spec.vertexCount = 3;
    // A stream's place in this list equals its id in the file. Other tests rely on that: they
    // overwrite streams[4] to change the joints and take streams[7] as the second texture
    // coordinates, so keep the order and add new streams at the end.
    spec.streams = {
        positionStream({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}),
        shortVectorStream(1, {{{32767, 0, -32767}}, {{0, 32767, 0}}, {{0, 0, 32767}}}),
        shortVectorStream(2, {{{0, -32767, 0}}, {{0, 0, 0}}, {{0, 0, 0}}}),
        shortVectorStream(3, {{{0, 0, -32767}}, {{0, 0, 0}}, {{0, 0, 0}}}),
        jointStream({{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{1, 1, 0, 0}}}),
        weightStream({{{255, 0, 0, 0}}, {{255, 255, 0, 0}}, {{0, 0, 0, 0}}}),
        texCoordStream(6, {{{0.25f, 0.5f}}, {{1, 0}}, {{0, 1}}}),
        texCoordStream(7, {{{0.75f, 0.125f}}, {{0, 0}}, {{0, 0}}}),
    };
    spec.indices = {0, 1, 2};
    MorphTargetSpec smile;
    smile.name = "smile";
    // Deliberately not ascending, so that a reader which sorted the changes or numbered them from
    // zero would fail ReadsMorphTargets.
    smile.vertexIndices = {2, 0};
    // Only ids 0 (position) and 3 (bitangent) are given. Normal and tangent changes have to come
    // out as zero. Each stream has two entries, one for each vertex index above.
    smile.streams = {morphStream(0, {{{1, 2, 3}}, {{4, 5, 6}}}), morphStream(3, {{{0, 0, 1}}, {{0, 1, 0}}})};
    spec.morphTargets = {smile};
    return spec;
}

// The tolerance is for values that were scaled from 16-bit integers to floats, where exact
// equality would be too strict.
void expectVec3(const Vec3& actual, float x, float y, float z)
{
    EXPECT_NEAR(x, actual.x, 1e-6f);
    EXPECT_NEAR(y, actual.y, 1e-6f);
    EXPECT_NEAR(z, actual.z, 1e-6f);
}

// The offset is in bytes from the start of the block and isn't checked, so it must stay below
// byteSize() by at least four. Copying the bytes avoids reading a float through a pointer of
// another type.
float floatAt(const GeometryFileData& data, uint64_t offset)
{
    float value;
    std::memcpy(&value, static_cast<const uint8_t*>(data.vertices.bytes()) + offset, sizeof value);
    return value;
}

// Joint rows are stored as integers, so they need their own reader: the bits of row 3 taken as a
// float would be a tiny number near zero, not 3.
uint32_t u32At(const GeometryFileData& data, uint64_t offset)
{
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(data.vertices.bytes()) + offset, sizeof value);
    return value;
}

} // namespace

TEST(GeometryFile, ReadsEveryStreamIntoTheVertexBufferLayout)
{
    GeometryFileData data;
    FormatError error;
    // An assertion, not an expectation: the reads below go straight to byte offsets, which are
    // valid only when the block was filled for three vertices.
    ASSERT_TRUE(read(writeGeometry(triangle()), data, error)) << error.message;
    ASSERT_EQ(3u, data.vertices.count());
    // Each vertex takes 96 bytes: four vectors of 12 (position, normal, tangent, bitangent) and
    // one record of 48. Three vertices make 288.
    ASSERT_EQ(3u * 96u, data.vertices.byteSize());
    // Read back as the GPU sees the block: regions of 12 x n bytes, then 48-byte records.
    const uint64_t n = 3;
    EXPECT_EQ(1.0f, floatAt(data, 1 * 12));               // position 1 x
    EXPECT_EQ(1.0f, floatAt(data, 2 * 12 + 4));           // position 2 y
    // The normal region starts after n positions, at byte 36 here. Vertex 0 was written as (32767,
    // 0, -32767), and 32767 stands for 1, so x reads 1 and z, eight bytes on, reads -1.
    EXPECT_NEAR(1.0f, floatAt(data, 12 * n), 1e-6f);      // normal 0 x
    EXPECT_NEAR(-1.0f, floatAt(data, 12 * n + 8), 1e-6f); // normal 0 z
    EXPECT_NEAR(-1.0f, floatAt(data, 24 * n + 4), 1e-6f); // tangent 0 y
    EXPECT_NEAR(-1.0f, floatAt(data, 36 * n + 8), 1e-6f); // bitangent 0 z
    // The records follow the four vector regions, at byte 144 for three vertices. Inside a record
    // the first texture coordinates are at 0, four joint rows at 8, four weights at 24 and the
    // second texture coordinates at 40, which adds up to 48.
    const uint64_t record0 = 48 * n;
    EXPECT_EQ(0.25f, floatAt(data, record0 + 0));
    EXPECT_EQ(0.5f, floatAt(data, record0 + 4));
    EXPECT_EQ(3u, u32At(data, record0 + 8)); // joint 1 -> row 3
    EXPECT_EQ(0u, u32At(data, record0 + 12));
    // The weights were written as (255, 0, 0, 0), so the first one takes the whole share.
    EXPECT_NEAR(1.0f, floatAt(data, record0 + 24), 1e-6f);
    EXPECT_EQ(0.75f, floatAt(data, record0 + 40));
    EXPECT_EQ(0.125f, floatAt(data, record0 + 44));

    // Reads vertex 1 through the typed view instead of offsets, so the struct's layout is checked
    // against the raw one as well. Its joints are (0, 1, 0, 0).
    const StaticVertex& second = data.vertices.statics()[1];
    EXPECT_EQ(0u, second.jointRows[0]);
    EXPECT_EQ(3u, second.jointRows[1]);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), data.indices);
    ASSERT_EQ(2u, data.jointMatrices.size());
    EXPECT_EQ(5.0f, data.jointMatrices[1].m[12]);
    EXPECT_TRUE(data.warnings.empty());
}

TEST(GeometryFile, ConvertsNormalsJointsAndWeights)
{
    GeometrySpec spec = triangle();
    // Joint 2 is outside the two joints of the triangle. The third joint added below makes it
    // valid; without it the reader would refuse the file.
    spec.streams[4] = jointStream({{{2, 0, 0, 0}}, {{1, 1, 1, 1}}, {{0, 0, 0, 0}}});
    spec.joints.push_back(identityMatrix());
    GeometryFileData data;
    FormatError error;
    ASSERT_TRUE(read(writeGeometry(spec), data, error)) << error.message;
    expectVec3(data.vertices.normals()[0], 1.0f, 0.0f, -1.0f);
    const StaticVertex* v = data.vertices.statics();
    // A joint number becomes the number of its first row, three rows to a joint: joint 2 gives row
    // 6.
    EXPECT_EQ(6u, v[0].jointRows[0]);
    EXPECT_EQ(0u, v[0].jointRows[1]);
    // Checks the last of the four slots, so a conversion that stopped early would show.
    EXPECT_EQ(3u, v[1].jointRows[3]);
    // (255, 255, 0, 0) shares out evenly; all zero stays zero.
    EXPECT_NEAR(0.5f, v[1].weights[0], 1e-6f);
    EXPECT_NEAR(0.5f, v[1].weights[1], 1e-6f);
    EXPECT_EQ(0.0f, v[1].weights[2]);
    // The weights are divided among themselves, and here their sum is zero. A division by it would
    // give NaN, which fails this equality.
    for (float weight : v[2].weights)
        EXPECT_EQ(0.0f, weight);
}

TEST(GeometryFile, AbsentStreamsLeaveZerosAndTheFirstWeightOne)
{
    GeometrySpec spec;
    spec.vertexCount = 2;
    // Positions only: no normals, weights, joints, indices or morph targets, so everything checked
    // below is a default of the reader.
    spec.streams = {positionStream({{{1, 2, 3}}, {{4, 5, 6}}})};
    GeometryFileData data;
    FormatError error;
    ASSERT_TRUE(read(writeGeometry(spec), data, error)) << error.message;
    for (uint32_t i = 0; i < 2; ++i)
    {
        const StaticVertex& v = data.vertices.statics()[i];
        // Without a weight stream the vertex follows its first joint completely. This differs from
        // weights that are in the file and all zero, which stay zero.
        EXPECT_EQ(1.0f, v.weights[0]);
        EXPECT_EQ(0.0f, v.weights[1]);
        EXPECT_EQ(0u, v.jointRows[0]);
        expectVec3(data.vertices.normals()[i], 0, 0, 0);
    }
    // Vertices without indices are a geometry too.
    EXPECT_TRUE(data.indices.empty());
    // A file without joints skins with one identity joint.
    ASSERT_EQ(1u, data.jointMatrices.size());
    // Compared with a default Matrix4, so the joint that stands in must equal what the engine's
    // own constructor makes.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Matrix4().m[i], data.jointMatrices[0].m[i]);
}

TEST(GeometryFile, StreamOrderDoesNotMatterAndUnknownStreamsAreSkipped)
{
    GeometrySpec ordered = triangle();
    // Leaves out tangents, bitangents, joints and weights, so the comparison below also covers
    // regions that no stream fills.
    ordered.streams = {ordered.streams[0], ordered.streams[1], ordered.streams[7]};
    GeometrySpec shuffled = ordered;
    // The same three streams in another order, with an unknown id 9 between them. Its 16-byte
    // elements for three vertices must be stepped over exactly, or the streams behind it would be
    // read from the wrong place.
    shuffled.streams = {ordered.streams[2], rawStream(9, 16, 3), ordered.streams[0], ordered.streams[1]};

    GeometryFileData first;
    GeometryFileData second;
    FormatError error;
    ASSERT_TRUE(read(writeGeometry(ordered), first, error)) << error.message;
    ASSERT_TRUE(read(writeGeometry(shuffled), second, error)) << error.message;
    // Must hold before the comparison, which reads the first block's length from both blocks.
    ASSERT_EQ(first.vertices.byteSize(), second.vertices.byteSize());
    // Compares every byte, so values the file doesn't supply have to come out the same in both
    // reads too.
    EXPECT_EQ(0, std::memcmp(first.vertices.bytes(), second.vertices.bytes(), first.vertices.byteSize()));
    EXPECT_EQ((std::vector<std::string>{"Ignoring unsupported vertex base stream"}), second.warnings);
    EXPECT_EQ(first.indices, second.indices);
}

TEST(GeometryFile, AcceptsBothMagicsAndRefusesBadHeaders)
{
    GeometrySpec other = triangle();
    // The second accepted magic. This successful read also leaves three vertices in data, which
    // the cases below depend on.
    other.magic = "R3OD";
    GeometryFileData data;
    FormatError error;
    ASSERT_TRUE(read(writeGeometry(other), data, error)) << error.message;

    struct Case
    {
        const char* what;
        std::string magic;
        uint32_t version;
        size_t keep; // bytes kept of the file, 0 = all
        const char* message;
    };
    // Seven bytes hold the four-character magic but not a whole 32-bit version after it. Versions
    // 4 and 6 lie on either side of the accepted 5, and the lower-case magic shows that the
    // comparison is exact.
    const Case cases[] = {
        {"seven bytes", "EMO ", 5, 7, "Invalid geometry resource"},
        {"magic in lower case", "emo ", 5, 0, "Invalid geometry resource"},
        {"other magic", "EAN ", 5, 0, "Invalid geometry resource"},
        {"version 4", "EMO ", 4, 0, "Unsupported version of geometry file"},
        {"version 6", "EMO ", 6, 0, "Unsupported version of geometry file"},
    };
    for (const Case& c : cases)
    {
        GeometrySpec spec = triangle();
        spec.magic = c.magic;
        spec.version = c.version;
        Bytes bytes = writeGeometry(spec);
        if (c.keep)
            bytes.resize(c.keep);
        // A new error for each case, so a message left by the case before can't make this one
        // pass.
        FormatError failure;
        EXPECT_FALSE(read(bytes, data, failure)) << c.what;
        EXPECT_EQ(c.message, failure.message) << c.what;
        // The data object is shared with the successful read above and held three vertices after
        // it. A count of zero proves that a failed read clears old contents.
        EXPECT_EQ(0u, data.vertices.count()) << c.what;
    }
}

TEST(GeometryFile, WarnsAboutMoreThan75Joints)
{
    // The largest count without a warning and the smallest with one.
    for (size_t joints : {75u, 76u})
    {
        GeometrySpec spec = triangle();
        // Replaces the triangle's two joints. Its joint stream uses only joints 0 and 1, so both
        // sizes still cover it.
        spec.joints.assign(joints, identityMatrix());
        GeometryFileData data;
        FormatError error;
        ASSERT_TRUE(read(writeGeometry(spec), data, error)) << error.message;
        // The warning doesn't shorten anything: all 76 joints are kept.
        EXPECT_EQ(joints, data.jointMatrices.size());
        if (joints == 75)
            EXPECT_TRUE(data.warnings.empty());
        else
            EXPECT_EQ((std::vector<std::string>{
                          "Model has more than 75 joints; this may cause defective behavior"}),
                      data.warnings);
    }
}

TEST(GeometryFile, RefusesKnownStreamsOfAnotherElementSize)
{
    // Indexed by stream id, so the order here must follow the ids 0 to 7.
    const char* const vertexMessages[] = {
        "Invalid position base stream",  "Invalid normal base stream", "Invalid tangent base stream",
        "Invalid bitangent base stream", "Invalid joint stream",       "Invalid weight stream",
        "Invalid texCoord1 stream",      "Invalid texCoord2 stream",
    };
    for (uint32_t id = 0; id < 8; ++id)
    {
        GeometrySpec spec = triangle();
        // The stream is the only one in the file, so the message can come from no other. Its count
        // matches the three vertices; only the element size of 16 bytes is wrong, where a position
        // takes 12.
        spec.streams = {rawStream(id, 16, 3, 0)};
        GeometryFileData data;
        FormatError error;
        EXPECT_FALSE(read(writeGeometry(spec), data, error));
        EXPECT_EQ(vertexMessages[id], error.message);
    }
    const char* const morphMessages[] = {
        "Invalid position morph stream",
        "Invalid normal morph stream",
        "Invalid tangent morph stream",
        "Invalid bitangent morph stream",
    };
    for (uint32_t id = 0; id < 4; ++id)
    {
        GeometrySpec spec = triangle();
        // Two elements match the two vertex indices of the target, which leaves the size as the
        // fault. Six bytes is what three 16-bit values take, the form normals have in a vertex
        // stream but not in a morph stream.
        spec.morphTargets[0].streams = {rawStream(id, 6, 2, 0)};
        GeometryFileData data;
        FormatError error;
        EXPECT_FALSE(read(writeGeometry(spec), data, error));
        EXPECT_EQ(morphMessages[id], error.message);
    }
}

TEST(GeometryFile, ReadsMorphTargets)
{
    GeometrySpec spec = triangle();
    MorphTargetSpec longName;
    // Longer than the name field, so the writer fills all 256 bytes and leaves no room for a NUL.
    longName.name = std::string(300, 'n');
    longName.vertexIndices = {1};
    // The unknown stream comes first and has one element of five bytes. The normals behind it read
    // correctly only if exactly those five bytes are skipped.
    longName.streams = {rawStream(7, 5, 1), morphStream(1, {{{7, 8, 9}}})};
    spec.morphTargets.push_back(longName);
    GeometryFileData data;
    FormatError error;
    ASSERT_TRUE(read(writeGeometry(spec), data, error)) << error.message;
    ASSERT_EQ(2u, data.morphTargets.size());

    const MorphTarget& smile = data.morphTargets[0];
    EXPECT_EQ("smile", smile.name);
    ASSERT_EQ(2u, smile.diffs.size());
    // The changes keep the order of the file, vertex 2 before vertex 0, and each stream's values
    // are matched to them by position.
    EXPECT_EQ(2u, smile.diffs[0].vertexIndex);
    EXPECT_EQ(0u, smile.diffs[1].vertexIndex);
    expectVec3(smile.diffs[0].position, 1, 2, 3);
    expectVec3(smile.diffs[1].position, 4, 5, 6);
    expectVec3(smile.diffs[1].bitangent, 0, 1, 0);
    expectVec3(smile.diffs[1].normal, 0, 0, 0); // not in the file

    // A name field without a NUL keeps all of its 256 bytes; the unknown stream is skipped.
    const MorphTarget& second = data.morphTargets[1];
    EXPECT_EQ(std::string(256, 'n'), second.name);
    expectVec3(second.diffs[0].normal, 7, 8, 9);
    EXPECT_EQ((std::vector<std::string>{"Ignoring unsupported vertex morph stream"}), data.warnings);
}

// Drawing, skinning and the ray test index with these values unchecked, so the reader refuses them.
TEST(GeometryFile, RefusesIndicesOutsideTheVerticesAndJoints)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything; what they
        // need has to come through the spec.
        void (*change)(GeometrySpec&);
        bool loads;
    };
    // Limits are tested in pairs: with three vertices index 2 loads and 3 doesn't, with two joints
    // joint 1 loads and 2 doesn't.
    const Case cases[] = {
        {"last vertex",
         [](GeometrySpec& s) {
             s.indices = {0, 1, 2};
         },
         true},
        {"index at the vertex count",
         [](GeometrySpec& s) {
             s.indices = {0, 1, 3};
         },
         false},
        {"index far past",
         [](GeometrySpec& s) {
             s.indices = {0xFFFFFFFFu, 1, 2};
         },
         false},
        {"last joint",
         [](GeometrySpec& s) {
             s.streams[4] = jointStream({{{1, 1, 1, 1}}, {{0}}, {{0}}});
         },
         true},
        {"joint at the joint count",
         [](GeometrySpec& s) {
             // The bad joint sits in the fourth slot of vertex 0, whose weight there is zero. It
             // is refused all the same: the check looks at the joint number, not at its influence.
             s.streams[4] = jointStream({{{0, 0, 0, 2}}, {{0}}, {{0}}});
         },
         false},
        {"joint 1 without joints",
         [](GeometrySpec& s)
         {
             // With no joints in the file one identity joint stands in, so the limit is one and
             // joint 1 lies outside it.
             s.joints.clear();
             s.streams[4] = jointStream({{{0, 1, 0, 0}}, {{0}}, {{0}}});
         },
         false},
        {"joint 0 without joints",
         [](GeometrySpec& s)
         {
             // The counterpart: joint 0 names the identity joint that stands in, so the file
             // loads.
             s.joints.clear();
             s.streams[4] = jointStream({{{0}}, {{0}}, {{0}}});
         },
         true},
        {"morph vertex at the vertex count", [](GeometrySpec& s) { s.morphTargets[0].vertexIndices[1] = 3; },
         false},
    };
    for (const Case& c : cases)
    {
        GeometrySpec spec = triangle();
        c.change(spec);
        GeometryFileData data;
        FormatError error;
        EXPECT_EQ(c.loads, read(writeGeometry(spec), data, error)) << c.what;
        if (!c.loads)
        {
            EXPECT_EQ("Invalid geometry resource", error.message) << c.what;
            // Nothing of the partly read file may remain, even when the fault is found after the
            // vertices were read.
            EXPECT_EQ(0u, data.vertices.count()) << c.what;
            EXPECT_TRUE(data.indices.empty()) << c.what;
        }
    }
}

TEST(GeometryFile, EveryCutOfAFileIsRefused)
{
    const Bytes whole = writeGeometry(triangle());
    // Runs from an empty block to one byte short of the whole file. At size 0 the vector's pointer
    // may be null, so the reader has to test the size before it looks at any byte.
    for (size_t size = 0; size < whole.size(); ++size)
    {
        // A copy of exactly that size, so that a read past it shows under the address sanitizer.
        const Bytes cut(whole.begin(), whole.begin() + size);
        GeometryFileData data;
        FormatError error;
        // Stops at the first size that loads, since a longer cut would most likely repeat the same
        // failure many times.
        ASSERT_FALSE(readGeometryFile(cut.data(), cut.size(), data, error)) << size;
        EXPECT_EQ("Invalid geometry resource", error.message) << size;
    }
}

TEST(GeometryFile, CountsBeyondTheFileAreRefusedBeforeAnythingIsSized)
{
    struct Case
    {
        const char* what;
        void (*change)(GeometrySpec&);
    };
    // Several counts are chosen so that a size worked out in 32 bits would wrap to zero and look
    // harmless: 0x40000000 indices of 4 bytes, 0x04000000 matrices of 64 bytes and 0x01000000
    // morph names of 256 bytes each make 2^32.
    const Case cases[] = {
        {"joints", [](GeometrySpec& s) { s.jointCountOverride = 0x04000000u; }},
        {"vertices without streams",
         [](GeometrySpec& s)
         {
             // With no stream there is no data that could run out, so the vertex count itself has
             // to be judged. At 96 bytes a vertex it would ask for about 412 GB.
             s.streams.clear();
             s.indices.clear();
             s.vertexCount = 0xFFFFFFFFu;
         }},
        {"indices", [](GeometrySpec& s) { s.indexCountOverride = 0x40000000u; }},
        {"morph targets", [](GeometrySpec& s) { s.morphCountOverride = 0x01000000u; }},
        {"unknown stream elements",
         [](GeometrySpec& s) { s.streams.push_back(rawStream(12, 0xFFFFFFFFu, 0)); }},
    };
    for (const Case& c : cases)
    {
        GeometrySpec spec = triangle();
        c.change(spec);
        GeometryFileData data;
        FormatError error;
        EXPECT_FALSE(read(writeGeometry(spec), data, error)) << c.what;
        EXPECT_EQ("Invalid geometry resource", error.message) << c.what;
    }
}

TEST(GeometryFile, WarningsBeforeAFaultAreKept)
{
    GeometrySpec spec = triangle();
    // One joint over the limit gives the warning; index 9 with only three vertices then makes the
    // read fail.
    spec.joints.assign(76, identityMatrix());
    spec.indices = {0, 1, 9};
    GeometryFileData data;
    FormatError error;
    EXPECT_FALSE(read(writeGeometry(spec), data, error));
    EXPECT_EQ(1u, data.warnings.size());
    // The joints are cleared with the rest of the data, while the warning about them stays for the
    // caller to report.
    EXPECT_TRUE(data.jointMatrices.empty());
}

// The shapes of the writer are the engine's fixtures and placeholder models: they must read back whole, face
// outward and wind counter-clockwise seen from outside.
TEST(GeometryFile, WriterShapesFaceOutwardAndWindCounterClockwise)
{
    struct Case
    {
        const char* what;
        GeometrySpec spec;
        uint32_t vertices;
        uint32_t indices;
    };
    // A box has six faces with four corners of their own, 24 vertices, and two triangles a face,
    // 36 indices. A plane is one such face.
    const Case cases[] = {
        {"box", boxGeometry(1.0f, 2.0f, 3.0f), 24, 36},
        {"plane", planeGeometry(5.0f), 4, 6},
    };
    for (const Case& c : cases)
    {
        GeometryFileData data;
        FormatError error;
        ASSERT_TRUE(read(writeGeometry(c.spec), data, error)) << c.what << " " << error.message;
        ASSERT_EQ(c.vertices, data.vertices.count()) << c.what;
        ASSERT_EQ(c.indices, data.indices.size()) << c.what;
        const Vec3* p = data.vertices.positions();
        const Vec3* n = data.vertices.normals();
        for (size_t t = 0; t < data.indices.size(); t += 3)
        {
            const uint32_t a = data.indices[t];
            const uint32_t b = data.indices[t + 1];
            const uint32_t d = data.indices[t + 2];
            // The cross product of two edges points at the side from which the corners run
            // counter-clockwise: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). A positive dot product
            // means winding and stored normal agree.
            const Vec3 faceNormal = (p[b] - p[a]).cross(p[d] - p[a]);
            EXPECT_GT(faceNormal.dot(n[a]), 0.0f) << c.what << " triangle " << t / 3;
            const Vec3 centre = (p[a] + p[b] + p[d]) * (1.0f / 3.0f);
            // Outward is measured from the origin, so this holds for shapes around it. Zero is
            // allowed for a face whose plane passes through the origin.
            EXPECT_GE(centre.dot(n[a]), 0.0f) << c.what << " triangle " << t / 3;
            EXPECT_NEAR(1.0f, n[a].length(), 1e-4f);
            EXPECT_NEAR(0.0f, n[a].dot(data.vertices.tangents()[a]), 1e-4f);
        }
        for (uint32_t v = 0; v < data.vertices.count(); ++v)
            EXPECT_EQ(1.0f, data.vertices.statics()[v].weights[0]);
    }
    GeometryFileData box;
    FormatError error;
    ASSERT_TRUE(read(writeGeometry(boxGeometry(1.0f, 2.0f, 3.0f)), box, error));
    // Starts at zero and only grows, so it ends as the furthest point on the positive side of each
    // axis. The box's three arguments are those distances, not full edge lengths.
    float extent[3] = {0, 0, 0};
    for (uint32_t v = 0; v < box.vertices.count(); ++v)
    {
        const Vec3& q = box.vertices.positions()[v];
        extent[0] = std::max(extent[0], q.x);
        extent[1] = std::max(extent[1], q.y);
        extent[2] = std::max(extent[2], q.z);
    }
    EXPECT_EQ(1.0f, extent[0]);
    EXPECT_EQ(2.0f, extent[1]);
    EXPECT_EQ(3.0f, extent[2]);
}
