/*
 * Supplies GLSL source for two minimal programs, one passing the vertex colour through and one
 * writing constant red, and selects the program that later draws use. The selection is remembered
 * in currentShader_, while the GL program changes only on devices with the shader path.
 */
#include "engine/render/renderer/renderer.h"

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"

const char* const colorShaderVertexSource =
    "uniform mat4 worldMat;\n"
    "varying vec4 color;\n"
    "void main( void )\n"
    "{\n"
    "\tcolor = gl_Color;\n"
    "\tgl_Position = gl_ModelViewProjectionMatrix * worldMat * gl_Vertex;\n"
    "}\n";
const char* const colorShaderFragmentSource = "varying vec4 color;\n"
                                              "void main( void )\n"
                                              "{\n"
                                              "\tgl_FragColor = color;\n"
                                              "}\n";
// ftransform yields the same positions as the fixed-function pipeline, so depth tests against
// geometry drawn without a program agree exactly.
const char* const occlusionShaderVertexSource = "void main( void )\n"
                                                "{\n"
                                                "\tgl_Position = ftransform();\n"
                                                "}\n";
const char* const occlusionShaderFragmentSource = "void main( void )\n"
                                                  "{\n"
                                                  "\tgl_FragColor = vec4( 1, 0, 0, 0 );\n"
                                                  "}\n";

void Renderer::useShaderVariant(ShaderVariant* variant, bool keepFixedFunction)
{
    if (variant != nullptr && variant->program != 0)
    {
        // The variant is recorded even when keepFixedFunction binds program 0, so currentShader_
        // can name a variant whose program is not in use.
        currentShader_ = variant;
        if (device.features.shaderPath())
            gl::UseProgram(keepFixedFunction ? 0 : variant->program);
        return;
    }
    currentShader_ = nullptr;
    if (device.features.shaderPath())
        gl::UseProgram(0);
}
