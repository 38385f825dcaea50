/*
 * Turns integer handles into resource and node pointers and queues a debug message with the handle
 * and the calling function when that fails. The typed checks treat an object of another type like
 * a handle that names nothing, so a non-null result can be cast to the class of that type.
 */
#include "engine/render/api/handle_checks.h"

#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_node.h"

Resource* lookupResource(int handle)
{
    // Without a resource manager each handle resolves to null.
    return coreResourceManager() != nullptr ? coreResourceManager()->resolve(handle) : nullptr;
}

Resource* checkResource(int handle, const char* function)
{
    Resource* res = lookupResource(handle);
    if (res == nullptr)
        queueDebug("Invalid resource handle %i in %s", handle, function);
    return res;
}

void queueInvalidNodeHandle(int handle, const char* function)
{
    queueDebug("Invalid node handle %i in %s", handle, function);
}

void queueInvalidParentNodeHandle(int handle, const char* function)
{
    queueDebug("Invalid parent node handle %i in %s", handle, function);
}

Resource* checkTypedResource(int handle, int type, const char* typeName, const char* function)
{
    // Uses the silent look-up, so that a failure queues the typed message alone and not the one of
    // checkResource as well.
    Resource* res = lookupResource(handle);
    if (res == nullptr || res->type != type)
    {
        queueDebug("Invalid %s resource handle %i in %s", typeName, handle, function);
        return nullptr;
    }
    return res;
}

SceneNode* checkTypedNode(int handle, int type, const char* typeName, const char* function)
{
    SceneNode* node = lookupNode(handle);
    if (node == nullptr || node->type != type)
    {
        queueDebug("Invalid %s node handle %i in %s", typeName, handle, function);
        return nullptr;
    }
    return node;
}
