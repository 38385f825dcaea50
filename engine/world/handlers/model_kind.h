#pragma once

// The Model kind: instantiates the model scene named by "model" under the entity's node, showing the core's
// stand-ins while the model is missing or still loading. A new model is announced to the entity's subtree
// (unpresent while the old one exists, present once the new one does), so that bones, animations and
// attachments bind to it.

#include "engine/render/api/render_api.h"
#include "engine/world/handlers/handler_kind.h"

// A kind whose instances hold a scene ("@render_node") instantiated from a resource ("@render_resource").
class SceneInstanceKind : public KindHandler
{
  public:
    SceneInstanceKind(World& world, const char* name, uint32_t kind_code)
        : KindHandler(world, name, kind_code)
    {
    }

  protected:
    // Removes the instance's scene and forgets its resource (unpresenting).
    void RemoveScene(uint8_t* data) const;
};

class ModelKind : public SceneInstanceKind
{
  public:
    ModelKind(World& world, const char* name, uint32_t kind_code) : SceneInstanceKind(world, name, kind_code)
    {
    }

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
    // Unpresenting removes the model whether or not the entity's node is left.
    bool RequiresRenderNode() const override { return false; }
};

class CoreRender;

// The model or particle scene to show for a name: the core's "no model" for none or an unknown one, its
// "not loaded" while the resource loads, else the resource. bound is kept while its name still matches.
ResourceHandle BindSceneResource(const CoreRender& core, const EngineString& name, ResourceHandle bound,
                                 int pack_type);
