#pragma once

// One compiled combination of a shader context and a flag mask: its GL program and the locations of the
// uniforms and attributes that the renderer feeds by name. A location below 0 means the program does not use
// it.

#include <vector>

// The program a combination gets below feature level 20: not a GL object, only "present".
const unsigned SHADER_VARIANT_FIXED_FUNCTION_PROGRAM = 0x7FFFFFFF;

// The texture unit of every combination's "shadowMap" sampler; pipeline samplers use units 0-11.
const int SHADOW_MAP_TEXTURE_UNIT = 12;

struct ShaderVariant
{
    unsigned flagMask = 0;
    unsigned program = 0; // 0: none
    unsigned stamp = 0;   // bindStamp at which the per-pass uniforms were last sent

    // Built-in uniforms.
    int frameBufSizeLoc = -1;
    int worldMatLoc = -1;
    int worldNormalMatLoc = -1;
    int viewerLoc = -1;
    int lightPosLoc = -1;
    int lightDirLoc = -1;
    int lightColorLoc = -1;
    int lightCosCutoffLoc = -1;
    int shadowSplitDistsLoc = -1;
    int shadowMatsLoc = -1;
    int shadowMapSizeLoc = -1;
    int shadowBiasLoc = -1;
    int shadowPowerLoc = -1;
    int skinMatRowsLoc = -1;
    int parCornersLoc = -1;
    int parPosArrayLoc = -1;
    int parSizeAndRotArrayLoc = -1;
    int parColorArrayLoc = -1;
    int olayColorLoc = -1;
    int ambientColorLoc = -1;

    // Vertex attributes.
    int normalAttrib = -1;
    int tangentAttrib = -1;
    int bitangentAttrib = -1;
    int jointsAttrib = -1;
    int weightsAttrib = -1;
    int texCoords0Attrib = -1;
    int texCoords1Attrib = -1;

    // One per sampler and per custom uniform of the owning Shader, in the Shader's order.
    std::vector<int> samplerLocations;
    std::vector<int> uniformLocations;
};
