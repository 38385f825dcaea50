/*
 * Turns animation file data into a frame count, a frame rate and a list of entities, and answers
 * queries about them. Loading parses into a temporary and moves the entities over only on success;
 * a parse failure empties the resource and restores its defaults. Replacing or clearing the list
 * raises entityListVersion_, a sign that entity pointers handed out earlier no longer hold.
 */
#include "engine/render/resource/animation_resource.h"

#include "engine/render/core/core_modules.h"

void AnimationResource::initDefault()
{
    frameCount = 0;
    framesPerSecond = formats::kDefaultFramesPerSecond;
}

void AnimationResource::release()
{
    entities.clear();
    ++entityListVersion_;
}

bool AnimationResource::raiseError(const std::string& message)
{
    release();
    initDefault();
    queueError("Animation resource '%s': %s", name.c_str(), message.c_str());
    // Always false, so load can return the call directly.
    return false;
}

bool AnimationResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    formats::AnimationFileData file;
    formats::FormatError error;
    if (!formats::readAnimationFile(reinterpret_cast<const uint8_t*>(data), static_cast<uint64_t>(size), file,
                                    error))
        return raiseError(error.message);
    frameCount = file.frameCount;
    // Files before version 4 keep the rate the resource has.
    if (file.version == 4)
        framesPerSecond = file.framesPerSecond;
    entities = std::move(file.entities);
    ++entityListVersion_;
    return true;
}

Resource* AnimationResource::clone()
{
    // The copy has an empty name, its own entity list and its own version count, and belongs to
    // the caller.
    AnimationResource* copy = new AnimationResource("", flags);
    copy->frameCount = frameCount;
    copy->framesPerSecond = framesPerSecond;
    copy->entities = entities;
    copy->loaded = loaded;
    return copy;
}

int AnimationResource::getParami(int param)
{
    switch (param)
    {
    case ANIMATION_PARAM_FRAME_COUNT:
        return static_cast<int>(frameCount);
    case ANIMATION_PARAM_LENGTH_MS:
        return formats::animationLengthMs(frameCount, framesPerSecond);
    default:
        return Resource::getParami(param);
    }
}

float AnimationResource::getParamf(int param)
{
    if (param == ANIMATION_PARAM_FRAMES_PER_SECOND)
        return framesPerSecond;
    return Resource::getParamf(param);
}

const AnimationEntity* AnimationResource::entityNamed(const char* entityName) const
{
    if (entityName == nullptr)
        return nullptr;
    // The match is exact and case-sensitive; among duplicates the first wins.
    for (const AnimationEntity& entity : entities)
        if (entity.name == entityName)
            return &entity;
    return nullptr;
}

const AnimationEntity* AnimationResource::findEntity(const char* entityName) const
{
    return formats::findAnimationEntity(entities, entityName);
}
