/*
 * Checks how the system report is put together, from the extension list to the log. The shader
 * model is worked out from made-up extension sets, and the text from a report whose fields are
 * filled by hand. The last test reads the facts of a real OpenGL context, writes the report to a
 * scratch log and compares the file with the report's own lines.
 */
#include "engine/host/services/system_report/system_report.h"

#include "engine/host/base/engine_log.h"
#include "platform/system_info.h"
#include "platform/temp_folder.h"
#include "support/gl_test_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// ShaderModelOf is given a plain function, which can carry no state, so Listed finds the set of
// the current case through this pointer. It must be set before Listed is called, since Listed does
// not check it.
std::set<std::string>* g_extensions = nullptr;

bool Listed(const char* name)
{
    return g_extensions->count(name) != 0;
}

GraphicsFacts NoGraphics()
{
    return GraphicsFacts();
}

} // namespace

TEST(SystemReport, ShaderModelIsThatOfTheFirstListedExtension)
{
    struct Case
    {
        std::set<std::string> extensions;
        float model;
    };
    // The stronger extension decides: GL_ARB_fragment_program beside GL_EXT_gpu_shader4 still
    // gives 4.0. Model 1.1 needs both NV extensions, so GL_NV_register_combiners2 alone gives 0.
    const Case cases[] = {
        {{"GL_ARB_fragment_program", "GL_EXT_gpu_shader4"}, 4.0f},
        {{"GL_ATI_shader_texture_lod", "GL_ARB_fragment_program"}, 3.0f},
        {{"GL_NV_vertex_program3"}, 3.0f},
        {{"GL_ARB_fragment_program", "GL_ATI_fragment_shader"}, 2.0f},
        {{"GL_ATI_fragment_shader"}, 1.4f},
        {{"GL_NV_register_combiners2", "GL_NV_texture_shader"}, 1.1f},
        {{"GL_NV_register_combiners2"}, 0.0f},
        {{}, 0.0f},
    };
    for (const Case& test : cases)
    {
        // The cases are const and the pointer is not to a const set, hence the copy.
        std::set<std::string> extensions = test.extensions;
        g_extensions = &extensions;
        EXPECT_FLOAT_EQ(ShaderModelOf(Listed), test.model) << test.extensions.size();
    }
    // The last copy is gone by now, so the pointer must not keep its address.
    g_extensions = nullptr;
    EXPECT_FLOAT_EQ(ShaderModelOf(nullptr), 0.0f);
}

TEST(SystemReport, LinesReadAsTheLogShowsThem)
{
    SystemReport report(NoGraphics());
    report.processor = "Test CPU";
    report.system = "Linux 6.1 64bit";
    report.graphics = "Vendor Renderer";
    report.sound = "";
    // 4294967295 bytes divided by 1048576 is just under 4096, which three decimals round to
    // 4096.000.
    report.memory = 0xFFFFFFFFu;
    report.render = "OpenGL 4.5";
    report.shader_model = 4.0f;
    report.mouse_buttons = 3;
    report.mouse_wheel = true;
    report.monitors = 1;
    report.desktop_width = 1280;
    report.desktop_height = 1024;
    std::string text;
    for (const EngineString& line : report.GetLines())
        text += std::string(line.CStr()) + "\n";
    EXPECT_EQ(text, "-----------------------------\n"
                    "SystemCPU:     Test CPU\n"
                    "SystemOS:      Linux 6.1 64bit\n"
                    "SystemGPU:     Vendor Renderer\n"
                    "SystemSPU:     \n"
                    "SystemMemory:  4096.000 MB\n"
                    "SystemRender:  OpenGL 4.5\n"
                    "ShaderModel:   4.0\n"
                    "MouseButtons:  3\n"
                    "MouseWheel:    1\n"
                    "Monitors:      1\n"
                    "Monitor Resolution: 1280 x 1024\n"
                    "-----------------------------\n");
}

// The report of this machine in a GL context, as the engine writes it at start-up.
TEST(SystemReport, ThisMachinesReportGoesToTheEngineLogAtStartUpLevel)
{
    // ReadGraphicsFacts needs a current OpenGL context, so the window must live until the facts
    // are read.
    GlTestWindow window;
    ASSERT_TRUE(window.ok()) << window.error();
    TempFolder folder;
    ResetLogs();
    SetLogFolder(folder.Path().c_str());

    const SystemReport report(ReadGraphicsFacts());
    report.WriteToLog();
    // This line must be missing from the file, or the comparison of the whole log below fails.
    EngineLog(0, "not at the start-up level");
    const std::string log = TempFolder::Read(folder / "Engine.log");
    ResetLogs();
    SetLogFolder(nullptr);

    EXPECT_EQ(std::string(report.processor.CStr()), platform::GetProcessorName());
    EXPECT_EQ(std::string(report.system.CStr()).compare(0, 6, "Linux "), 0);
    EXPECT_EQ(std::string(report.render.CStr()).compare(0, 7, "OpenGL "), 0);
    // "OpenGL " has 7 characters, so a version has to follow it.
    EXPECT_GT(report.render.Length(), 7u);
    EXPECT_GT(report.graphics.Length(), 1u);
    EXPECT_GT(report.memory, 0u);
    EXPECT_GE(report.monitors, 1);
    EXPECT_GT(report.desktop_width, 0);
    // A driver of GL 3.3 or newer lists GL_EXT_gpu_shader4's features; Mesa lists the extension.
    EXPECT_FLOAT_EQ(report.shader_model, 4.0f);

    std::string expected;
    for (const EngineString& line : report.GetLines())
        expected += std::string(line.CStr()) + "\n";
    EXPECT_EQ(log, expected);
    EXPECT_NE(log.find("SystemCPU:     " + platform::GetProcessorName() + "\n"), std::string::npos);
}
