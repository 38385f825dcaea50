#pragma once

// A snapshot of the machine, taken once at start-up after the OpenGL context and the render core exist, and
// written to the engine log at level -1 so that every "Engine.log" begins with the player's machine.

#include "engine/host/base/engine_string.h"

#include <cstdint>
#include <vector>

// What the report takes from the OpenGL driver.
struct GraphicsFacts
{
    EngineString vendor;
    EngineString renderer;
    EngineString version;
    bool (*has_extension)(const char* name) = nullptr;
};

// The driver's strings and the render core's extension test; needs a current context.
GraphicsFacts ReadGraphicsFacts();

// The name of the first sound output device in OpenAL's device list; "" when there is none.
EngineString FirstSoundDevice();

// The shader model that the first listed extension stands for, 0 when none (or no test) is given.
float ShaderModelOf(bool (*has_extension)(const char* name));

class SystemReport
{
  public:
    // Gathers everything at once; a source that fails leaves its field at "", "<unknown>" or 0.
    explicit SystemReport(const GraphicsFacts& graphics);

    // The report's thirteen lines, from "-----------------------------" to "-----------------------------".
    std::vector<EngineString> GetLines() const;
    // Each line to the engine log at level -1.
    void WriteToLog() const;

    uint32_t memory;
    bool mouse_wheel;
    int32_t mouse_buttons;
    int32_t monitors;
    int32_t desktop_width;
    int32_t desktop_height;
    float shader_model;
    EngineString processor;
    EngineString system;
    EngineString graphics;
    EngineString sound;
    EngineString render;
};
