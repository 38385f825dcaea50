/*
 * Collects facts about the machine and writes them to the log. The constructor asks the platform
 * layer, the sound device list and the given driver facts once and keeps the answers in fields;
 * GetLines only formats those fields, and WriteToLog sends the lines on, so neither queries the
 * machine again.
 */
#include "engine/host/services/system_report/system_report.h"

#include "engine/host/base/engine_log.h"
#include "platform/system_info.h"
#include "platform/window_services.h"

float ShaderModelOf(bool (*has_extension)(const char* name))
{
    if (has_extension == nullptr)
    {
        return 0.0f;
    }
    struct Row
    {
        const char* extension;
        float model;
    };
    // Ordered from the highest model down, because the first extension found decides: a driver
    // with both GL_EXT_gpu_shader4 and GL_ARB_fragment_program gives 4.0, not 2.0.
    static const Row MODELS[] = {
        {"GL_EXT_gpu_shader4", 4.0f},        {"GL_NV_vertex_program3", 3.0f},
        {"GL_ATI_shader_texture_lod", 3.0f}, {"GL_ARB_fragment_program", 2.0f},
        {"GL_ATI_fragment_shader", 1.4f},
    };
    for (const Row& row : MODELS)
    {
        if (has_extension(row.extension))
        {
            return row.model;
        }
    }
    // Model 1.1 needs both extensions; one alone gives 0.
    return has_extension("GL_NV_register_combiners2") && has_extension("GL_NV_texture_shader") ? 1.1f : 0.0f;
}

SystemReport::SystemReport(const GraphicsFacts& facts)
    : memory(0), mouse_wheel(false), mouse_buttons(0), monitors(0), desktop_width(0), desktop_height(0),
      shader_model(0.0f)
{
    system = platform::GetSystemName().c_str();
    processor = platform::GetProcessorName().c_str();
    memory = platform::GetTotalMemory();
    sound = FirstSoundDevice();
    graphics = EngineString::Format("%s %s", facts.vendor.CStr(), facts.renderer.CStr());
    render = EngineString::Format("OpenGL %s", facts.version.CStr());
    shader_model = ShaderModelOf(facts.has_extension);
    platform::GetMouseButtons(&mouse_buttons, &mouse_wheel);
    monitors = platform::GetMonitorCount();
    int width = 0;
    int height = 0;
    // The fields keep the 0 from the initializer list when the size cannot be read.
    if (platform::GetDesktopSize(&width, &height))
    {
        desktop_width = width;
        desktop_height = height;
    }
}

std::vector<EngineString> SystemReport::GetLines() const
{
    static const char RULE[] = "-----------------------------";
    // Memory is divided by the bytes in a megabyte, so 536870912 prints as 512.000 MB.
    return {
        RULE,
        EngineString::Format("SystemCPU:     %s", processor.CStr()),
        EngineString::Format("SystemOS:      %s", system.CStr()),
        EngineString::Format("SystemGPU:     %s", graphics.CStr()),
        EngineString::Format("SystemSPU:     %s", sound.CStr()),
        EngineString::Format("SystemMemory:  %.3f MB", memory / 1048576.0),
        EngineString::Format("SystemRender:  %s", render.CStr()),
        EngineString::Format("ShaderModel:   %.1f", shader_model),
        EngineString::Format("MouseButtons:  %d", mouse_buttons),
        EngineString::Format("MouseWheel:    %d", mouse_wheel ? 1 : 0),
        EngineString::Format("Monitors:      %d", monitors),
        EngineString::Format("Monitor Resolution: %d x %d", desktop_width, desktop_height),
        RULE,
    };
}

void SystemReport::WriteToLog() const
{
    for (const EngineString& line : GetLines())
    {
        // The line goes in as an argument, so a percent sign in a device name is not read as a
        // format.
        EngineLog(-1, "%s", line.CStr());
    }
}
