#pragma once

// What the resource manager and the scene manager tell the one object that keeps pointers to their resources
// and nodes from one call to the next (the renderer: what it has bound, the camera and light it draws with):
// which one is going now, deleted or released to be loaded anew. Only the managers call it, so no resource or
// node needs to know what others keep of it.

class Resource;
class SceneNode;

class ReleaseListener
{
  public:
    virtual ~ReleaseListener() = default;
    virtual void forget(const Resource& resource) = 0;
    virtual void forget(const SceneNode& node) = 0;
};
