#pragma once

// A World whose root is present, so that entities added below it get render nodes, with helpers that add
// an entity with components and write its variables the way scripts and builds do (Entity::SetValue, which
// marks the instance changed).

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "world/world_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

class HandlerScene : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        PresentRoot();
        root_ = world_->GetRoot();
        core_ = world_->GetCore();
    }

    // A child of parent (the root for null) with these components.
    Entity* Add(const char* name, std::initializer_list<const char*> kinds, Entity* parent = nullptr)
    {
        Entity* entity = (parent != nullptr ? parent : root_)->AddChild(name);
        for (const char* kind : kinds)
        {
            entity->AddComponent(kind);
        }
        return entity;
    }

    void SetFloat(Entity* entity, const char* name, float value)
    {
        world_->SetVariable(entity->GetHandle(), name, &value);
    }
    void SetInt(Entity* entity, const char* name, int32_t value)
    {
        world_->SetVariable(entity->GetHandle(), name, &value);
    }
    void SetBool(Entity* entity, const char* name, bool value)
    {
        const uint8_t flag = value ? 1 : 0;
        world_->SetVariable(entity->GetHandle(), name, &flag);
    }
    void SetVector(Entity* entity, const char* name, std::initializer_list<float> values)
    {
        float buffer[4] = {};
        int i = 0;
        for (float v : values)
        {
            buffer[i++] = v;
        }
        world_->SetVariable(entity->GetHandle(), name, buffer);
    }
    void SetText(Entity* entity, const char* name, const char* text)
    {
        const EngineString value(text);
        world_->SetVariable(entity->GetHandle(), name, &value);
    }
    void SetEntity(Entity* entity, const char* name, const Entity* target)
    {
        EntityIdValue value;
        value.handle = Entity::HandleOf(target);
        world_->SetVariable(entity->GetHandle(), name, &value);
    }
    // A Viewport entity below the root that registers as the viewport code, framing through the camera.
    Entity* AddViewport(const char* name, int32_t code, const Entity* camera)
    {
        Entity* view = Add(name, {"Viewport"});
        SetInt(view, "viewport", code);
        SetEntity(view, "camera", camera);
        return view;
    }
    int32_t GetInt(Entity* entity, const char* name)
    {
        int32_t value = 0;
        world_->GetVariable(entity->GetHandle(), name, &value);
        return value;
    }
    std::vector<float> GetVector(Entity* entity, const char* name, int count)
    {
        float buffer[4] = {};
        world_->GetVariable(entity->GetHandle(), name, buffer);
        return std::vector<float>(buffer, buffer + count);
    }

    // The message of the shared frame that applies an instance whatever its changed bit.
    void Refresh(Entity* entity, const char* kind)
    {
        world_->SendComponentMessage(MSG_REFRESH, entity->FindComponentByName(kind), nullptr);
    }

    Entity* root_ = nullptr;
    CoreRender* core_ = nullptr;
};
