#pragma once

// A component kind whose handler writes every message it gets into a shared trace: "<kind> <message>
// <handle> <event kind> <receiver path>", so a test can read the order in which the World called the kinds.

#include "engine/world/world.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingKind : public ComponentType
{
  public:
    RecordingKind(World& world, const char* name, uint32_t code, std::vector<std::string>& trace)
        : ComponentType(world, name, code), trace_(trace)
    {
    }

    void OnMessage(int message, ComponentHandle handle, WorldEvent* event) override
    {
        std::string line = std::string(GetName().CStr()) + " " + std::to_string(message);
        line += handle == COMPONENT_NONE ? " kind" : " " + std::to_string(handle & 0xFFFF);
        if (event != nullptr)
        {
            line += " event" + std::to_string(event->kind);
            if (event->receiver != 0)
            {
                line += " " + std::string(GetWorld().GetEntityPath(event->receiver).CStr());
            }
        }
        trace_.push_back(line);
        if (on_message)
        {
            on_message(message, handle, event);
        }
    }

    // Runs inside the handler after the line is written.
    std::function<void(int, ComponentHandle, WorldEvent*)> on_message;

  private:
    std::vector<std::string>& trace_;
};

// Registers a recording kind and gives it.
inline RecordingKind* AddRecordingKind(World& world, const char* name, uint32_t code, int32_t order,
                                       std::vector<std::string>& trace)
{
    RecordingKind* kind = new RecordingKind(world, name, code, trace);
    world.RegisterComponentKind(std::unique_ptr<ComponentType>(kind), order);
    return kind;
}
