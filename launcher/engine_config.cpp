/*
 * Translates between the Graphics element of Engine.config and the table indexes that a
 * GraphicsChoice holds. Loading parses the file and lays the values it recognises over the
 * caller's choice, so that choice must be filled in beforehand. Saving builds a fresh tree from
 * the choice alone and writes it. Both directions use the same tables, so a value written from an
 * entry is found at the same index when read back.
 */
#include "launcher/engine_config.h"

#include "launcher/read_file_buffer.h"
#include "launcher/xml_file_writer.h"
#include "launcher/xml_lookup.h"

#include <cstring>

namespace Setup
{

const char kEngineConfigFile[] = "Engine.config";

// The position in this table is what GraphicsChoice::resolution stores, so reordering the entries
// changes the meaning of the index constants below. Entry 0 is autodetect, written as -1 by -1.
const ResolutionEntry kResolutions[kResolutionCount] = {
    {nullptr, "-1", "-1"},         {"800x600", "800", "600"},     {"1024x600", "1024", "600"},
    {"1024x768", "1024", "768"},   {"1152x864", "1152", "864"},   {"1280x720", "1280", "720"},
    {"1280x800", "1280", "800"},   {"1280x960", "1280", "960"},   {"1280x1024", "1280", "1024"},
    {"1400x1050", "1400", "1050"}, {"1440x900", "1440", "900"},   {"1600x1200", "1600", "1200"},
    {"1680x1050", "1680", "1050"}, {"1920x1080", "1920", "1080"}, {"1920x1200", "1920", "1200"},
    {"1920x1440", "1920", "1440"}, {"2048x1536", "2048", "1536"}, {"2560x1024", "2560", "1024"},
    {"2560x1600", "2560", "1600"}, {"2800x2100", "2800", "2100"},
};

const char* const kShaderLevels[kShaderLevelCount] = {"0", "2"};
const char* const kAntialiasingLevels[kAntialiasingCount] = {"0", "2", "4", "6", "8"};

// The numbers are indexes, not levels: 0, 1, 2 select autodetect, shader level "2" and
// antialiasing "4". The two sets differ only in vsync, which is on initially and off after a
// reset.
const GraphicsChoice kInitialGraphics = {0, 1, 2, true, true};
const GraphicsChoice kResetGraphics = {0, 1, 2, true, false};

bool operator==(const GraphicsChoice& a, const GraphicsChoice& b)
{
    // A field added to GraphicsChoice must be compared here too, or two choices that differ in it
    // count as equal.
    return a.resolution == b.resolution && a.shader == b.shader && a.antialiasing == b.antialiasing &&
           a.fullscreen == b.fullscreen && a.vsync == b.vsync;
}

namespace
{

// The index of value in a list of texts, compared whole and with case; -1 when absent.
int FindText(const char* value, const char* const* texts, int count)
{
    if (value == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < count; ++i)
    {
        if (std::strcmp(value, texts[i]) == 0)
        {
            return i;
        }
    }
    return -1;
}

void ApplyCheck(const char* value, bool& check)
{
    if (value == nullptr)
    {
        return;
    }
    // Only these exact lower-case words count; "True" or "1" leaves the check box as it was.
    if (std::strcmp(value, "true") == 0)
    {
        check = true;
    }
    else if (std::strcmp(value, "false") == 0)
    {
        check = false;
    }
}

// The table is taken by reference to keep its array type, from which sizeof gets the entry count;
// a pointer would give a wrong one. For kShaderLevels the indexes 0 and 1 pass, and -1 does not.
template <typename T> bool InRange(int index, const T& table)
{
    return index >= 0 && index < static_cast<int>(sizeof(table) / sizeof(table[0]));
}

} // namespace

void ApplyEngineConfig(const XmlNode& parsed, GraphicsChoice& choice)
{
    if (parsed.IsEmpty())
    {
        return;
    }
    const XmlNode graphics = GetDocumentElement(parsed).GetChildNode("Graphics");
    if (graphics.IsEmpty())
    {
        return;
    }
    // A missing attribute becomes an empty text, which equals no entry and keeps null away from
    // strcmp.
    const char* width = graphics.GetAttributeOr("ResolutionX", "");
    const char* height = graphics.GetAttributeOr("ResolutionY", "");
    for (int i = 0; i < kResolutionCount; ++i)
    {
        // Width and height must match in the same entry: 1280 with 768 fits none, so the earlier
        // resolution stays.
        if (std::strcmp(width, kResolutions[i].width) == 0 &&
            std::strcmp(height, kResolutions[i].height) == 0)
        {
            choice.resolution = i;
            break;
        }
    }
    const int shader = FindText(graphics.GetAttribute("ShaderLevel"), kShaderLevels, kShaderLevelCount);
    if (shader >= 0)
    {
        choice.shader = shader;
    }
    const int antialiasing =
        FindText(graphics.GetAttribute("AntialiasingLevel"), kAntialiasingLevels, kAntialiasingCount);
    if (antialiasing >= 0)
    {
        choice.antialiasing = antialiasing;
    }
    ApplyCheck(graphics.GetAttribute("Fullscreen"), choice.fullscreen);
    ApplyCheck(graphics.GetAttribute("VSync"), choice.vsync);
}

void LoadEngineConfig(GraphicsChoice& choice)
{
    const std::unique_ptr<char[]> text = ReadFileToBuffer(kEngineConfigFile);
    if (text == nullptr)
    {
        return;
    }
    ApplyEngineConfig(XmlNode::ParseString(text.get()), choice);
}

XmlNode BuildEngineConfig(const GraphicsChoice& choice)
{
    XmlNode top = XmlNode::CreateTopNode("EngineConfig", false);
    top.AddAttribute("version", "1.0");
    XmlNode graphics = top.AddChild("Graphics", false);
    // An index outside its table leaves the attributes out, and a later load then keeps the value
    // its caller started with.
    if (InRange(choice.resolution, kResolutions))
    {
        graphics.AddAttribute("ResolutionX", kResolutions[choice.resolution].width);
        graphics.AddAttribute("ResolutionY", kResolutions[choice.resolution].height);
    }
    if (InRange(choice.shader, kShaderLevels))
    {
        graphics.AddAttribute("ShaderLevel", kShaderLevels[choice.shader]);
    }
    if (InRange(choice.antialiasing, kAntialiasingLevels))
    {
        graphics.AddAttribute("AntialiasingLevel", kAntialiasingLevels[choice.antialiasing]);
    }
    graphics.AddAttribute("Fullscreen", choice.fullscreen ? "true" : "false");
    graphics.AddAttribute("VSync", choice.vsync ? "true" : "false");
    return top;
}

int SaveEngineConfig(const GraphicsChoice& choice)
{
    return WriteXmlFile(BuildEngineConfig(choice), kEngineConfigFile, 1);
}

} // namespace Setup
