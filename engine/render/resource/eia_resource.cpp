/*
 * Splits an animated image into one Texture resource per frame and keeps their handles in frame
 * order. Each handle in the list stands for one user reference: load and clone take them, release
 * returns them. Frame count and rate are kept apart from the handles and go back to defaults only
 * in initDefault.
 */
#include "engine/render/resource/eia_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/formats/eia_file.h"
#include "engine/render/resource/resource_clone.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"

#include <string>

Resource* EiaResource::clone()
{
    EiaResource* copy = new EiaResource(name.c_str(), flags);
    copyResourceBase(*this, *copy);
    copy->frameCount = frameCount;
    copy->fps = fps;
    // The copy holds its own user reference on each frame, so that either may go first.
    copy->frames = frames;
    if (manager != nullptr)
        for (int frame : frames)
            manager->addUserReference(frame);
    return copy;
}

void EiaResource::initDefault()
{
    frameCount = 0;
    fps = DEFAULT_FPS;
}

void EiaResource::release()
{
    // The list is the only record of the references held, so they are returned before it is
    // cleared.
    if (manager != nullptr)
        for (int frame : frames)
            manager->removeResource(frame, true);
    frames.clear();
}

bool EiaResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    formats::EiaFile file;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    // None of these cases fails the load: the animation counts as loaded but takes no frames from
    // the data.
    if (!coreOptions().textureLoading || !formats::readEiaFile(bytes, static_cast<uint64_t>(size), file) ||
        manager == nullptr)
        return true;
    frameCount = static_cast<uint32_t>(file.frames.size());
    fps = file.fps;
    for (size_t i = 0; i < file.frames.size(); ++i)
    {
        // The index keeps the names of the frames apart: for an animation named fire the first two
        // are [0]fire and [1]fire.
        const std::string frameName = "[" + std::to_string(i) + "]" + name;
        const int handle = manager->addResource(TextureResource::TYPE, frameName.c_str(), 0, true);
        // Stored before the handle is checked, so that release returns its reference in any case
        // and a bad frame does not shift the later ones.
        frames.push_back(handle);
        Resource* texture = resourceAs<TextureResource>(manager->resolve(handle));
        if (texture == nullptr)
        {
            queueDebug("Invalid resource handle %i in loadResource EIA", handle);
            continue;
        }
        const formats::EiaFrame& frame = file.frames[i];
        // A frame that fails to load is reported and keeps its place; the remaining frames are
        // still loaded.
        if (!texture->load(data + frame.offset, static_cast<int>(frame.size)))
            queueDebug("Loading resource '%s' error", texture->name.c_str());
    }
    return true;
}

int EiaResource::getParami(int param)
{
    switch (param)
    {
    case EIA_PARAM_LENGTH:
        return static_cast<int>(formats::eiaLengthMs(frameCount, fps));
    case EIA_PARAM_FRAME_COUNT:
        return static_cast<int>(frameCount);
    case EIA_PARAM_FPS:
        return static_cast<int>(fps);
    default:
        return Resource::getParami(param);
    }
}
