#pragma once

// Billboard2D and Billboard3D: an image of the entity, listed as one billboard with one quad. The item draws
// with a Material of its own ("TORV5_%d" with the owner's node), made at the first apply and released when
// the entity leaves the scene; its sampler shows the bound image, the core's "no resource" texture when the
// image is missing, its "not loaded" texture while it loads, or the current frame of an animated image.

#include "engine/render/api/render_api.h"
#include "engine/world/handlers/handler_kind.h"

class ImageKind : public KindHandler
{
  public:
    // is_3d: a Billboard3D, placed in the scene at 100 image pixels per world unit.
    ImageKind(World& world, const char* name, uint32_t kind_code, bool is_3d);

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;

  private:
    void Show(Entity& owner, uint8_t* data);
    void Hide(Entity& owner, uint8_t* data);

    bool is_3d_;
};

// What an image or spot shows of a ready image: an animated image's frame ("frame" clamped to its frames
// and written back), any other image itself. The owner's Playback, when it has one, learns the image's
// length (0 for a still image).
ResourceHandle ImageFrameTexture(World& world, const Entity& owner, ResourceHandle image, float* frame);
