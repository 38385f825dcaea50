/*
 * Turns a parsed pipeline description into stages, commands and render targets, and manages the
 * device surfaces behind those targets. load() records the targets first, since parseStage()
 * resolves target indices to pointers into that list, and creates the surfaces last. The surfaces
 * are sized from the device's viewport, so resize() frees and remakes them while the target
 * objects, and the pointers commands hold to them, stay in place. A failed parse or surface
 * creation goes through raiseError(), which releases what was built.
 */
#include "engine/render/resource/pipeline_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/device/render_device.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

// The caller owns the new object; parseStage() hands it straight to the command's list.
PipelineParam* makeParam(const formats::PipelineParamDesc& desc)
{
    switch (desc.kind)
    {
    case formats::PipelineParamDesc::INT:
        return PipelineValueParam::ofInt(desc.intValue);
    case formats::PipelineParamDesc::FLOAT:
        return PipelineValueParam::ofFloat(desc.floatValue);
    case formats::PipelineParamDesc::BOOL:
        return PipelineValueParam::ofBool(desc.boolValue);
    case formats::PipelineParamDesc::TEXT:
    default:
        return new PipelineTextParam(desc.text);
    }
}

// A side the device can be asked for; 0 when the scaled size does not fit an int.
int surfaceSide(uint32_t size, float scale, int viewport)
{
    // A viewport side that is zero or negative is passed on as 0, because a plain conversion would
    // turn -1 into 4294967295.
    const uint32_t side =
        formats::renderTargetSide(size, scale, viewport > 0 ? static_cast<uint32_t>(viewport) : 0);
    return side > static_cast<uint32_t>(INT_MAX) ? 0 : static_cast<int>(side);
}

} // namespace

// The value is stored as raw bytes without a record of its kind, so the reader has to use the
// matching accessor: 1.0f read through asInt() gives 1065353216, not 1.
PipelineValueParam* PipelineValueParam::ofInt(int value)
{
    PipelineValueParam* param = new PipelineValueParam();
    std::memcpy(param->bytes_, &value, sizeof(param->bytes_));
    return param;
}

PipelineValueParam* PipelineValueParam::ofFloat(float value)
{
    PipelineValueParam* param = new PipelineValueParam();
    std::memcpy(param->bytes_, &value, sizeof(param->bytes_));
    return param;
}

PipelineValueParam* PipelineValueParam::ofBool(bool value)
{
    PipelineValueParam* param = new PipelineValueParam();
    param->bytes_[0] = value ? 1 : 0;
    return param;
}

int PipelineValueParam::asInt() const
{
    int value = 0;
    std::memcpy(&value, bytes_, sizeof(value));
    return value;
}

float PipelineValueParam::asFloat() const
{
    float value = 0.0f;
    std::memcpy(&value, bytes_, sizeof(value));
    return value;
}

const PipelineValueParam* PipelineCommand::valueParam(size_t index) const
{
    // Null stands both for an index past the end and for a param of the other kind, so callers
    // need a single check.
    return index < params.size() ? dynamic_cast<const PipelineValueParam*>(params[index].get()) : nullptr;
}

const PipelineTextParam* PipelineCommand::textParam(size_t index) const
{
    return index < params.size() ? dynamic_cast<const PipelineTextParam*>(params[index].get()) : nullptr;
}

MaterialResource* PipelineStage::linkMaterial() const
{
    return resourceAs<MaterialResource>(link.get());
}

void PipelineResource::release()
{
    // The surfaces go first, while the targets that hold their handles still exist.
    releaseRenderTargets();
    // The stages own the params and the references of their commands.
    stages.clear();
    renderTargets.clear();
}

bool PipelineResource::raiseError(const std::string& message, int line)
{
    release();
    initDefault();
    if (line >= 0)
        queueError("Pipeline resource '%s' in line %i: %s", name.c_str(), line, message.c_str());
    else
        queueError("Pipeline resource '%s': %s", name.c_str(), message.c_str());
    return false;
}

bool PipelineResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;

    const int samplesOption = coreOptions().renderTargetSamples;
    formats::PipelineDesc desc;
    formats::FormatError error;
    // The result is checked only after targets and stages have been built from what was read.
    const bool read = formats::readPipelineXml(data, static_cast<uint64_t>(size), samplesOption, desc, error);
    // The materials named before an error are added all the same; they stay when the load fails.
    const size_t firstTarget = renderTargets.size();
    for (const formats::PipelineRenderTargetDesc& target : desc.renderTargets)
        addRenderTarget(target.id.c_str(), target.depthBuf, target.numColBufs, target.format, target.samples,
                        target.width, target.height, target.scale);
    for (const formats::PipelineStageDesc& stageDesc : desc.stages)
    {
        stages.emplace_back(new PipelineStage());
        parseStage(stageDesc, firstTarget, *stages.back());
    }
    if (!read)
        return raiseError(error.message, error.line);
    // Surfaces made before the failing one are still held by their targets, and raiseError() frees
    // them.
    if (!createRenderTargets())
        return raiseError("Failed to create render target", -1);
    return true;
}

void PipelineResource::parseStage(const formats::PipelineStageDesc& desc, size_t firstTarget,
                                  PipelineStage& stage)
{
    stage.id = desc.id;
    stage.enabled = desc.enabled;
    stage.link.set(MaterialResource::addByName(manager, desc.link));
    for (const formats::PipelineCommandDesc& commandDesc : desc.commands)
    {
        stage.commands.emplace_back();
        PipelineCommand& command = stage.commands.back();
        command.command = commandDesc.command;
        for (int index : commandDesc.targets)
        {
            const size_t at = firstTarget + static_cast<size_t>(index);
            // The back buffer and an index past the list both become null. The pointers survive
            // growth of the list, because it holds owning pointers and the targets themselves do
            // not move.
            command.targets.push_back(index == formats::kBackBufferTarget || at >= renderTargets.size()
                                          ? nullptr
                                          : renderTargets[at].get());
        }
        for (const formats::PipelineParamDesc& param : commandDesc.params)
            command.params.emplace_back(makeParam(param));
        for (const std::string& material : commandDesc.materials)
            command.resources.emplace_back(MaterialResource::addByName(manager, material));
    }
}

PipelineRenderTarget* PipelineResource::findRenderTarget(const char* id) const
{
    // Targets may be stored with an empty id, so an empty search must not match one of them.
    if (id == nullptr || id[0] == '\0')
        return nullptr;
    for (const std::unique_ptr<PipelineRenderTarget>& target : renderTargets)
        if (target->id == id)
            return target.get();
    return nullptr;
}

void PipelineResource::addRenderTarget(const char* id, bool depthBuf, int numColBufs, int format, int samples,
                                       uint32_t width, uint32_t height, float scale)
{
    // The unsigned conversion makes a negative count huge, so one comparison accepts just 0 to 4.
    // Any other count adds no target.
    if (static_cast<unsigned>(numColBufs) >= 5)
        return;
    std::unique_ptr<PipelineRenderTarget> target(new PipelineRenderTarget());
    target->id = id != nullptr ? id : "";
    target->depthBuf = depthBuf;
    target->numColBufs = numColBufs;
    target->format = format;
    target->samples = samples;
    target->width = width;
    target->height = height;
    target->scale = scale;
    renderTargets.push_back(std::move(target));
}

bool PipelineResource::createRenderTargets()
{
    for (const std::unique_ptr<PipelineRenderTarget>& target : renderTargets)
    {
        // Checked inside the loop, so a pipeline without render targets succeeds even without a
        // device.
        if (renderDevice() == nullptr)
            return false;
        const int width = surfaceSide(target->width, target->scale, renderDevice()->viewportWidth);
        const int height = surfaceSide(target->height, target->scale, renderDevice()->viewportHeight);
        // Zero covers a side that came out empty as well as one too large for an int.
        if (width == 0 || height == 0)
            return false;
        target->surface = renderDevice()->makeRenderSurface(width, height, target->format, target->depthBuf,
                                                            target->numColBufs, 0);
        if (target->surface.framebuffer == 0)
            return false;
        // The multisampled surface is made in addition to the plain one, with the same size and
        // format.
        if (target->samples > 0)
        {
            target->multisampleSurface = renderDevice()->makeRenderSurface(
                width, height, target->format, target->depthBuf, target->numColBufs, target->samples);
            if (target->multisampleSurface.framebuffer == 0)
                return false;
        }
    }
    return true;
}

void PipelineResource::releaseRenderTargets()
{
    for (const std::unique_ptr<PipelineRenderTarget>& target : renderTargets)
    {
        if (renderDevice() != nullptr)
        {
            renderDevice()->freeRenderSurface(target->surface);
            // The same condition as in createRenderTargets(), so a multisampled surface is freed
            // only for targets that ask for one.
            if (target->samples > 0)
                renderDevice()->freeRenderSurface(target->multisampleSurface);
        }
        // Cleared handles keep a second release, such as release() after a failed resize(), from
        // freeing the same surface again. This happens without a device too.
        target->surface = RenderSurface();
        target->multisampleSurface = RenderSurface();
    }
}

// The device's viewport size must already be the new one when this is called. On false, some
// targets may have surfaces and others none.
bool PipelineResource::resize()
{
    releaseRenderTargets();
    return createRenderTargets();
}

bool PipelineResource::getRenderTargetData(const char* targetId, int bufferIndex, int* width, int* height,
                                           int* components, void* data, int dataSize)
{
    if (renderDevice() == nullptr)
        return false;
    // Stays null when no target id is given; an id that names no target fails instead of falling
    // back to that case.
    const RenderSurface* surface = nullptr;
    if (targetId != nullptr && targetId[0] != '\0')
    {
        const PipelineRenderTarget* target = findRenderTarget(targetId);
        if (target == nullptr)
            return false;
        // This is the plain surface, also for a target that has a multisampled one.
        surface = &target->surface;
    }
    // A negative size asks for bytes; its magnitude still bounds the read, so no caller can be written past.
    const PixelDataType type = dataSize >= 0 ? PixelDataType::Float : PixelDataType::Byte;
    // Widened to 64 bits before negating, since the negative of INT_MIN does not fit an int. A
    // dataSize of -4096 asks for bytes with a capacity of 4096.
    const size_t capacity =
        dataSize >= 0 ? static_cast<size_t>(dataSize) : static_cast<size_t>(-static_cast<int64_t>(dataSize));
    return renderDevice()->readRenderSurface(surface, bufferIndex, width, height, components, data, capacity,
                                             type);
}
