#pragma once

// How a camera renders a frame: the off-screen render targets the frame needs and the ordered stages of
// commands that draw it. Loaded from pipeline files (".epi"); the targets' surfaces exist from the end of the
// load until release and are made again at the new viewport size on every resize.

#include "engine/render/device/render_surface.h"
#include "engine/render/formats/pipeline_xml.h"
#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MaterialResource;

struct PipelineRenderTarget
{
    std::string id;
    int numColBufs = 0; // 0 to 4
    int format = formats::RENDER_TARGET_RGBA8;
    uint32_t width = 0; // 0: the viewport's
    uint32_t height = 0;
    int samples = 0; // 0: no multisample surface
    float scale = 1.0f;
    bool depthBuf = false;
    RenderSurface surface;            // what shaders read: never multisampled
    RenderSurface multisampleSurface; // drawn into and resolved into surface; only with samples
};

// A command value; the commands know which kind each of their params is.
class PipelineParam
{
  public:
    virtual ~PipelineParam() = default;
};

// One 4-byte value read as an int, a float or a bool (the bool in its first byte).
class PipelineValueParam : public PipelineParam
{
  public:
    static PipelineValueParam* ofInt(int value);
    static PipelineValueParam* ofFloat(float value);
    static PipelineValueParam* ofBool(bool value);

    int asInt() const;
    float asFloat() const;
    bool asBool() const { return bytes_[0] != 0; }

  private:
    unsigned char bytes_[4] = {0, 0, 0, 0};
};

class PipelineTextParam : public PipelineParam
{
  public:
    explicit PipelineTextParam(const std::string& value) : text(value) {}
    std::string text;
};

struct PipelineCommand
{
    formats::PipelineCommandId command = formats::PIPELINE_SWITCH_TARGET;
    std::vector<PipelineRenderTarget*> targets; // null: the window's back buffer
    std::vector<std::unique_ptr<PipelineParam>> params;
    std::vector<ResourceRef> resources;

    const PipelineValueParam* valueParam(size_t index) const;
    const PipelineTextParam* textParam(size_t index) const;
};

struct PipelineStage
{
    std::string id;
    ResourceRef link; // a Material merged into every material of the stage
    std::vector<PipelineCommand> commands;
    bool enabled = true;

    MaterialResource* linkMaterial() const;
};

class PipelineResource : public Resource
{
  public:
    static constexpr int TYPE = 9;

    PipelineResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    ~PipelineResource() override { release(); }
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) PipelineResource(name, flags);
    }

    void release() override;
    bool load(const char* data, int size) override;

    // The first target of exactly that id; null for the empty id.
    PipelineRenderTarget* findRenderTarget(const char* id) const;
    // Appends a target without surfaces; nothing when numColBufs, taken as unsigned, is 5 or more.
    void addRenderTarget(const char* id, bool depthBuf, int numColBufs, int format, int samples,
                         uint32_t width, uint32_t height, float scale);
    // Makes every target's surfaces at its size (0 follows the viewport) times its scale; stops with false at
    // the first target whose surfaces cannot be made.
    bool createRenderTargets();
    void releaseRenderTargets();
    bool resize();

    // The back buffer for the empty id, else the named target's resolved surface; false for an unknown id. A
    // data size of 0 or more reads floats into at most that many bytes; a negative one reads bytes into at
    // most its magnitude.
    bool getRenderTargetData(const char* targetId, int bufferIndex, int* width, int* height, int* components,
                             void* data, int dataSize);

    // Fills stage from the file's description: its targets (by index, counted from firstTarget) and the
    // materials it names, added to the resource manager.
    void parseStage(const formats::PipelineStageDesc& desc, size_t firstTarget, PipelineStage& stage);

    // Releases, queues "Pipeline resource '%s'[ in line %i]: %s" and returns false; the loaded flag stays.
    bool raiseError(const std::string& message, int line);

    // The names the render API calls.
    bool readRenderTarget(const char* target, int bufferIndex, int* width, int* height, int* components,
                          void* buffer, int bufferSize)
    {
        return getRenderTargetData(target, bufferIndex, width, height, components, buffer, bufferSize);
    }
    void recreateRenderTargets() { resize(); }

    // Owned one by one, so that commands, the renderer's current target and its sampler bindings can keep
    // pointers to a target (and the renderer to a stage) while more are added.
    std::vector<std::unique_ptr<PipelineRenderTarget>> renderTargets;
    std::vector<std::unique_ptr<PipelineStage>> stages;
};
