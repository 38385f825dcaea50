// The GL buffers of geometry, in a hidden window's context: the vertex block uploaded as it is, 16-bit
// indices below 65000 entries, the shared empty buffers, clones with buffers of their own, and software
// skinning refreshing the drawn copy's buffer only.

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/model_node.h"
#include "render_gl/gl_fixture.h"
#include "render_models/model_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace models_test;

namespace
{

// Starts at -1, so a query that sets nothing can't be taken for an empty buffer. The buffer stays
// bound to the target afterwards.
int bufferSize(GLenum target, unsigned buffer)
{
    GLint size = -1;
    gl::BindBuffer(target, buffer);
    gl::GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size;
}

// Reads the contents back from GL, so comparisons are made with what was uploaded and not with the
// engine's own copy.
std::vector<unsigned char> bufferBytes(GLenum target, unsigned buffer)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(bufferSize(target, buffer)));
    if (!bytes.empty())
        gl::GetBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    return bytes;
}

// Copies the vertex block held in main memory, the other side of the comparison with bufferBytes.
std::vector<unsigned char> blockOf(const GeometryResource& g)
{
    const unsigned char* start = static_cast<const unsigned char*>(g.vertexData->bytes());
    return std::vector<unsigned char>(start, start + g.vertexData->byteSize());
}

// Returns a plain pointer owned by the resource manager. It is looked up anew from the handle on
// each call.
GeometryResource* geometryOf(ResourceHandle h)
{
    return resourceAs<GeometryResource>(coreResourceManager()->resolve(h));
}

// Adds the geometry module to a started render core. The manager has to exist before the module is
// set up and must still exist when it is released, so the two overrides run in opposite order
// around the base class.
class GeometryBuffersGlTest : public StartedRenderCoreTest
{
  protected:
    void SetUp() override
    {
        StartedRenderCoreTest::SetUp();
        // A fatal failure in the base only returns from the base's SetUp. Without this test the
        // next call would go on with a manager that may not exist.
        if (HasFatalFailure())
            return;
        // Registered with the type where the render core starts; a second call does nothing.
        GeometryResource::initModule(*coreResourceManager());
    }
    void TearDown() override
    {
        // Must come before the base TearDown, because it still needs the manager.
        GeometryResource::releaseModule(*coreResourceManager());
        StartedRenderCoreTest::TearDown();
    }
};

using SharedObjectsGlTest = RenderCoreGlTest;

} // namespace

TEST_F(SharedObjectsGlTest, EachRenderCoreMakesItsOwnSharedObjectsAndFreesThemAsItGoes)
{
    // The second round shows that a new core works after the first one has freed its objects.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        ASSERT_TRUE(startRenderCore(2)) << log.all();
        // A copy, because the names are still needed after the core and its manager are gone.
        const SharedResourceObjects shared = coreResourceManager()->sharedObjects();
        EXPECT_TRUE(shared.geometryReady);
        EXPECT_TRUE(gl::IsBuffer(shared.geometryVertexBuffer));
        EXPECT_TRUE(gl::IsBuffer(shared.geometryIndexBuffer));
        EXPECT_TRUE(glIsTexture(shared.defaultCubeTexture));
        // The core's resources take them.
        const GeometryResource* geometry = geometryOf(addResource(RESOURCE_GEOMETRY, "g", 0));
        EXPECT_EQ(geometry->vertexBuffer, shared.geometryVertexBuffer);
        EXPECT_EQ(geometry->indexBuffer, shared.geometryIndexBuffer);
        const TextureResource* texture = resourceAs<TextureResource>(
            coreResourceManager()->resolve(addResource(RESOURCE_TEXTURE, "t", 0)));
        EXPECT_EQ(texture->textureObject, shared.defaultCubeTexture);

        releaseRenderCore();
        // GL answers false for a deleted name. The question can only be asked while a context is
        // current, so the context has to outlive the core.
        EXPECT_FALSE(gl::IsBuffer(shared.geometryVertexBuffer));
        EXPECT_FALSE(gl::IsBuffer(shared.geometryIndexBuffer));
        EXPECT_FALSE(glIsTexture(shared.defaultCubeTexture));
        // Without a core there is no manager whose objects a resource could name.
        EXPECT_EQ(coreResourceManager(), nullptr);
    }
}

TEST_F(GeometryBuffersGlTest, VertexBlockAndIndicesGoToTheirBuffers)
{
    const unsigned sharedVertices = coreResourceManager()->sharedObjects().geometryVertexBuffer;
    const unsigned sharedIndices = coreResourceManager()->sharedObjects().geometryIndexBuffer;
    ASSERT_NE(sharedVertices, 0u);
    ASSERT_NE(sharedIndices, 0u);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, sharedVertices), 0);
    // Geometry without data uses the shared buffer instead of none, so it always has a name that
    // can be bound.
    EXPECT_EQ(geometryOf(addResource(RESOURCE_GEOMETRY, "unloaded", 0))->vertexBuffer, sharedVertices);

    const ResourceHandle h = loadBytes(RESOURCE_GEOMETRY, "puppet.geo", mw::writeGeometry(puppetGeometry()));
    GeometryResource* g = geometryOf(h);
    ASSERT_NE(g->vertexBuffer, sharedVertices);
    EXPECT_EQ(bufferBytes(GL_ARRAY_BUFFER, g->vertexBuffer), blockOf(*g));
    // Three vertices of 96 bytes, and below three indices of two bytes each.
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g->vertexBuffer), 3 * 96);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g->indexBuffer), 3 * 2);

    const struct
    {
        uint32_t indexCount;
        bool shortIndices;
        int bytes;
    } cases[] = {{64999, true, 129998}, {65000, false, 260000}};
    // The number of indices picks the width, not their values: 64999 take two bytes each, 129998
    // in all, and 65000 take four each, 260000.
    for (const auto& c : cases)
    {
        mw::GeometrySpec spec = puppetGeometry();
        // Every index is 2, the last of the three vertices, so the list can be of any length and
        // still pass the reader's range check.
        spec.indices.assign(c.indexCount, 2);
        const std::string name = "indices" + std::to_string(c.indexCount);
        GeometryResource* many =
            geometryOf(loadBytes(RESOURCE_GEOMETRY, name.c_str(), mw::writeGeometry(spec)));
        EXPECT_EQ(many->shortIndices, c.shortIndices) << c.indexCount;
        EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, many->indexBuffer), c.bytes) << c.indexCount;
    }

    // A clone has buffers of its own with the same bytes.
    const ResourceHandle copy = coreResourceManager()->cloneResource(h, "");
    GeometryResource* c = geometryOf(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->vertexBuffer, g->vertexBuffer);
    EXPECT_NE(c->indexBuffer, g->indexBuffer);
    EXPECT_EQ(bufferBytes(GL_ARRAY_BUFFER, c->vertexBuffer), blockOf(*g));
    EXPECT_EQ(bufferBytes(GL_ELEMENT_ARRAY_BUFFER, c->indexBuffer),
              bufferBytes(GL_ELEMENT_ARRAY_BUFFER, g->indexBuffer));

    // Unloading frees its own buffers and never the shared ones.
    const unsigned own = g->vertexBuffer;
    ASSERT_TRUE(unloadResource(h));
    EXPECT_FALSE(gl::IsBuffer(own));
    EXPECT_EQ(g->vertexBuffer, sharedVertices);
    EXPECT_TRUE(gl::IsBuffer(sharedVertices));
    EXPECT_TRUE(gl::IsBuffer(sharedIndices));
}

TEST_F(GeometryBuffersGlTest, SoftwareSkinningRefreshesTheCopysBufferOnly)
{
    const ResourceHandle given =
        loadBytes(RESOURCE_GEOMETRY, "puppet.geo", mw::writeGeometry(puppetGeometry()));
    const ResourceHandle wave = loadBytes(RESOURCE_ANIMATION, "wave", mw::writeAnimation(waveAnimation()));
    const ResourceHandle graph = loadText(RESOURCE_SCENE_GRAPH, "puppet", puppetXml(true));
    const NodeHandle puppet = addNodes(1, graph);
    ASSERT_TRUE(setupModelAnimStage(puppet, 0, wave, "", false));
    // Frame 4 moves the first vertex to x = 4, which the check further down uses to see that
    // skinning ran.
    ASSERT_TRUE(setModelAnimParams(puppet, 0, 4.0f, 1.0f));
    // Setting the animation alone isn't enough here; the skinned positions are read only after
    // this update.
    updateSceneGraph();

    GeometryResource* drawn = geometryOf(getNodeParami(puppet, MODEL_PARAM_GEOMETRY));
    ASSERT_NE(drawn, nullptr);
    // The node draws a copy and not the geometry that was loaded. Skinning writes into the
    // vertices, so other users of the original would otherwise be moved too.
    ASSERT_NE(drawn->handle, given);
    EXPECT_FLOAT_EQ(drawn->vertexData->positions()[0].x, 4.0f);
    EXPECT_EQ(bufferBytes(GL_ARRAY_BUFFER, drawn->vertexBuffer), blockOf(*drawn));
    EXPECT_EQ(bufferBytes(GL_ARRAY_BUFFER, geometryOf(given)->vertexBuffer), blockOf(*geometryOf(given)));
    // Guards the two comparisons above, which would also hold if nothing had been skinned: the
    // copy must really differ from the original.
    EXPECT_NE(blockOf(*drawn), blockOf(*geometryOf(given)));
}
