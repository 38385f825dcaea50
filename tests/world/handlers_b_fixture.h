#pragma once

// A World on the demo folder's core packs (the core's "no resource" and "not loaded" textures, box scenes,
// overlay shader and fonts), with the root's render node made as main makes it, and helpers that register
// images and fonts the way packs do.

#include "engine/render/api/render_api.h"
#include "world/world_fixture.h"

#include <string>
#include <vector>

class HandlersBFixture : public WorldFixture
{
  protected:
    void SetUp() override;

    CoreRender& Core();
    // One frame rendered through the core's pipeline and read back, without the load screen.
    std::vector<uint8_t> RenderedFrame();

    // A loaded Texture of pack type 10 from a file's bytes.
    ResourceHandle AddImage(const char* name, const std::vector<uint8_t>& file);
    // A DDS texture of texture_w x texture_h under an "EIM " header that gives the image's own size.
    ResourceHandle AddSizedImage(const char* name, uint32_t texture_w, uint32_t texture_h, uint32_t image_w,
                                 uint32_t image_h);
    // A resource of the type and pack type that is listed but not loaded (still loading).
    ResourceHandle AddUnloaded(const char* name, int type, int pack_type);

    // An entity below the root with the components, present (it has its render node).
    Entity* AddEntity(const char* name, std::initializer_list<const char*> kinds);
    ComponentHandle Component(Entity* entity, const char* kind) const;
    // One forced apply, a present or an unpresent of the entity's component.
    void Refresh(Entity* entity, const char* kind);
    void Present(Entity* entity, const char* kind);
    void Unpresent(Entity* entity, const char* kind);

    void SetText(Entity* entity, const char* name, const char* text);
    void SetFloat(Entity* entity, const char* name, float value);
    void SetFloats(Entity* entity, const char* name, std::initializer_list<float> values);
    void SetInt(Entity* entity, const char* name, int32_t value);
    float GetFloat(Entity* entity, const char* name);
    int32_t GetInt(Entity* entity, const char* name);
    std::string GetText(Entity* entity, const char* name);
};
