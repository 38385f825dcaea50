#pragma once

// The node types of the scene above the resources, as a resource that reads node templates (a scene graph)
// looks them up while it loads. The scene layer implements it and hands it to the resource manager whose
// resources its nodes use; the entries are the scene's own, opaque here.

struct NodeTypeEntry;

class NodeTypeSource
{
  public:
    // Null for a type id that is not registered.
    virtual const NodeTypeEntry* findType(int id) const = 0;

  protected:
    ~NodeTypeSource() = default;
};
