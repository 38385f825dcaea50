#pragma once

// A handler that drives another kind's instance on the same entity (the Playback moving an animation's
// frame, a Sound setting the Playback's duration) reads and writes it by variable name through that kind.

#include "engine/world/component_type.h"

#include <cstdint>

class Entity;

// The built-in kinds that the content handlers and the task player look for on an entity.
const uint32_t KIND_INDEX_SOUND = 6;
const uint32_t KIND_INDEX_SOUND_EMITTER = 7;
const uint32_t KIND_INDEX_BILLBOARD_2D = 9;
const uint32_t KIND_INDEX_BILLBOARD_3D = 10;
const uint32_t KIND_INDEX_MODEL = 17;
const uint32_t KIND_INDEX_SKELETON_ANIMATION = 19;
const uint32_t KIND_INDEX_FILM = 27;

class OtherComponent
{
  public:
    // The owner's first instance of the kind, if it has one.
    OtherComponent(const Entity& owner, uint32_t kind_index);

    bool Exists() const { return kind_ != nullptr; }
    ComponentHandle Handle() const { return handle_; }

    // T is the value buffer of the variable's type (int32_t, uint8_t, float, EngineString); a missing
    // component or variable reads T() and writes nothing.
    template <typename T> T Get(const char* name) const
    {
        T value = T();
        if (kind_ != nullptr)
            kind_->GetInstanceValue(handle_ & 0xFFFF, kind_->FindVariable(name), &value, 0);
        return value;
    }
    template <typename T> void Set(const char* name, const T& value) const
    {
        if (kind_ != nullptr)
            kind_->SetInstanceValue(handle_ & 0xFFFF, kind_->FindVariable(name), &value, 0);
    }

  private:
    ComponentType* kind_ = nullptr;
    ComponentHandle handle_ = COMPONENT_NONE;
};

// The Model instance of the entity or of its nearest ancestor that has one.
OtherComponent FindModelUpwards(const Entity& entity);
