/*
 * Loads pipeline resources against a running GL renderer and checks what they build: render
 * targets with their GL surfaces, and stages with their command lists. Most tests start from the
 * fixture pipeline on disk, the others from short XML texts. Viewport size and options are set
 * before the load, because the load creates the surfaces from them. Later tests follow the
 * surfaces through resize, failed loads, unload and reading pixels back, including the references
 * that commands hold on materials and the pointers that the renderer holds on targets.
 */
#include "engine/render/api/render_core.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "render_gl/gl_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const std::string kFixtures = std::string(VELMOTH_SOURCE_DIR) + "/tests/fixtures/gpu";

class PipelineResourceTest : public StartedRenderCoreTest
{
  protected:
    // Goes through the same calls as a client: add, then load with the NUL counted in the size.
    // The log is drained after the load so that its messages can be counted, and the pipeline is
    // returned even if the load failed.
    PipelineResource* load(const char* name, const std::string& text, bool* result = nullptr)
    {
        const ResourceHandle handle = addResource(PipelineResource::TYPE, name, 0);
        const bool loaded = loadResource(handle, text.c_str(), static_cast<int>(text.size() + 1));
        if (result != nullptr)
            *result = loaded;
        log.drain();
        return resourceAs<PipelineResource>(coreResourceManager()->resolve(handle));
    }

    // The resource name is also the file's path below the fixture folder. The directory loader
    // must report success, so a file it cannot find fails the calling test here.
    PipelineResource* loadFixturePipeline()
    {
        const ResourceHandle handle = addResource(PipelineResource::TYPE, "pipelines/forward.epi", 0);
        EXPECT_TRUE(loadResourcesFromDirectories(kFixtures.c_str()));
        log.drain();
        return resourceAs<PipelineResource>(coreResourceManager()->resolve(handle));
    }

    static MaterialResource* material(const char* name)
    {
        return resourceAs<MaterialResource>(coreResourceManager()->findByName(MaterialResource::TYPE, name));
    }
};

struct SurfaceSize
{
    int width;
    int height;
};

SurfaceSize sizeOf(const RenderSurface& surface)
{
    return {surface.width, surface.height};
}

TEST_F(PipelineResourceTest, FixturePipelineLoadsItsTwoTargetsWithTheirBuffers)
{
    resize(0, 0, 200, 100, false);
    // Set before the load, which is when the sample count of the surfaces is chosen.
    setOption(OptRenderTargetSamples, 8);
    PipelineResource* pipeline = loadFixturePipeline();
    ASSERT_NE(pipeline, nullptr);
    EXPECT_TRUE(pipeline->loaded);
    EXPECT_EQ(log.count(1), 0) << log.all();

    // The target with five colour buffers is dropped without a message.
    ASSERT_EQ(pipeline->renderTargets.size(), 2u);
    EXPECT_EQ(pipeline->findRenderTarget("DROPPED"), nullptr);
    EXPECT_EQ(pipeline->findRenderTarget(""), nullptr);
    const PipelineRenderTarget* gbuffer = pipeline->findRenderTarget("GBUFFER");
    const PipelineRenderTarget* bloom = pipeline->findRenderTarget("BLOOM");
    ASSERT_NE(gbuffer, nullptr);
    ASSERT_NE(bloom, nullptr);

    EXPECT_EQ(gbuffer->format, formats::RENDER_TARGET_RGBA16F);
    EXPECT_EQ(gbuffer->samples, 4); // maxSamples 4 under the option's 8
    EXPECT_NE(gbuffer->surface.framebuffer, 0u);
    EXPECT_EQ(gbuffer->surface.samples, 0); // what shaders read is never multisampled
    EXPECT_NE(gbuffer->surface.depthBuffer, 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(gbuffer->surface.colorBuffers[i], 0u) << i;
    // Multisampling uses a second framebuffer beside the one that shaders read. BLOOM has no
    // samples, so its second framebuffer stays 0.
    EXPECT_NE(gbuffer->multisampleSurface.framebuffer, 0u);
    EXPECT_GT(gbuffer->multisampleSurface.samples, 0);

    // depthBuf "1" on a render target means no depth buffer.
    EXPECT_FALSE(bloom->depthBuf);
    EXPECT_EQ(bloom->surface.depthBuffer, 0u);
    EXPECT_NE(bloom->surface.colorBuffers[0], 0u);
    EXPECT_EQ(bloom->surface.colorBuffers[1], 0u);
    EXPECT_EQ(bloom->multisampleSurface.framebuffer, 0u);
}

TEST_F(PipelineResourceTest, TargetsFollowTheViewportAtLoadAndResize)
{
    resize(0, 0, 200, 100, false);
    PipelineResource* pipeline = loadFixturePipeline();
    const PipelineRenderTarget* gbuffer = pipeline->findRenderTarget("GBUFFER");
    const PipelineRenderTarget* bloom = pipeline->findRenderTarget("BLOOM");
    ASSERT_NE(bloom, nullptr);
    // GBUFFER: the viewport. BLOOM: width 0 (the viewport's, halved), height 256 x 0.5.
    EXPECT_EQ(sizeOf(gbuffer->surface).width, 200);
    EXPECT_EQ(sizeOf(gbuffer->surface).height, 100);
    EXPECT_EQ(sizeOf(bloom->surface).width, 100);
    EXPECT_EQ(sizeOf(bloom->surface).height, 128);

    const unsigned oldFramebuffer = gbuffer->surface.framebuffer;
    // With true as the last argument the surfaces are built again at the new size. GBUFFER takes
    // 321 x 77 unchanged, while BLOOM changes only in width, since its height comes from the fixed
    // 256.
    resize(0, 0, 321, 77, true);
    EXPECT_EQ(sizeOf(gbuffer->surface).width, 321);
    EXPECT_EQ(sizeOf(gbuffer->surface).height, 77);
    // 321 x 0.5 = 160.5 rounds to the even 160.
    EXPECT_EQ(sizeOf(bloom->surface).width, 160);
    EXPECT_EQ(sizeOf(bloom->surface).height, 128);
    int width = 0;
    int height = 0;
    // Null data with size 0 asks for the dimensions alone.
    EXPECT_TRUE(
        getPipelineRenderTargetData(pipeline->handle, "BLOOM", 0, &width, &height, nullptr, nullptr, 0));
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 128);
    // GL may give the freed name to the new framebuffer. The query would then answer for the new
    // one, so the old name is tested only if the two differ.
    if (oldFramebuffer != gbuffer->surface.framebuffer)
    {
        EXPECT_FALSE(gl::IsFramebufferEXT(oldFramebuffer)); // the old surfaces are gone, not leaked

        // Resizing without re-creating keeps the targets as they are.
        resize(0, 0, 64, 64, false);
    }
    EXPECT_EQ(sizeOf(gbuffer->surface).width, 321);
}

TEST_F(PipelineResourceTest, FixtureStagesHoldTheirCommandsAsWritten)
{
    PipelineResource* pipeline = loadFixturePipeline();
    ASSERT_EQ(pipeline->stages.size(), 2u);
    const PipelineStage& geometry = *pipeline->stages[0];
    const PipelineStage& post = *pipeline->stages[1];
    EXPECT_EQ(geometry.id, "Geometry");
    EXPECT_TRUE(geometry.enabled);
    // The link is compared by address: the stage must refer to the very material that the manager
    // holds under that name.
    EXPECT_EQ(geometry.linkMaterial(), material("materials/stage.ema"));
    EXPECT_NE(geometry.linkMaterial(), nullptr);
    EXPECT_EQ(post.id, "Post");
    EXPECT_FALSE(post.enabled);
    EXPECT_EQ(post.linkMaterial(), nullptr);

    PipelineRenderTarget* gbuffer = pipeline->findRenderTarget("GBUFFER");
    // The lower-case element is skipped.
    ASSERT_EQ(geometry.commands.size(), 4u);
    const PipelineCommand& switchTarget = geometry.commands[0];
    EXPECT_EQ(switchTarget.command, formats::PIPELINE_SWITCH_TARGET);
    // A command points at the pipeline's own target object, not at a copy, so the pointers can be
    // compared.
    EXPECT_EQ(switchTarget.targets, std::vector<PipelineRenderTarget*>{gbuffer});

    const PipelineCommand& clear = geometry.commands[1];
    EXPECT_EQ(clear.command, formats::PIPELINE_CLEAR_TARGET);
    // Five buffer flags, depth first and then the four colour buffers, are followed by the four
    // colour components. Component i is therefore parameter 5 + i.
    ASSERT_EQ(clear.params.size(), 9u);
    const bool buffers[5] = {true, true, false, true, false}; // depthBuf "1" clears depth here
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(clear.valueParam(i)->asBool(), buffers[i]) << i;
    const float colour[4] = {0.25f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(clear.valueParam(5 + i)->asFloat(), colour[i]) << i;

    const PipelineCommand& draw = geometry.commands[2];
    EXPECT_EQ(draw.command, formats::PIPELINE_DRAW_GEOMETRY);
    EXPECT_EQ(draw.textParam(0)->text, "AMBIENT");
    EXPECT_EQ(draw.textParam(1)->text, "~Translucent");
    EXPECT_EQ(draw.valueParam(2)->asInt(), formats::RENDERING_ORDER_FRONT_TO_BACK);
    // The typed getters return null on a parameter of another type, so a caller has to know the
    // layout of the command it reads.
    EXPECT_EQ(draw.valueParam(0), nullptr); // a text is not read as a value

    const PipelineCommand& lights = geometry.commands[3];
    EXPECT_EQ(lights.command, formats::PIPELINE_DO_FORWARD_LIGHT_LOOP);
    EXPECT_EQ(lights.textParam(0)->text, "");
    EXPECT_EQ(lights.textParam(1)->text, "Solid");
    EXPECT_FALSE(lights.valueParam(2)->asBool());                            // noShadows takes only "true"
    EXPECT_EQ(lights.valueParam(3)->asInt(), formats::RENDERING_ORDER_NONE); // order in lower case

    ASSERT_EQ(post.commands.size(), 11u);
    EXPECT_EQ(post.commands[0].targets, std::vector<PipelineRenderTarget*>{nullptr}); // the back buffer
    const PipelineCommand& bind = post.commands[1];
    EXPECT_EQ(bind.targets, std::vector<PipelineRenderTarget*>{gbuffer});
    EXPECT_EQ(bind.textParam(0)->text, "buf0");
    EXPECT_EQ(bind.valueParam(1)->asInt(), 32);

    MaterialResource* postMaterial = material("materials/post.ema");
    ASSERT_NE(postMaterial, nullptr);
    const PipelineCommand& quad = post.commands[2];
    EXPECT_EQ(quad.command, formats::PIPELINE_DRAW_QUAD);
    EXPECT_EQ(quad.textParam(0)->text, "COPY");
    ASSERT_EQ(quad.resources.size(), 1u);
    // Materials are kept apart from the parameters, in resources, and so do not shift the
    // parameter indices.
    EXPECT_EQ(quad.resources[0].get(), postMaterial);
    const PipelineCommand& uniform = post.commands[3];
    EXPECT_EQ(uniform.command, formats::PIPELINE_SET_UNIFORM);
    EXPECT_EQ(uniform.textParam(0)->text, "strength");
    const float values[4] = {2.0f, 0.0f, 0.0f, 4.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(uniform.valueParam(1 + i)->asFloat(), values[i]) << i;
    EXPECT_EQ(uniform.resources[0].get(), postMaterial);
    EXPECT_EQ(postMaterial->internalRefs, 2); // one per command

    // Commands 0 to 3 were checked above. These seven fill places 4 to 10, which makes up the
    // eleven counted before.
    const formats::PipelineCommandId rest[] = {
        formats::PIPELINE_UNBIND_BUFFERS,      formats::PIPELINE_DO_DEFERRED_LIGHT_LOOP,
        formats::PIPELINE_DRAW_OVERLAYS,       formats::PIPELINE_DRAW_OVERLAYS_BACK,
        formats::PIPELINE_DRAW_OVERLAYS_FRONT, formats::PIPELINE_DRAW_GEOMETRY2,
        formats::PIPELINE_DRAW_GEOMETRY3};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(post.commands[4 + i].command, rest[i]) << i;
    const PipelineCommand& deferred = post.commands[5];
    EXPECT_EQ(deferred.textParam(0)->text, "");
    // The flag is parameter 1 here but 2 in the forward light loop, which holds a second text in
    // front of it.
    EXPECT_FALSE(deferred.valueParam(1)->asBool());
    EXPECT_EQ(post.commands[10].valueParam(2)->asInt(), formats::RENDERING_ORDER_STATECHANGES);
}

TEST_F(PipelineResourceTest, EmptyPipelineHasNoTargetsAndNoStages)
{
    bool result = false;
    // A root element without Setup or CommandQueue is a valid pipeline, not an error.
    PipelineResource* pipeline = load("empty", "<Pipeline/>", &result);
    EXPECT_TRUE(result);
    EXPECT_TRUE(pipeline->renderTargets.empty());
    EXPECT_TRUE(pipeline->stages.empty());
}

TEST_F(PipelineResourceTest, LoadErrorsQueueOneMessageReleaseAndKeepTheLoadedFlagAsIntended)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // One case per kind of failure: missing attribute, unknown format, undefined target, surface
    // that cannot be created, malformed XML. In the third, B is dropped for its five colour
    // buffers, so the SwitchTarget that names it fails after target A and two material references
    // were already read.
    const Case cases[] = {
        {"<Pipeline><Setup><RenderTarget depthBuf=\"true\" numColBufs=\"1\"/></Setup></Pipeline>",
         "Pipeline resource 'p': Missing RenderTarget attribute 'id'"},
        {"<Pipeline><Setup><RenderTarget id=\"A\" numColBufs=\"1\" format=\"RGB8\" depthBuf=\"1\"/></Setup>"
         "</Pipeline>",
         "Pipeline resource 'p': Unknown RenderTarget format"},
        {"<Pipeline><Setup><RenderTarget id=\"A\" depthBuf=\"1\" numColBufs=\"1\"/>"
         "<RenderTarget id=\"B\" depthBuf=\"1\" numColBufs=\"5\"/></Setup>"
         "<CommandQueue><Stage id=\"S\" link=\"stageLink\"><DrawQuad material=\"quadMaterial\" "
         "context=\"C\"/>"
         "<SwitchTarget target=\"B\"/></Stage></CommandQueue></Pipeline>",
         "Pipeline resource 'p': Error in stage 'S': Reference to undefined render target in SwitchTarget"},
        {"<Pipeline><Setup><RenderTarget id=\"HUGE\" depthBuf=\"true\" numColBufs=\"1\" width=\"100000\"/>"
         "</Setup></Pipeline>",
         "Pipeline resource 'p': Failed to create render target"},
        {"<Pipeline>\n<Setup></Stage>\n</Pipeline>",
         "Pipeline resource 'p' in line 2: Error: Unmatched end tag"},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.text);
        bool result = true;
        // The flag starts as true, so the check below shows that load really wrote false.
        PipelineResource* pipeline = load("p", item.text, &result);
        EXPECT_FALSE(result);
        EXPECT_TRUE(pipeline->loaded); // intended: a failed load keeps the flag, so the loaders move on
        EXPECT_TRUE(pipeline->renderTargets.empty());
        EXPECT_TRUE(pipeline->stages.empty());
        // The error has to be the only message of level 1 and also the last one in the log,
        // because the text is taken from the back.
        ASSERT_EQ(log.count(1), 1) << log.all();
        const std::string error = log.messages.back().text;
        EXPECT_EQ(error, item.message);
        // Cleared so that the next round counts its own messages only.
        log.messages.clear();
        // The next round uses the name "p" again, and the failed load left the flag set, so the
        // resource is unloaded in between.
        unloadResource(pipeline->handle);
    }
    // The materials named before the failing command stay, held by nothing.
    for (const char* name : {"stageLink", "quadMaterial"})
    {
        MaterialResource* added = material(name);
        ASSERT_NE(added, nullptr) << name;
        // The materials are still found by name, but the failed pipeline has given back the
        // references it took.
        EXPECT_EQ(added->internalRefs, 0) << name;
    }
}

TEST_F(PipelineResourceTest, FailedResizeKeepsThePipelineLoaded)
{
    resize(0, 0, 64, 64, false);
    bool result = false;
    // A takes both sizes from the viewport. B has a fixed width of 8 and only its height follows
    // the viewport.
    PipelineResource* pipeline =
        load("p",
             "<Pipeline><Setup><RenderTarget id=\"A\" depthBuf=\"true\" numColBufs=\"1\"/>"
             "<RenderTarget id=\"B\" depthBuf=\"true\" numColBufs=\"1\" width=\"8\"/></Setup></Pipeline>",
             &result);
    ASSERT_TRUE(result) << log.all();
    // Written straight into the device, so that the pipeline's own resize can be called and its
    // result checked.
    device->viewportWidth = 100000; // more than any texture may be wide
    EXPECT_FALSE(pipeline->resize());
    EXPECT_TRUE(pipeline->loaded);
    EXPECT_EQ(pipeline->renderTargets.size(), 2u);
    // The failing target and the ones after it stay without surfaces.
    EXPECT_EQ(pipeline->renderTargets[0]->surface.framebuffer, 0u);
    // B alone would fit with its width of 8, but it comes after A and the work stops at the first
    // failure.
    EXPECT_EQ(pipeline->renderTargets[1]->surface.framebuffer, 0u);
    device->viewportWidth = 64;
    // The targets kept their descriptions, so once the width is back to 64 a second call builds
    // both again without a new load.
    EXPECT_TRUE(pipeline->resize());
    EXPECT_EQ(pipeline->renderTargets[0]->surface.width, 64);
    EXPECT_EQ(pipeline->renderTargets[1]->surface.width, 8);
}

TEST_F(PipelineResourceTest, UnloadFreesTheSurfacesAndLetsGoOfTheMaterials)
{
    PipelineResource* pipeline = loadFixturePipeline();
    // The GL names are copied now because the target objects no longer exist after the unload.
    const unsigned framebuffer = pipeline->findRenderTarget("GBUFFER")->surface.framebuffer;
    const unsigned texture = pipeline->findRenderTarget("GBUFFER")->surface.colorBuffers[0];
    ASSERT_TRUE(gl::IsFramebufferEXT(framebuffer));
    PipelineRenderTarget* gbuffer = pipeline->findRenderTarget("GBUFFER");
    RenderSurface other = device->makeRenderSurface(4, 4, SURFACE_FORMAT_RGBA8, false, 1, 0);
    // The renderer stores plain pointers to surfaces and to the current target. Two bindings, one
    // to the pipeline's surface and one to a surface the test owns, show that the unload removes
    // just the pointers that would dangle.
    renderer->bindTargetSampler(&gbuffer->surface, "buf0", 0);
    renderer->bindTargetSampler(&other, "buf1", 0);
    renderer->currentTarget = gbuffer;
    unloadResource(pipeline->handle);
    // The renderer keeps nothing of the targets that went, and the other binding stays.
    EXPECT_EQ(renderer->currentTarget, nullptr);
    ASSERT_EQ(renderer->targetSamplers.size(), 1u);
    EXPECT_EQ(renderer->targetSamplers[0].surface, &other);
    // The renderer still points at the test's own surface, so this call with null arguments comes
    // before that surface is freed.
    renderer->bindTargetSampler(nullptr, nullptr, 0);
    device->freeRenderSurface(other);
    EXPECT_FALSE(gl::IsFramebufferEXT(framebuffer));
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_TRUE(pipeline->renderTargets.empty());
    // The two commands that used this material are gone, so its count drops from 2 to 0, while the
    // material itself can still be found.
    EXPECT_EQ(material("materials/post.ema")->internalRefs, 0);
    EXPECT_EQ(material("materials/stage.ema")->internalRefs, 0);
}

TEST_F(PipelineResourceTest, RenderTargetDataReadsTheNamedTargetWithinTheGivenSize)
{
    // A small target keeps the sizes easy to follow: 16 x 8 pixels with 4 components make 512
    // values.
    resize(0, 0, 16, 8, false);
    PipelineResource* pipeline = load("p", "<Pipeline><Setup><RenderTarget id=\"A\" depthBuf=\"true\" "
                                           "numColBufs=\"1\"/></Setup></Pipeline>");
    PipelineRenderTarget* target = pipeline->findRenderTarget("A");
    ASSERT_NE(target, nullptr);
    device->bindRenderSurface(&target->surface);
    // Fills the target with 1, 0.5, 0, 1, the known colour that the reads below compare with.
    renderer->clearTarget(true, true, false, false, false, 1.0f, 0.5f, 0.0f, 1.0f);
    device->bindRenderSurface(nullptr);

    // The clear never writes -1, so a value that was not read would show.
    std::vector<float> floats(16 * 8 * 4, -1.0f);
    int width = 0;
    int height = 0;
    int components = 0;
    // The size is in bytes: 512 floats of 4 bytes are 2048. A positive size asks for floats.
    EXPECT_FALSE(pipeline->getRenderTargetData("B", 0, &width, &height, &components, floats.data(),
                                               static_cast<int>(floats.size() * 4)));
    EXPECT_EQ(width, 0); // nothing read, nothing written
    ASSERT_TRUE(pipeline->getRenderTargetData("A", 0, &width, &height, &components, floats.data(),
                                              static_cast<int>(floats.size() * 4)));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(components, 4);
    EXPECT_FLOAT_EQ(floats[0], 1.0f);
    EXPECT_NEAR(floats[1], 0.5f, 0.01f);
    // Index 32 yields one component where colour buffer 0 yields four. Index 1 is refused below,
    // because the target was made with a single colour buffer.
    EXPECT_TRUE(pipeline->getRenderTargetData("A", 32, nullptr, nullptr, &components, nullptr, 0));
    EXPECT_EQ(components, 1);
    EXPECT_FALSE(pipeline->getRenderTargetData("A", 1, nullptr, nullptr, nullptr, nullptr, 0));

    // A negative size reads bytes, and its magnitude still bounds the read.
    std::vector<unsigned char> bytes(16 * 8 * 4 + 1, 7);
    // 511 bytes is one short of the 512 needed. The read is refused as a whole, and the first byte
    // keeps its 7.
    EXPECT_FALSE(
        pipeline->getRenderTargetData("A", 0, nullptr, nullptr, nullptr, bytes.data(), -(16 * 8 * 4 - 1)));
    EXPECT_EQ(bytes[0], 7);
    ASSERT_TRUE(
        pipeline->getRenderTargetData("A", 0, nullptr, nullptr, nullptr, bytes.data(), -(16 * 8 * 4)));
    EXPECT_EQ(bytes[0], 255);
    // 0.5 * 255 = 127.5 can end up as 127 or 128, hence the tolerance of 1.
    EXPECT_NEAR(bytes[1], 128, 1);
    // Byte 512 is the extra one behind the image; its 7 shows that the read stopped at the given
    // size.
    EXPECT_EQ(bytes[16 * 8 * 4], 7);

    // The empty id reads the back buffer.
    EXPECT_TRUE(pipeline->getRenderTargetData("", 0, &width, &height, nullptr, nullptr, 0));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
}

// Uses the fixture that does not start the core, since the test below has to choose the start
// argument itself.
class FixedFunctionPipelineTest : public RenderCoreGlTest
{
};

TEST_F(FixedFunctionPipelineTest, TargetsNeedTheShaderPath)
{
    // Started this way the core cannot create render targets, so a pipeline that declares one
    // fails to load.
    ASSERT_TRUE(startRenderCore(1)) << log.all();
    const std::string text = "<Pipeline><Setup><RenderTarget id=\"A\" depthBuf=\"true\" numColBufs=\"1\"/>"
                             "</Setup></Pipeline>";
    const ResourceHandle handle = addResource(PipelineResource::TYPE, "p", 0);
    EXPECT_FALSE(loadResource(handle, text.c_str(), static_cast<int>(text.size() + 1)));
    log.drain();
    EXPECT_TRUE(log.has(1, "Pipeline resource 'p': Failed to create render target")) << log.all();
    // The same core loads a pipeline that has a stage but no target, so the failure above comes
    // from the target and not from pipelines as such.
    const std::string plain = "<Pipeline><CommandQueue><Stage id=\"S\"/></CommandQueue></Pipeline>";
    const ResourceHandle other = addResource(PipelineResource::TYPE, "q", 0);
    EXPECT_TRUE(loadResource(other, plain.c_str(), static_cast<int>(plain.size() + 1)));
}

} // namespace
