// Building a shader combination: the program with its fixed attribute indices and the locations of the
// built-in uniforms and attributes that the drawing passes feed by name.

#include "engine/render/device/render_device.h"
#include "engine/render/device/shader_variant.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"

namespace
{

struct AttributeBinding
{
    const char* name;
    GLuint index;
};

// Index 0 is the fixed-function vertex position; particle shaders reuse the indices of normal and tangent.
const AttributeBinding kAttributeBindings[] = {
    {"normal", 1},     {"tangent", 2},    {"bitangent", 3}, {"joints", 4},       {"weights", 5},
    {"texCoords0", 6}, {"texCoords1", 7}, {"parIdx", 1},    {"parCornerIdx", 2},
};

struct UniformSlot
{
    const char* name;
    int ShaderVariant::*location;
};

const UniformSlot kBuiltInUniforms[] = {
    {"frameBufSize", &ShaderVariant::frameBufSizeLoc},
    {"worldMat", &ShaderVariant::worldMatLoc},
    {"worldNormalMat", &ShaderVariant::worldNormalMatLoc},
    {"viewer", &ShaderVariant::viewerLoc},
    {"lightPos", &ShaderVariant::lightPosLoc},
    {"lightDir", &ShaderVariant::lightDirLoc},
    {"lightColor", &ShaderVariant::lightColorLoc},
    {"lightCosCutoff", &ShaderVariant::lightCosCutoffLoc},
    {"shadowSplitDists", &ShaderVariant::shadowSplitDistsLoc},
    {"shadowMats", &ShaderVariant::shadowMatsLoc},
    {"shadowMapSize", &ShaderVariant::shadowMapSizeLoc},
    {"shadowBias", &ShaderVariant::shadowBiasLoc},
    {"skinMatRows[0]", &ShaderVariant::skinMatRowsLoc},
    {"parCorners", &ShaderVariant::parCornersLoc},
    {"parPosArray", &ShaderVariant::parPosArrayLoc},
    {"parSizeAndRotArray", &ShaderVariant::parSizeAndRotArrayLoc},
    {"parColorArray", &ShaderVariant::parColorArrayLoc},
    {"olayColor", &ShaderVariant::olayColorLoc},
    {"ambientColor", &ShaderVariant::ambientColorLoc},
    {"shadowPower", &ShaderVariant::shadowPowerLoc},
};

const UniformSlot kBuiltInAttributes[] = {
    {"normal", &ShaderVariant::normalAttrib},         {"tangent", &ShaderVariant::tangentAttrib},
    {"bitangent", &ShaderVariant::bitangentAttrib},   {"joints", &ShaderVariant::jointsAttrib},
    {"weights", &ShaderVariant::weightsAttrib},       {"texCoords0", &ShaderVariant::texCoords0Attrib},
    {"texCoords1", &ShaderVariant::texCoords1Attrib},
};

} // namespace

bool RenderDevice::buildShaderVariant(const char* vertexSource, const char* fragmentSource,
                                      ShaderVariant& variant)
{
    if (!features.shaderPath())
    {
        variant.program = SHADER_VARIANT_FIXED_FUNCTION_PROGRAM;
        return true;
    }
    const unsigned program = compileShaders(vertexSource, fragmentSource);
    if (program == 0)
        return false;
    for (const AttributeBinding& binding : kAttributeBindings)
        gl::BindAttribLocation(program, binding.index, binding.name);
    if (!linkProgram(program))
    {
        freeProgram(program);
        return false;
    }

    gl::UseProgram(program);
    // GL's program is no longer the one of a bound combination: its next binding must make its own current,
    // not skip it as already bound.
    if (programListener_)
        programListener_();
    variant.program = program;
    setSamplerUnit(program, "shadowMap", SHADOW_MAP_TEXTURE_UNIT);
    for (const UniformSlot& slot : kBuiltInUniforms)
        variant.*slot.location = gl::GetUniformLocation(program, slot.name);
    for (const UniformSlot& slot : kBuiltInAttributes)
        variant.*slot.location = gl::GetAttribLocation(program, slot.name);
    return true;
}
