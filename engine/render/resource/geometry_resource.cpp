/*
 * Keeps a model's vertices, indices, joint matrices and morph targets in memory and mirrors
 * vertices and indices into device buffers. The type owns one shared pair of buffers, made by
 * initModule, and a resource whose buffer equals the shared one has none of its own; release,
 * clone and updateVertexData all rest on that comparison. A load moves the file's data into the
 * fields and then uploads it through createBuffers, while later changes to the vertices reach the
 * device through updateVertexData.
 */
#include "engine/render/resource/geometry_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/device/render_device.h"
#include "engine/render/resource/resource_manager.h"

#include <climits>
#include <cstring>

GeometryResource::GeometryResource(const char* name, int flags, ResourceManager* manager)
    : Resource(TYPE, name, flags, manager)
{
    initDefault();
}

GeometryResource::~GeometryResource()
{
    release();
}

void GeometryResource::initModule(ResourceManager& manager)
{
    SharedResourceObjects& shared = manager.sharedObjects();
    RenderDevice* device = manager.renderDevice();
    // A repeated call does nothing, and a call without a device leaves the flag unset, so that a
    // later one can still make the buffers.
    if (shared.geometryReady || device == nullptr)
        return;
    shared.geometryVertexBuffer = device->storeVertexData(nullptr, 0, 0);
    shared.geometryIndexBuffer = device->storeIndexData(nullptr, 0, 0);
    shared.geometryReady = true;
}

void GeometryResource::releaseModule(ResourceManager& manager)
{
    SharedResourceObjects& shared = manager.sharedObjects();
    if (!shared.geometryReady)
        return;
    // Without a device there is nothing to free the buffers with, and only their numbers are
    // forgotten.
    if (manager.renderDevice() != nullptr)
        manager.renderDevice()->freeBuffers(shared.geometryVertexBuffer, shared.geometryIndexBuffer);
    shared.geometryVertexBuffer = 0;
    shared.geometryIndexBuffer = 0;
    shared.geometryReady = false;
}

unsigned GeometryResource::sharedVertexBuffer() const
{
    return sharedObjects().geometryVertexBuffer;
}

unsigned GeometryResource::sharedIndexBuffer() const
{
    return sharedObjects().geometryIndexBuffer;
}

void GeometryResource::initDefault()
{
    vertexCount = 0;
    vertexData.reset();
    shortIndices = false;
    // The shared buffers stand for having none, so this must not run over buffers of the
    // resource's own before release has freed them.
    vertexBuffer = sharedVertexBuffer();
    indexBuffer = sharedIndexBuffer();
}

void GeometryResource::release()
{
    // A buffer equal to a shared one is the type's, also when the shared buffers were made after this
    // resource took them.
    const SharedResourceObjects& shared = sharedObjects();
    // 0 tells the device there is nothing to free: with shared buffer 7, a vertex buffer 12 is
    // passed on as 12 and a vertex buffer 7 as 0.
    const unsigned ownVertex = vertexBuffer != shared.geometryVertexBuffer ? vertexBuffer : 0;
    const unsigned ownIndex = indexBuffer != shared.geometryIndexBuffer ? indexBuffer : 0;
    RenderDevice* const device = renderDevice();
    if ((ownVertex != 0 || ownIndex != 0) && device != nullptr)
        device->freeBuffers(ownVertex, ownIndex);
    // Back on the shared buffers, a second release, such as the destructor's after an explicit
    // one, finds nothing to free.
    vertexBuffer = shared.geometryVertexBuffer;
    indexBuffer = shared.geometryIndexBuffer;
    vertexData.reset();
    vertexCount = 0;
    indices.clear();
    shortIndexCopy.clear();
    jointMatrices.clear();
    morphTargets.clear();
}

bool GeometryResource::raiseError(const std::string& message)
{
    // release goes first because initDefault overwrites the buffer numbers, and the resource's own
    // buffers could then no longer be freed.
    release();
    initDefault();
    queueError("Geometry resource '%s': %s", name.c_str(), message.c_str());
    return false;
}

bool GeometryResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    formats::GeometryFileData file;
    formats::FormatError error;
    const bool read = formats::readGeometryFile(reinterpret_cast<const uint8_t*>(data),
                                                static_cast<uint64_t>(size), file, error);
    // The warnings come out even if the read failed, ahead of the error.
    for (const std::string& warning : file.warnings)
        queueWarning("Geometry resource '%s': %s", name.c_str(), warning.c_str());
    if (!read)
        return raiseError(error.message);
    // The buffer sizes are ints: a vertex block past that cannot be uploaded (and no real model comes near).
    if (file.vertices.byteSize() > static_cast<uint64_t>(INT_MAX))
        return raiseError("Invalid geometry resource");

    // The count is read before the vertices are moved out of file.
    vertexCount = file.vertices.count();
    if (vertexCount > 0)
        vertexData.reset(new GeometryVertexData(std::move(file.vertices)));
    indices = std::move(file.indices);
    jointMatrices = std::move(file.jointMatrices);
    morphTargets = std::move(file.morphTargets);
    // A loaded geometry has at least one joint matrix, a default one if the file brings none.
    if (jointMatrices.empty())
        jointMatrices.emplace_back();
    createBuffers();
    return true;
}

void GeometryResource::createBuffers()
{
    // A geometry without vertices or without indices stays on the shared buffers.
    if (vertexCount == 0 || indices.empty())
        return;
    // The number of indices decides the width. This comes before the device check, so the flag and
    // the short copy are also there without a device.
    shortIndices = indices.size() < formats::kShortIndexLimit;
    if (shortIndices)
        shortIndexCopy = formats::shortIndexCopy(indices);
    RenderDevice* const device = renderDevice();
    if (device == nullptr)
        return;
    // The cast to int holds because load refuses vertex blocks above INT_MAX bytes.
    vertexBuffer = device->storeVertexData(vertexData->bytes(), static_cast<int>(vertexData->byteSize()), 0);
    // The buffer's index width has to agree with shortIndices: 300 indices take 600 bytes as
    // 16-bit values and 1200 as 32-bit ones.
    if (shortIndices)
        indexBuffer = device->storeIndexData(shortIndexCopy.data(),
                                             static_cast<int>(shortIndexCopy.size() * sizeof(uint16_t)), 0);
    else
        indexBuffer =
            device->storeIndexData(indices.data(), static_cast<int>(indices.size() * sizeof(uint32_t)), 0);
}

Resource* GeometryResource::clone()
{
    // Without vertices there is no copy, and the caller gets null.
    if (vertexCount == 0 || !vertexData)
        return nullptr;
    // The copy goes into this resource's manager, beside it.
    GeometryResource* copy = new GeometryResource("", flags, manager);
    copy->vertexCount = vertexCount;
    copy->shortIndices = shortIndices;
    copy->indices = indices;
    copy->shortIndexCopy = shortIndexCopy;
    copy->jointMatrices = jointMatrices;
    copy->morphTargets = morphTargets;
    // The copy gets vertex data of its own, so changing one geometry's vertices leaves the other's
    // alone.
    copy->vertexData.reset(new GeometryVertexData(*vertexData));
    copy->loaded = loaded;
    if (RenderDevice* const device = renderDevice())
    {
        // Only buffers of the resource's own are duplicated; otherwise the copy keeps the shared
        // ones from its constructor. Taking over the number itself would have both resources free
        // the same buffer.
        if (vertexBuffer != sharedVertexBuffer())
            copy->vertexBuffer = device->copyVertexBuffer(vertexBuffer);
        if (indexBuffer != sharedIndexBuffer())
            copy->indexBuffer = device->copyIndexBuffer(indexBuffer);
    }
    return copy;
}

int GeometryResource::getParami(int param)
{
    switch (param)
    {
    case GEOMETRY_PARAM_VERTEX_COUNT:
        return static_cast<int>(vertexCount);
    case GEOMETRY_PARAM_INDEX_COUNT:
        return static_cast<int>(indices.size());
    default:
        return Resource::getParami(param);
    }
}

const void* GeometryResource::getData(int param)
{
    switch (param)
    {
    case GEOMETRY_PARAM_POSITIONS:
        return vertexData ? vertexData->positions() : nullptr;
    case GEOMETRY_PARAM_INDICES:
        // These are the 32-bit indices, even when the device buffer holds the 16-bit copy.
        return indices.empty() ? nullptr : indices.data();
    default:
        return Resource::getData(param);
    }
}

void GeometryResource::updateVertexData()
{
    RenderDevice* const device = renderDevice();
    // A geometry with vertices but no indices is still on the shared buffer, and writing there
    // would change what other geometries use too.
    if (!vertexData || device == nullptr || vertexBuffer == sharedVertexBuffer())
        return;
    // The whole block is rewritten from offset 0, which fits as long as vertexData keeps the size
    // it was uploaded with.
    device->writeVertexRange(vertexData->bytes(), 0, static_cast<int>(vertexData->byteSize()), vertexBuffer);
}
