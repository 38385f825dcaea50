/*
 * Builds the world that the handler tests run in and gives them short calls for a test's usual
 * path: register a resource, add an entity, write its variables, send one component a message,
 * then read back variables or pixels. Every helper goes through the world or core that SetUp
 * leaves behind, so none works before it has run.
 */
#include "world/handlers_b_fixture.h"

#include "engine/host/services/core_render.h"
#include "engine/world/variable_value.h"
#include "tools/texture_writer/texture_writer.h"

#include <vector>

// The order matters: the world is reopened first, since the core resources are loaded into the
// core of the world that is then current, and the root is presented last, before a test adds
// entities that need render nodes.
void HandlersBFixture::SetUp()
{
    WorldFixture::SetUp();
    // The base set-up can end without a world; stopping here keeps the lines below from using a
    // null pointer.
    if (world_ == nullptr)
    {
        return;
    }
    ReopenWorld(VELMOTH_DEMO_FOLDER);
    world_->GetCore()->LoadCoreResources(true);
    PresentRoot();
}

CoreRender& HandlersBFixture::Core()
{
    return *world_->GetCore();
}

std::vector<uint8_t> HandlersBFixture::RenderedFrame()
{
    // The load screen's overlay, still queued from the core's start, would cover the frame.
    clearOverlays();
    Core().Render();
    return ReadFrame();
}

ResourceHandle HandlersBFixture::AddImage(const char* name, const std::vector<uint8_t>& file)
{
    const ResourceHandle image = Core().RegisterResource(name, RESOURCE_TEXTURE, 10, false);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value;
    // after a failed load the handle is still returned.
    EXPECT_TRUE(
        loadResource(image, reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())))
        << name;
    return image;
}

ResourceHandle HandlersBFixture::AddSizedImage(const char* name, uint32_t texture_w, uint32_t texture_h,
                                               uint32_t image_w, uint32_t image_h)
{
    // No pixels are set, as only sizes matter here: a 200 x 100 image in a 256 x 128 texture
    // covers 200/256 = 0.78125 of its width.
    texture_writer::DdsSpec spec;
    spec.layout = texture_writer::DDS_BGRA32;
    spec.width = texture_w;
    spec.height = texture_h;
    const texture_writer::Bytes dds = texture_writer::writeDds(spec);
    return AddImage(name, texture_writer::concat(texture_writer::writeEimHeader(
                                                     1, static_cast<uint32_t>(dds.size()), image_w, image_h),
                                                 dds));
}

ResourceHandle HandlersBFixture::AddUnloaded(const char* name, int type, int pack_type)
{
    return Core().RegisterResource(name, type, pack_type, false);
}

Entity* HandlersBFixture::AddEntity(const char* name, std::initializer_list<const char*> kinds)
{
    Entity* entity = world_->GetRoot()->AddChild(name);
    for (const char* kind : kinds)
    {
        entity->AddComponent(kind);
    }
    EXPECT_NE(entity->GetNode(), 0) << name;
    return entity;
}

ComponentHandle HandlersBFixture::Component(Entity* entity, const char* kind) const
{
    return entity->FindComponentByName(kind);
}

void HandlersBFixture::Refresh(Entity* entity, const char* kind)
{
    world_->SendComponentMessage(MSG_REFRESH, Component(entity, kind), nullptr);
}

void HandlersBFixture::Present(Entity* entity, const char* kind)
{
    // The event lives on the stack, and the message goes to the named component alone, not to the
    // entity's others.
    WorldEvent present(EVENT_PRESENT, "", "", 0, 0);
    world_->SendComponentMessage(MSG_NOTICE, Component(entity, kind), &present);
}

void HandlersBFixture::Unpresent(Entity* entity, const char* kind)
{
    WorldEvent unpresent(EVENT_UNPRESENT, "", "", 0, 0);
    world_->SendComponentMessage(MSG_NOTICE, Component(entity, kind), &unpresent);
}

void HandlersBFixture::SetText(Entity* entity, const char* name, const char* text)
{
    const EngineString value(text);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(world_->SetVariable(entity->GetHandle(), name, &value), 0) << name;
}

void HandlersBFixture::SetFloat(Entity* entity, const char* name, float value)
{
    ASSERT_EQ(world_->SetVariable(entity->GetHandle(), name, &value), 0) << name;
}

void HandlersBFixture::SetFloats(Entity* entity, const char* name, std::initializer_list<float> values)
{
    // No count travels with the pointer, so the list must hold as many floats as the variable
    // takes.
    const std::vector<float> buffer(values);
    ASSERT_EQ(world_->SetVariable(entity->GetHandle(), name, buffer.data()), 0) << name;
}

void HandlersBFixture::SetInt(Entity* entity, const char* name, int32_t value)
{
    ASSERT_EQ(world_->SetVariable(entity->GetHandle(), name, &value), 0) << name;
}

float HandlersBFixture::GetFloat(Entity* entity, const char* name)
{
    float value = -1.0f;
    EXPECT_EQ(world_->GetVariable(entity->GetHandle(), name, &value), 0) << name;
    return value;
}

int32_t HandlersBFixture::GetInt(Entity* entity, const char* name)
{
    int32_t value = -1;
    EXPECT_EQ(world_->GetVariable(entity->GetHandle(), name, &value), 0) << name;
    return value;
}

std::string HandlersBFixture::GetText(Entity* entity, const char* name)
{
    EngineString value;
    EXPECT_EQ(world_->GetVariable(entity->GetHandle(), name, &value), 0) << name;
    // The text is copied into the returned string before the local value is destroyed.
    return value.CStr();
}
