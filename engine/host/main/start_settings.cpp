#include "engine/host/main/start_settings.h"

#include "common/xml/xml_node.h"
#include "engine/host/base/engine_log.h"
#include "engine/render/formats/xml_values.h"
#include "platform/text_case.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    line.settings_file = "engine.config";
    bool named = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-c:") == 0)
        {
            if (i + 1 < argc)
            {
                line.settings_file = argv[++i];
                named = true;
            }
        }
        else
        {
            line.build_path = argv[i];
        }
    }
    if (!line.settings_file.IsEmpty() && !FileExists(line.settings_file))
    {
        if (named)
        {
            line.missing_settings_file = line.settings_file;
        }
        line.settings_file = "engine.config";
    }
    return line;
}

namespace
{

// What the player has to see before anything else happens: the log may not be read until later, and the
// console is where the command was typed.
void TellPlayer(const EngineString& text)
{
    std::fprintf(stderr, "%s\n", text.CStr());
    std::fflush(stderr);
    EngineLog(-1, "%s", text.CStr());
}

} // namespace

void TellMissingNamedFiles(const CommandLine& line)
{
    if (!line.missing_settings_file.IsEmpty())
    {
        TellPlayer(
            EngineString::Format("Settings file '%s' does not exist: the settings of engine.config are used",
                                 line.missing_settings_file.CStr()));
    }
    if (!line.build_path.IsEmpty() && !FileExists(line.build_path))
    {
        TellPlayer(EngineString::Format("Build file '%s' does not exist", line.build_path.CStr()));
    }
}

namespace
{

// The element that holds "Graphics". The reader hands back the document element itself when the text holds
// nothing else (no byte-order mark, no declaration), the unnamed document node when there is more, and the
// declaration when it holds everything else; the launcher's element name is not looked at.
XmlNode FindSettingsElement(const XmlNode& parsed)
{
    XmlNode element = parsed;
    if (element.GetName() == nullptr)
    {
        element = element.GetChildNode(0);
    }
    if (element.IsDeclaration())
    {
        element = element.GetChildNode(0);
    }
    return element;
}

} // namespace

GraphicsSettings ReadGraphicsSettings(const EngineString& settings_file)
{
    char* text = ReadTextFile(settings_file);
    GraphicsSettings settings = ParseGraphicsSettings(text);
    std::free(text);
    return settings;
}

GraphicsSettings ParseGraphicsSettings(const char* text)
{
    GraphicsSettings settings;
    if (text == nullptr)
    {
        return settings;
    }
    XmlNode graphics = FindSettingsElement(XmlNode::ParseString(text)).GetChildNode("Graphics");
    if (graphics.IsEmpty())
    {
        return settings;
    }
    settings.width = formats::intFromText(graphics.GetAttributeOr("ResolutionX", "-1"));
    settings.height = formats::intFromText(graphics.GetAttributeOr("ResolutionY", "-1"));
    settings.shader_level = formats::intFromText(graphics.GetAttributeOr("ShaderLevel", "2"));
    settings.antialiasing_level = formats::intFromText(graphics.GetAttributeOr("AntialiasingLevel", "4"));
    settings.fullscreen =
        platform::EqualsIgnoringAsciiCase(graphics.GetAttributeOr("Fullscreen", "True"), "true");
    settings.vsync = platform::EqualsIgnoringAsciiCase(graphics.GetAttributeOr("VSync", "True"), "true");
    return settings;
}

EngineString MakeScreenshotName(const EngineString& build_path, int month, int day, int hour, int minute,
                                int second)
{
    EngineString name = StripExtension(GetFileName(build_path));
    return EngineString::Format("%s_%02d%02d_%02d%02d%02d.tga", name.CStr(), month, day, hour, minute,
                                second);
}
