// The resource functions of the flat API: check the handle, then forward to the resource or its manager.

#include "engine/render/api/handle_checks.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/math/angles.h"
#include "engine/render/resource/animation_resource.h"
#include "engine/render/resource/efo_resource.h"
#include "engine/render/resource/eia_resource.h"
#include "engine/render/resource/esa_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/pack_id_list.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"

#include <cmath>

namespace
{

// Turns a manager's search result into a handle, with 0 standing for nothing found. The find and
// getNext functions below share it, so their callers test for 0 and never see a pointer.
int handleOf(const Resource* res)
{
    return res != nullptr ? res->handle : 0;
}

} // namespace

ResourceHandle addResource(int type, const char* name, int flags)
{
    return coreResourceManager()->addResource(type, name, flags, true);
}

// The caller's hash travels beside the name and is not compared with it here.
ResourceHandle addResourceWithHash(int type, const char* name, int flags, unsigned int nameHash)
{
    return coreResourceManager()->addResource(type, name, flags, true, nameHash);
}

void reserveResources(int count)
{
    // A negative count must not reach the cast: -1 would become the largest size_t value.
    if (count > 0)
        coreResourceManager()->reserve(static_cast<size_t>(count));
}

void expectResourceLookups(const unsigned int* nameHashes, size_t count)
{
    // The manager is fetched once for the whole batch. With a count of 0 the array is never read.
    const ResourceManager* manager = coreResourceManager();
    for (size_t i = 0; i < count; ++i)
        manager->expectLookup(nameHashes[i]);
}

ResourceHandle findResource(int type, const char* name)
{
    return handleOf(coreResourceManager()->findByName(type, name));
}

ResourceHandle findResourceByHash(int type, unsigned int nameHash)
{
    return handleOf(coreResourceManager()->findByHash(type, nameHash));
}

ResourceHandle findResourceByPackType(int packType, unsigned int nameHash)
{
    return handleOf(coreResourceManager()->findByPackType(packType, nameHash));
}

ResourceHandle getNextResource(int start)
{
    // A caller walking the resources can stop at the first 0.
    return handleOf(coreResourceManager()->nextFrom(start));
}

ResourceHandle getNextResourceOfPackType(int packType, int start)
{
    return handleOf(coreResourceManager()->nextOfPackTypeFrom(packType, start));
}

int removeResource(ResourceHandle res)
{
    return coreResourceManager()->removeResource(res, true);
}

void addResourceRef(ResourceHandle res)
{
    // Without a running core there is nothing to reference, and the call does nothing.
    if (coreResourceManager() != nullptr)
        coreResourceManager()->addUserReference(res);
}

void releaseUnusedResources()
{
    coreResourceManager()->releaseUnusedResources();
}

ResourceHandle queryUnloadedResource(int index)
{
    return coreResourceManager()->queryUnloaded(index);
}

int getResourceType(ResourceHandle res)
{
    Resource* r = checkResource(res, "getResourceType");
    // 0 means that the handle names no resource.
    return r != nullptr ? r->type : 0;
}

void setResourceType(ResourceHandle res, unsigned char type)
{
    // Only a class that serves both types may switch: the type id decides which class the code takes it for.
    Resource* r = lookupResource(res);
    // A refused type leaves the resource unchanged, and the caller is not told. In the
    // registration table DataResource is the one class listed under two type ids.
    if (r != nullptr && r->acceptsType(type))
        r->type = type;
}

int getResourcePackType(ResourceHandle res)
{
    Resource* r = lookupResource(res);
    return r != nullptr ? r->packType : 0;
}

// Unlike the type, the pack type is stored without asking the resource, since it does not decide
// which class the code casts to.
void setResourcePackType(ResourceHandle res, unsigned char packType)
{
    if (Resource* r = lookupResource(res))
        r->packType = packType;
}

const char* getResourceName(ResourceHandle res)
{
    Resource* r = checkResource(res, "getResourceName");
    // The pointer leads into the resource's own string, so it must not be kept past a rename or
    // the resource's removal. A bad handle gives an empty string, not null.
    return r != nullptr ? r->name.c_str() : "";
}

unsigned int getResourceNameHash(ResourceHandle res)
{
    Resource* r = lookupResource(res);
    return r != nullptr ? r->nameHash() : 0;
}

bool isResourceLoaded(ResourceHandle res)
{
    Resource* r = checkResource(res, "isResourceLoaded");
    return r != nullptr && r->loaded;
}

// Stricter than isResourceLoaded: a loaded resource whose userRefs is 0 counts as loaded but not
// as ready.
bool isResourceReady(ResourceHandle res)
{
    Resource* r = lookupResource(res);
    return r != nullptr && r->loaded && r->userRefs > 0;
}

bool didResourceLoadFail(ResourceHandle res)
{
    Resource* r = checkResource(res, "didResourceLoadFail");
    // A bad handle also gives false, so false alone does not prove that a load succeeded.
    return r != nullptr && r->loadFailed;
}

// Only the two flags change. No data is read or freed, so the caller answers for their matching
// the resource's real state.
void setResourceLoadState(ResourceHandle res, bool noQuery, bool loaded)
{
    if (Resource* r = lookupResource(res))
    {
        r->noQuery = noQuery;
        r->loaded = loaded;
    }
}

bool loadResource(ResourceHandle res, const char* data, int size)
{
    Resource* r = checkResource(res, "loadResource");
    if (r == nullptr)
        return false;
    // Asking first saves joining the text when info messages are not taken. It is queued ahead of
    // the load, so it precedes any message that the load itself queues.
    if (coreMessageTaken(MessageInfo))
        queueJoined(MessageInfo, {"Loading resource '", r->name.c_str(), "'"});
    return r->loadNoted(data, size);
}

bool unloadResource(ResourceHandle res)
{
    Resource* r = checkResource(res, "unloadResource");
    if (r == nullptr)
        return false;
    // Unloading goes through the manager, not straight to the resource. The true returned below
    // says only that the handle was valid.
    coreResourceManager()->unload(*r);
    return true;
}

int getResourceParami(ResourceHandle res, int param)
{
    Resource* r = checkResource(res, "getResourceParami");
    // A bad handle reads as 0, the same as a parameter whose value is 0.
    return r != nullptr ? r->getParami(param) : 0;
}

bool setResourceParami(ResourceHandle res, int param, int value)
{
    Resource* r = checkResource(res, "setResourceParami");
    return r != nullptr && r->setParami(param, value);
}

const char* getResourceParamstr(ResourceHandle res, int param)
{
    Resource* r = checkResource(res, "getResourceParamstr");
    return r != nullptr ? r->getParamstr(param) : "";
}

bool setResourceParamstr(ResourceHandle res, int param, const char* value)
{
    Resource* r = checkResource(res, "setResourceParamstr");
    if (r == nullptr)
        return false;
    // Null is stopped here, so no resource's setParamstr receives it from this function.
    if (value == nullptr)
    {
        queueDebug("Invalid value for setResourceParamstr: NULL");
        return false;
    }
    return r->setParamstr(param, value);
}

const void* getResourceData(ResourceHandle res, int param)
{
    Resource* r = checkResource(res, "getResourceData");
    return r != nullptr ? r->getData(param) : nullptr;
}

void updateTextureData(ResourceHandle texture, const void* pixels, int size)
{
    const int TEXTURE_PIXELS_PARAM = 700;
    Resource* r = resourceAs<TextureResource>(lookupResource(texture));
    // Handles of other resource types, null pixels and a size of 0 are ignored without a result to
    // show it.
    if (r != nullptr && pixels != nullptr && size != 0)
        r->updateData(TEXTURE_PIXELS_PARAM, pixels, size);
}

void lockResource(ResourceHandle res)
{
    // Only an EsaResource has a lock to take; for a handle of another type the call does nothing.
    if (EsaResource* sample = resourceAs<EsaResource>(checkResource(res, "lockResource")))
        sample->lock();
}

void unlockResource(ResourceHandle res)
{
    if (EsaResource* sample = resourceAs<EsaResource>(checkResource(res, "unlockResource")))
        sample->unlock();
}

ResourceHandle getEIATexture(ResourceHandle eia, int frame)
{
    Resource* r = checkResource(eia, "getEIATexture");
    EiaResource* image = resourceAs<EiaResource>(r);
    return image != nullptr ? image->frameTexture(frame) : 0;
}

// When the handle is no Efo resource, none of the outputs is written, so callers should set them
// beforehand.
void getFontGlyph(ResourceHandle font, int charCode, float* u0, float* v0, float* u1, float* v1,
                  float* advance)
{
    if (EfoResource* efo = resourceAs<EfoResource>(lookupResource(font)))
        efo->getGlyph(static_cast<uint32_t>(charCode), u0, v0, u1, v1, advance);
}

void setMaterialSampler(ResourceHandle material, const char* sampler, ResourceHandle texture)
{
    MaterialResource* mat = resourceAs<MaterialResource>(lookupResource(material));
    Resource* tex = resourceAs<TextureResource>(lookupResource(texture));
    if (sampler == nullptr || mat == nullptr || tex == nullptr)
        return;
    // The loop does not stop at the first match: every binding with this name gets the texture. A
    // name the material lacks changes nothing.
    for (MaterialSampler& binding : mat->samplers)
        if (binding.name == sampler)
            binding.texture.set(tex);
}

ResourceHandle getMaterialSampler(ResourceHandle material, const char* sampler)
{
    MaterialResource* mat = resourceAs<MaterialResource>(lookupResource(material));
    if (sampler == nullptr || mat == nullptr)
        return 0;
    for (const MaterialSampler& binding : mat->samplers)
        if (binding.name == sampler && binding.texture)
            return binding.texture.handle();
    return 0;
}

bool getPipelineRenderTargetData(ResourceHandle pipeline, const char* target, int bufIndex, int* width,
                                 int* height, int* components, void* buffer, int bufferSize)
{
    // A false result covers both a handle that is no Pipeline and a failed read.
    PipelineResource* pipe =
        checkResourceOf<PipelineResource>(pipeline, "Pipeline", "getPipelineRenderTargetData");
    return pipe != nullptr &&
           pipe->readRenderTarget(target, bufIndex, width, height, components, buffer, bufferSize);
}

namespace
{

// One sample of an entity: the frame at a time in milliseconds, the last frame beyond either end.
void sampleEntity(const AnimationResource& animation, const AnimationEntity& entity, int timeMs,
                  float* translation, float* rotation)
{
    // Starts from the last frame, which stays chosen unless the time falls inside the animation.
    // The list must not be empty, or the subtraction would wrap; getAnimEntityTransform checks
    // that.
    size_t frame = entity.frames.size() - 1;
    if (entity.frames.size() > 1)
    {
        // Tested as a float before the conversion, so that no rate turns into an out-of-range integer.
        const float index = std::trunc(static_cast<float>(timeMs) / (1000.0f / animation.framesPerSecond));
        // At 25 frames per second a frame lasts 40 ms, so 100 ms gives 2.5 and frame 2, with no
        // blending. With 10 frames, 400 ms gives index 10 and keeps frame 9. A time of -100 ms
        // gives -2 and also keeps the last frame, but -39 ms truncates to zero and takes frame 0.
        // A NaN index fails both tests.
        if (index >= 0.0f && index < static_cast<float>(entity.frames.size()))
            frame = static_cast<size_t>(index);
    }
    Vec3 t, r, s;
    // The scale is split off with the rest but not handed out.
    entity.frames[frame].matrix.decompose(t, r, s);
    if (translation != nullptr)
    {
        translation[0] = t.x;
        translation[1] = t.y;
        translation[2] = t.z;
    }
    if (rotation != nullptr)
    {
        // The matrix yields radians, while the API gives degrees.
        rotation[0] = radiansToDegrees(r.x);
        rotation[1] = radiansToDegrees(r.y);
        rotation[2] = radiansToDegrees(r.z);
    }
}

} // namespace

// Samples one named entity at up to two times, so that a caller can compare two poses with one
// search. Each output that is not null takes three floats. On false no output has been written.
bool getAnimEntityTransform(ResourceHandle animation, const char* entity, int timeA, float* translationA,
                            float* rotationA, int timeB, float* translationB, float* rotationB)
{
    AnimationResource* anim = resourceAs<AnimationResource>(lookupResource(animation));
    if (anim == nullptr)
        return false;
    const AnimationEntity* found = anim->entityNamed(entity);
    // sampleEntity relies on there being at least one frame.
    if (found == nullptr || found->frames.empty())
        return false;
    sampleEntity(*anim, *found, timeA, translationA, rotationA);
    // The second sample is skipped when neither of its outputs is wanted, and timeB is then
    // ignored.
    if (translationB != nullptr || rotationB != nullptr)
        sampleEntity(*anim, *found, timeB, translationB, rotationB);
    return true;
}

int getResourcePackCount(ResourceHandle res)
{
    Resource* r = lookupResource(res);
    // 0 stands both for a resource without packs and for a bad handle.
    return r != nullptr ? packIdCount(*r) : 0;
}

bool isResourceInPack(ResourceHandle res, int packId)
{
    Resource* r = lookupResource(res);
    return r != nullptr && packIdContains(*r, packId);
}

int findResourcePack(ResourceHandle res, int packId)
{
    Resource* r = lookupResource(res);
    // RESOURCE_PACK_NONE is also the answer for a bad handle, here and in getResourcePack.
    return r != nullptr ? packIdIndexOf(*r, packId) : RESOURCE_PACK_NONE;
}

int getResourcePack(ResourceHandle res, int index)
{
    Resource* r = lookupResource(res);
    return r != nullptr ? packIdAt(*r, index) : RESOURCE_PACK_NONE;
}

void addResourcePack(ResourceHandle res, int packId)
{
    if (Resource* r = lookupResource(res))
        packIdAdd(*r, packId);
}

// Takes a position in the resource's list, not a pack id; findResourcePack turns an id into one.
void removeResourcePackAt(ResourceHandle res, int index)
{
    if (Resource* r = lookupResource(res))
        packIdRemoveAt(*r, index);
}

// Works on the one resource given, so a caller renumbering several makes a call for each.
void renumberResourcePacks(ResourceHandle res, int removedId)
{
    if (Resource* r = lookupResource(res))
        packIdRenumber(*r, removedId);
}
