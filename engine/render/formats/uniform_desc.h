#pragma once

// A named four-float uniform value: a Shader's uniform with its default, or a Material's value for it.

#include "common/xml/xml_node.h"
#include "engine/render/formats/format_error.h"

#include <string>

namespace formats
{

struct UniformDesc
{
    std::string name;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

// A Uniform element: its name from nameAttribute ("Missing Uniform attribute '<nameAttribute>'" without it)
// and a, b, c, d, each 0 when absent.
bool readUniformDesc(const XmlNode& node, const char* nameAttribute, UniformDesc& uniform,
                     FormatError& error);

} // namespace formats
