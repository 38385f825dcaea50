#pragma once

// The mesh data of a model, twice: in system memory, where software skinning reads and rewrites it, and in
// one vertex buffer and one index buffer, from which drawing takes its attributes. The vertex block is the
// vertex buffer's layout byte for byte (formats::GeometryVertexData), so one upload refreshes the buffer. A
// geometry without vertices or without indices draws from the type's shared empty buffers, which no Geometry
// deletes.

#include "engine/render/core/render_params.h"
#include "engine/render/formats/geometry_file.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/resource/resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ResourceManager;

using GeometryVertexData = formats::GeometryVertexData;
using StaticVertex = formats::StaticVertex;
using MorphTarget = formats::MorphTarget;
using MorphDiff = formats::MorphDiff;

class GeometryResource : public Resource
{
  public:
    static constexpr int TYPE = 2;

    // Its shared buffers are those of manager (none while it is null, as for a resource that no manager
    // has taken).
    GeometryResource(const char* name, int flags, ResourceManager* manager = nullptr);
    ~GeometryResource() override;
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) GeometryResource(name, flags, &manager);
    }

    // The type's set-up and tear-down: the shared empty vertex and index buffers of the manager. Nothing
    // without a device; a second call of either does nothing.
    static void initModule(ResourceManager& manager);
    static void releaseModule(ResourceManager& manager);
    // The shared buffers of the resource's manager; 0 without them.
    unsigned sharedVertexBuffer() const;
    unsigned sharedIndexBuffer() const;

    void initDefault() override;
    void release() override;
    bool load(const char* data, int size) override;
    // Null for a geometry without vertices; otherwise an independent copy with its own memory and buffers.
    Resource* clone() override;
    int getParami(int param) override;
    const void* getData(int param) override;

    // Uploads the whole vertex block into the vertex buffer, after the vertex data was changed in place.
    void updateVertexData();

    // Release and defaults, one error "Geometry resource '%s': %s"; the loaded flag stays. Always false.
    bool raiseError(const std::string& message);

    uint32_t indexCount() const { return static_cast<uint32_t>(indices.size()); }
    // Whether index entries start .. start + count - 1 all lie in the index list (64-bit sum, so that no
    // wrapped batch passes).
    bool holdsBatch(uint32_t start, uint32_t count) const
    {
        return static_cast<uint64_t>(start) + count <= indices.size();
    }

    unsigned vertexBuffer;
    unsigned indexBuffer;
    uint32_t vertexCount = 0;
    std::unique_ptr<GeometryVertexData> vertexData; // null while there are no vertices
    bool shortIndices = false;
    std::vector<uint32_t> indices;
    std::vector<uint16_t> shortIndexCopy; // filled only with short indices
    std::vector<Matrix4> jointMatrices;   // inverse bind matrices; never empty after a successful load
    std::vector<MorphTarget> morphTargets;

  private:
    void createBuffers();
};
