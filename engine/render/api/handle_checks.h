#pragma once

// One check per handle kind, called first by every API function that takes a handle. The checking forms queue
// the debug message that names the handle and the function; the looking forms are silent.

#include "engine/render/api/render_core.h"
#include "engine/render/scene/scene_manager.h"

class Resource;
class SceneNode;

Resource* lookupResource(int handle);
// Inline, as are the node checks below: a node's handle is checked at every one of the calls with which the
// world builds and drives its nodes, thousands while a build is presented. Only the failure's message is out
// of line.
inline SceneNode* lookupNode(int handle)
{
    return coreSceneManager() != nullptr ? coreSceneManager()->resolveNode(handle) : nullptr;
}

// "Invalid resource handle %i in <function>"
Resource* checkResource(int handle, const char* function);
// Queue "Invalid node handle %i in <function>" and "Invalid parent node handle %i in <function>".
void queueInvalidNodeHandle(int handle, const char* function);
void queueInvalidParentNodeHandle(int handle, const char* function);
inline SceneNode* checkNode(int handle, const char* function)
{
    SceneNode* node = lookupNode(handle);
    if (node == nullptr)
        queueInvalidNodeHandle(handle, function);
    return node;
}
inline SceneNode* checkParentNode(int handle, const char* function)
{
    SceneNode* node = lookupNode(handle);
    if (node == nullptr)
        queueInvalidParentNodeHandle(handle, function);
    return node;
}
// "Invalid <typeName> resource handle %i in <function>" unless the handle names a resource of that type.
Resource* checkTypedResource(int handle, int type, const char* typeName, const char* function);
// "Invalid <typeName> node handle %i in <function>" unless the handle names a node of that type.
SceneNode* checkTypedNode(int handle, int type, const char* typeName, const char* function);

// The typed forms for a node class with TYPE and a type name.
template <class T> T* checkNodeOf(int handle, const char* typeName, const char* function)
{
    return static_cast<T*>(checkTypedNode(handle, T::TYPE, typeName, function));
}
template <class T> T* checkResourceOf(int handle, const char* typeName, const char* function)
{
    return static_cast<T*>(checkTypedResource(handle, T::TYPE, typeName, function));
}
