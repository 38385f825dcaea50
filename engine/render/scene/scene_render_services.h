#pragma once

// What the scene's nodes ask of the renderer that draws them: a camera with occlusion culling holds one of
// the renderer's occlusion-set slots, and a node gives back the sample queries the renderer made for it. The
// renderer implements it and the render core hands it to the scene manager; without a renderer there is none,
// and the nodes hold no slots or queries.
class SceneRenderServices
{
  public:
    virtual int allocOcclusionSet() = 0;
    virtual void freeOcclusionSet(int index) = 0;
    virtual void freeSampleQuery(unsigned query) = 0;

  protected:
    ~SceneRenderServices() = default;
};
