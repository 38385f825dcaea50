/*
 * Builds a small material document as an XML tree, serialises it and returns the text, or an empty
 * string when the writer yields none.
 */
#include "engine/render/resource/overlay_material_text.h"

#include "common/xml/xml_writer.h"

std::string overlayMaterialText(const char* textureName, bool movie, bool formatted)
{
    XmlNode root = XmlNode::CreateTopNode("Material");
    root.AddChild("Shader").AddAttribute("source", movie ? "shaders\\movie.esh" : "shaders\\overlay2.esh");
    XmlNode sampler = root.AddChild("Sampler");
    sampler.AddAttribute("name", "albedoMap");
    sampler.AddAttribute("map", textureName);
    int length = 0;
    char* text = root.CreateXmlString(formatted, &length);
    if (text == nullptr)
        return std::string();
    // Copied by length before the writer's buffer is freed.
    std::string result(text, static_cast<size_t>(length));
    XmlFree(text);
    return result;
}
