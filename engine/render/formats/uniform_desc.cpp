/*
 * Reads a uniform's name and its four floats from an XML element; the caller chooses the attribute
 * that holds the name, and without it the uniform is left untouched.
 */
#include "engine/render/formats/uniform_desc.h"

#include "engine/render/formats/xml_values.h"

namespace formats
{

bool readUniformDesc(const XmlNode& node, const char* nameAttribute, UniformDesc& uniform, FormatError& error)
{
    const char* name = attributeValue(node, nameAttribute);
    if (!name)
        return error.set(std::string("Missing Uniform attribute '") + nameAttribute + "'");
    uniform.name = name;
    uniform.a = floatValue(node, "a", "0");
    uniform.b = floatValue(node, "b", "0");
    uniform.c = floatValue(node, "c", "0");
    uniform.d = floatValue(node, "d", "0");
    return true;
}

} // namespace formats
