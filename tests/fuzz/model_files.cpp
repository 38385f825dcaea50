// The geometry, animation and scene-graph readers; the first byte chooses the reader, the rest is the file.
// What a reader hands out is walked the way the engine will use it: skinning and drawing index the vertex
// block with the triangle indices and joint rows unchecked, so any value outside it stops the run.

#include "engine/render/formats/animation_file.h"
#include "engine/render/formats/geometry_file.h"
#include "engine/render/formats/scene_graph_file.h"
#include "tests/fuzz/exact_input.h"

#include <cstdint>

namespace
{

float checkGeometry(const formats::GeometryFileData& data)
{
    const uint32_t vertexCount = data.vertices.count();
    const uint64_t jointRows = data.jointMatrices.size() * 3;
    if (data.jointMatrices.empty() || data.vertices.byteSize() != uint64_t(vertexCount) * 96)
        __builtin_trap();
    float sum = 0.0f;
    for (uint32_t index : data.indices)
    {
        if (index >= vertexCount)
            __builtin_trap();
        sum += data.vertices.positions()[index].x;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (uint32_t row : data.vertices.statics()[v].jointRows)
            if (row % 3 != 0 || uint64_t(row) + 2 >= jointRows)
                __builtin_trap();
    for (const formats::MorphTarget& target : data.morphTargets)
        for (const formats::MorphDiff& diff : target.diffs)
            if (diff.vertexIndex >= vertexCount)
                __builtin_trap();
    return sum;
}

size_t countNodes(const formats::SceneGraphNode& node, int depth)
{
    if (depth > formats::kSceneGraphMaxDepth)
        __builtin_trap();
    size_t count = 1;
    for (const formats::SceneGraphNode& child : node.children)
        count += countNodes(child, depth + 1);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const ExactInput file = ExactInput::Bytes(data + 1, size - 1);
    formats::FormatError error;
    switch (data[0] % 3)
    {
    case 0:
    {
        formats::GeometryFileData geometry;
        if (formats::readGeometryFile(file.bytes(), file.size(), geometry, error))
            return checkGeometry(geometry) == 12345.0f ? 1 : 0;
        if (geometry.vertices.count() != 0 || !geometry.indices.empty())
            __builtin_trap();
        return 0;
    }
    case 1:
    {
        formats::AnimationFileData animation;
        if (!formats::readAnimationFile(file.bytes(), file.size(), animation, error))
            return 0;
        for (const formats::AnimationEntity& entity : animation.entities)
            if (entity.frames.size() != 1 && entity.frames.size() != animation.frameCount)
                __builtin_trap();
        return formats::animationLengthMs(animation.frameCount, animation.framesPerSecond) == -1 ? 1 : 0;
    }
    default:
    {
        // Scene graphs come as NUL-terminated blocks; without the NUL the reader must refuse the block
        // unread.
        const size_t length = size - 1;
        const bool terminate = length != 0 && data[size - 1] != '\0' && (length & 1);
        const ExactInput text =
            terminate ? ExactInput::Text(data + 1, length) : ExactInput::Bytes(data + 1, length);
        formats::SceneGraphFile graph;
        if (formats::readSceneGraphFile(text.data(), text.size(), graph, error) && graph.hasRoot)
            return countNodes(graph.root, 1) == 0 ? 1 : 0;
        return 0;
    }
    }
}
