#include "engine/host/start_settings.h"

#include "common/xml/xml_node.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    line.settings_file = "engine.config";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-c:") == 0)
        {
            if (i + 1 < argc)
            {
                line.settings_file = argv[++i];
            }
        }
        else
        {
            line.build_path = argv[i];
        }
    }
    if (!line.settings_file.IsEmpty() && !FileExists(line.settings_file))
    {
        line.settings_file = "engine.config";
    }
    return line;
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

// A decimal number as the C library's atoi reads it (blanks, a sign, the leading digits; 0 without any), held
// at the ends of the int range instead of overflowing.
int ReadInt(const char* text)
{
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
    {
        return INT_MAX;
    }
    if (value < INT_MIN)
    {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// "True" in any letter case.
bool IsTrue(const char* value)
{
    const char* expected = "true";
    if (value == nullptr)
    {
        return false;
    }
    for (; *expected != '\0'; ++value, ++expected)
    {
        if (std::tolower(static_cast<unsigned char>(*value)) != *expected)
        {
            return false;
        }
    }
    return *value == '\0';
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
    settings.width = ReadInt(graphics.GetAttributeOr("ResolutionX", "-1"));
    settings.height = ReadInt(graphics.GetAttributeOr("ResolutionY", "-1"));
    settings.shader_level = ReadInt(graphics.GetAttributeOr("ShaderLevel", "2"));
    settings.antialiasing_level = ReadInt(graphics.GetAttributeOr("AntialiasingLevel", "4"));
    settings.fullscreen = IsTrue(graphics.GetAttributeOr("Fullscreen", "True"));
    settings.vsync = IsTrue(graphics.GetAttributeOr("VSync", "True"));
    return settings;
}

EngineString MakeScreenshotName(const EngineString& build_path, int month, int day, int hour, int minute,
                                int second)
{
    EngineString name = StripExtension(GetFileName(build_path));
    return EngineString::Format("%s_%02d%02d_%02d%02d%02d.tga", name.CStr(), month, day, hour, minute,
                                second);
}
