#pragma once

// One check per handle kind, called first by every API function that takes a handle. The checking forms queue
// the debug message that names the handle and the function; the looking forms are silent.

class Resource;
class SceneNode;

Resource* lookupResource(int handle);
SceneNode* lookupNode(int handle);

// "Invalid resource handle %i in <function>"
Resource* checkResource(int handle, const char* function);
// "Invalid node handle %i in <function>"
SceneNode* checkNode(int handle, const char* function);
// "Invalid parent node handle %i in <function>"
SceneNode* checkParentNode(int handle, const char* function);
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
