// Material binding: the one path by which every draw gets its program, render state, per-pass uniforms,
// textures with their sampler state and custom uniforms.

#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"

#include <algorithm>
#include <cmath>

namespace
{

// Double, so the half-angle cosine in sendPerPassUniforms is computed in double precision and
// narrowed only when it is sent.
const double kPi = 3.14159265358979323846;

// The two factors count only when enabled is set; setContextRenderState leaves glBlendFunc alone
// for a row that switches blending off.
struct BlendRow
{
    bool enabled;
    GLenum source;
    GLenum destination;
};

// By formats::ShaderBlendMode.
const BlendRow kBlendModes[] = {
    {false, GL_ONE, GL_ZERO},      {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {true, GL_ONE, GL_ONE},        {true, GL_SRC_ALPHA, GL_ONE},
    {true, GL_DST_COLOR, GL_ZERO},
};

// By formats::ShaderTestFunc; ALWAYS switches the test off instead.
const GLenum kTestFunctions[] = {GL_ALWAYS, GL_EQUAL, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL};

// Maps a test value to its GL function. Values outside 1 to 5 give GL_ALWAYS instead of reading
// past the table, so with such a value the test stays enabled but passes everything.
GLenum testFunction(int func)
{
    return func > 0 && func < 6 ? kTestFunctions[func] : GL_ALWAYS;
}

// There are two minification filters because GL treats a texture without its mip levels as
// incomplete when the filter asks for mipmaps, and then does not sample it properly.
struct FilterRow
{
    GLint magnification;
    GLint withMipmaps;
    GLint withoutMipmaps;
};

const FilterRow kNearest = {GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST};
const FilterRow kBilinear = {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR};
const FilterRow kTrilinear = {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR};

// Trilinear needs both the sampler's wish and the option; with the option off it falls back to
// bilinear, as does an unknown filtering value.
const FilterRow& filterRow(int filtering, bool trilinearMipmaps)
{
    if (filtering == formats::SAMPLER_FILTER_NONE)
        return kNearest;
    if (filtering == formats::SAMPLER_FILTER_TRILINEAR && trilinearMipmaps)
        return kTrilinear;
    return kBilinear;
}

void setCapability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The first entry of that name wins. The result points into the material's own list, so it holds
// only while that list is unchanged; null means that this material says nothing about the sampler.
const MaterialSampler* findMaterialSampler(const MaterialResource& material, const char* id)
{
    for (const MaterialSampler& sampler : material.samplers)
        if (sampler.name == id)
            return &sampler;
    return nullptr;
}

// Null tells applyMaterialLevel to send the shader's default for this uniform instead.
const MaterialUniform* findMaterialUniform(const MaterialResource& material, const std::string& id)
{
    for (const MaterialUniform& uniform : material.uniforms)
        if (uniform.name == id)
            return &uniform;
    return nullptr;
}

// Having no camera counts as having no environment: the fixed-function ambient light then turns
// black, and the fog is not switched on.
bool environmentShown(const CameraNode* camera)
{
    return camera != nullptr && !camera->noEnvironment;
}

} // namespace

// Makes the material current for the draws that follow, and returns whether there is something to
// draw with. A null material puts the state back to plain opaque drawing and also returns false,
// so that result is an error only for a material that was asked for.
bool Renderer::setMaterial(MaterialResource* material, const char* contextName, bool fixedFunction)
{
    if (material == nullptr)
    {
        // Forgetting both makes the next call bind in full, even for the material that was bound
        // before this reset.
        currentMaterial_ = nullptr;
        currentShader_ = nullptr;
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_LIGHTING);
        return false;
    }
    // Intended: only the material is compared, so asking for the bound material in another context or with
    // another fixedFunction value keeps what is bound.
    if (currentShader_ != nullptr && material == currentMaterial_)
        return true;
    currentMaterial_ = material;
    if (setMaterialRec(material, contextName, nullptr, fixedFunction, nullptr))
        return true;
    // A failed attempt may leave a combination from this or an earlier binding in currentShader_.
    // With both cleared, the early return above cannot report the failed material as bound next
    // time.
    currentMaterial_ = nullptr;
    currentShader_ = nullptr;
    return false;
}

// A null shader marks the top level: shader, context and combination are then looked up from the
// material and the render state is set. A caller that passes a shader must also pass its context
// and have a combination bound already.
bool Renderer::setMaterialRec(MaterialResource* material, const char* contextName, ShaderResource* shader,
                              bool fixedFunction, ShaderContext* context)
{
    if (material == nullptr)
        return false;
    const bool topLevel = shader == nullptr;
    if (topLevel)
    {
        shader = material->shaderResource();
        if (shader == nullptr)
            return false;
        context = shader->findContext(contextName != nullptr ? contextName : "");
        if (context == nullptr)
            return false;
        ShaderVariant* combination = shader->getCombination(context, material->flagMask);
        // The same combination asked for the other way (with or without its program) is switched as well:
        // a fixed-function draw must not run through the program a shader-path binding left in use.
        if (combination != currentShader_ || fixedFunction != currentShaderFixedFunction_)
        {
            useShaderVariant(combination, fixedFunction);
            currentShaderFixedFunction_ = fixedFunction;
        }
        // applyMaterialLevel dereferences currentShader_, so a missing combination has to stop
        // here, before any render state is touched.
        if (currentShader_ == nullptr)
            return false;
        setContextRenderState(*context, *material, fixedFunction);
    }
    else if (context == nullptr || currentShader_ == nullptr)
    {
        return false;
    }
    // The guard against cycles must see only the materials of this binding, so each one starts
    // with an empty chain.
    materialChain_.clear();
    return applyMaterialLevel(material, contextName, shader, fixedFunction, context, topLevel);
}

// Sets the state that belongs to the context, once per binding and not per linked material.
// Switches are set both ways, on and off, so that little carries over from the context bound
// before; the blend and test functions are left as they are while their switch is off.
void Renderer::setContextRenderState(const ShaderContext& context, const MaterialResource& material,
                                     bool fixedFunction)
{
    const bool fixedMode = !device.features.shaderPath() || fixedFunction;
    glDepthMask(context.writeDepth ? GL_TRUE : GL_FALSE);
    const GLboolean color = context.writeColor ? GL_TRUE : GL_FALSE;
    glColorMask(color, color, color, color);

    if (material.polyOffset > 0.0f)
    {
        // With a factor of 0 the offset is the same for each polygon, whatever its slope.
        glPolygonOffset(0.0f, material.polyOffset);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // An unknown mode falls back to row 0, opaque: 7 becomes 0, while 4 still picks the last of
    // the five rows.
    const int blendMode = context.blendMode >= 0 && context.blendMode < 5 ? context.blendMode : 0;
    const BlendRow& blend = kBlendModes[blendMode];
    setCapability(GL_BLEND, blend.enabled);
    if (blend.enabled)
        glBlendFunc(blend.source, blend.destination);

    setCapability(GL_DEPTH_TEST, context.depthTest != formats::SHADER_TEST_ALWAYS);
    if (context.depthTest != formats::SHADER_TEST_ALWAYS)
        glDepthFunc(testFunction(context.depthTest));

    // Coverage takes the place of the alpha test only when the target has samples to spread it
    // over. With 0 samples the context's own alpha test is used, even if it asks for coverage.
    const int samples = options().renderTargetSamples;
    if (context.alphaToCoverage && samples > 0)
    {
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
    else
    {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        setCapability(GL_ALPHA_TEST, context.alphaTest != formats::SHADER_TEST_ALWAYS);
        if (context.alphaTest != formats::SHADER_TEST_ALWAYS)
            glAlphaFunc(testFunction(context.alphaTest), context.alphaRef);
    }

    if (context.fsLighting && fixedMode)
    {
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        // Bit i stands for GL_LIGHT0 + i, as setupFixedLights stored it. A mask of 5 enables
        // lights 0 and 2 and disables the other six, which may still be on from an earlier view.
        for (int i = 0; i < 8; ++i)
            setCapability(GL_LIGHT0 + i, (fixedLightMask & (1u << i)) != 0);
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_COLOR_MATERIAL);
        // The current colour supplies the ambient and diffuse material; drawMeshBatch sets it to
        // white before a fixed-function draw, so the lights' own colours come through.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    }
    else
    {
        glDisable(GL_LIGHTING);
    }

    // The texture matrix is loaded afresh each time, so a flip from the previous context does not
    // stay. With the flip, v = 0.25 becomes -0.25, which under GL_REPEAT reads the same row as
    // 0.75.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if (context.fsFlipUv && fixedMode)
        glScalef(1.0f, -1.0f, 1.0f);
    // Matrix calls made later expect the modelview matrix and would otherwise change the texture
    // matrix.
    glMatrixMode(GL_MODELVIEW);

    if (context.fsFog && fixedMode && fogMode != FOG_NONE)
    {
        // Without a camera, or with its environment switched off, the fog stays as it is.
        if (environmentShown(currentCamera))
            glEnable(GL_FOG);
    }
    else
    {
        glDisable(GL_FOG);
    }
}

// Applies one material's textures and uniforms, then those of the materials linked to it. The
// shader, context and combination remain those of the top material throughout; a linked material
// contributes only its sampler and uniform entries.
bool Renderer::applyMaterialLevel(MaterialResource* material, const char* contextName, ShaderResource* shader,
                                  bool fixedFunction, ShaderContext* context, bool topLevel)
{
    // A material that is already being applied further out would start the same chain again.
    if (std::find(materialChain_.begin(), materialChain_.end(), material) != materialChain_.end())
        return true;
    // The chain holds the path to this level, not every material seen. If A links to B and B back
    // to A, the second A ends the recursion, while a material reached by two separate paths is
    // applied twice.
    materialChain_.push_back(material);

    const bool fixedMode = !device.features.shaderPath() || fixedFunction;
    ShaderVariant& combination = *currentShader_;
    // Uniform values stay in the program, so one sending per combination and bindStamp is enough.
    // A camera, light or ambient colour that changes without a new bindStamp does not reach a
    // combination already stamped.
    if (combination.stamp != bindStamp && device.features.shaderPath() && !fixedFunction)
    {
        sendPerPassUniforms(combination);
        combination.stamp = bindStamp;
    }
    else
    {
        const bool shown = environmentShown(currentCamera);
        const GLfloat ambient[4] = {shown ? ambientColor.x : 0.0f, shown ? ambientColor.y : 0.0f,
                                    shown ? ambientColor.z : 0.0f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    }

    // Only the fixed pipeline needs this switch; a program samples its textures without it. It
    // acts on the active unit, which the end of the sampler loop sets back to 0.
    if (fixedMode && !shader->samplers.empty())
        glEnable(GL_TEXTURE_2D);

    const bool trilinear = options().trilinearMipmaps;
    const int anisotropyLimit = options().anisotropyLimit;
    for (size_t i = 0; i < shader->samplers.size(); ++i)
    {
        // The locations run parallel to the shader's samplers. A negative or absent entry means
        // there is nothing to bind for this combination.
        if (i >= combination.samplerLocations.size() || combination.samplerLocations[i] < 0)
            continue;
        const ShaderSampler& sampler = shader->samplers[i];
        if (sampler.texUnit < 0)
            continue;
        gl::ActiveTexture(GL_TEXTURE0 + sampler.texUnit);
        bool hasMipmaps = false;
        unsigned target = 0;
        bindSamplerTexture(*material, sampler.id.c_str(), hasMipmaps, target);
        // This level has neither a texture nor a target for the sampler. The unit keeps what an
        // earlier level bound, and its parameters must not be touched.
        if (target == 0)
            continue;
        // Wrap and filter belong to the texture object, not the unit, so they are set at each
        // binding: another shader may have sampled the same texture with other settings.
        const GLint wrap =
            sampler.addressMode == formats::SAMPLER_ADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
        const FilterRow& filter = filterRow(sampler.filtering, trilinear);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter.magnification);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                        hasMipmaps ? filter.withMipmaps : filter.withoutMipmaps);
        // The value never goes below 1, the least GL accepts: a sampler asking for 16 under a
        // limit of 4 gets 4, and one asking for 0 gets 1. Without mipmaps it is 1.
        if (device.features.hasAnisotropicFilter)
            glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            hasMipmaps ? std::max(1, std::min(sampler.maxAnisotropy, anisotropyLimit)) : 1);
    }
    // The texture matrix and GL_TEXTURE_2D calls of the next binding act on the active unit and
    // count on it being 0.
    gl::ActiveTexture(GL_TEXTURE0);

    if (device.features.shaderPath() && !fixedFunction)
    {
        // Each level sends a value for every uniform the combination has, its own or the shader's
        // default, so the last level applied decides.
        for (size_t i = 0; i < shader->uniforms.size(); ++i)
        {
            if (i >= combination.uniformLocations.size() || combination.uniformLocations[i] < 0)
                continue;
            const ShaderUniform& defaults = shader->uniforms[i];
            const MaterialUniform* value = findMaterialUniform(*material, defaults.name);
            if (value != nullptr)
                gl::Uniform4f(combination.uniformLocations[i], value->a, value->b, value->c, value->d);
            else
                gl::Uniform4f(combination.uniformLocations[i], defaults.a, defaults.b, defaults.c,
                              defaults.d);
        }
    }

    bool result = true;
    if (topLevel)
    {
        // The stage link and the light's material join only at the top level, so they are not
        // repeated for each link. The call stands left of && so that it runs whatever the result
        // so far.
        if (currentStageLink != nullptr && currentStageLink != material)
            result =
                applyMaterialLevel(currentStageLink, contextName, shader, fixedFunction, context, false) &&
                result;
        MaterialResource* lightMaterial =
            currentLight != nullptr ? resourceAs<MaterialResource>(currentLight->material.get()) : nullptr;
        if (lightMaterial != nullptr && lightMaterial != material)
            result = applyMaterialLevel(lightMaterial, contextName, shader, fixedFunction, context, false) &&
                     result;
    }
    if (MaterialResource* link = material->linkMaterial())
        result = applyMaterialLevel(link, contextName, shader, fixedFunction, context, false) && result;

    materialChain_.pop_back();
    return result;
}

// hasMipmaps and target are written only when something is found, so the caller must initialise
// them; a target still 0 tells it that nothing was bound.
void Renderer::bindSamplerTexture(const MaterialResource& material, const char* samplerId, bool& hasMipmaps,
                                  unsigned& target)
{
    const MaterialSampler* own = findMaterialSampler(material, samplerId);
    const TextureResource* texture =
        own != nullptr ? resourceAs<TextureResource>(own->texture.get()) : nullptr;
    if (texture != nullptr)
    {
        if (texture->kind == TEXTURE_KIND_CUBE)
        {
            glBindTexture(GL_TEXTURE_CUBE_MAP, texture->textureObject);
            target = GL_TEXTURE_CUBE_MAP;
        }
        else
        {
            // A unit can hold a cube map and a 2D texture side by side, so a cube map left from an
            // earlier binding is taken off before the 2D texture goes on.
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            glBindTexture(GL_TEXTURE_2D, texture->textureObject);
            target = GL_TEXTURE_2D;
        }
        hasMipmaps = texture->hasMipmaps;
    }

    // A render-target buffer bound to the sampler's name wins over the material's texture.
    for (const TargetSamplerBinding& binding : targetSamplers)
    {
        if (binding.name != samplerId)
            continue;
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        target = GL_TEXTURE_2D;
        hasMipmaps = false;
        const RenderSurface* surface = binding.surface;
        if (surface == nullptr)
            break;
        if (binding.bufferIndex >= 0 && binding.bufferIndex < RENDER_SURFACE_MAX_COLOR_BUFFERS &&
            surface->colorBuffers[binding.bufferIndex] != 0)
        {
            glBindTexture(GL_TEXTURE_2D, surface->colorBuffers[binding.bufferIndex]);
        }
        else if (binding.bufferIndex == RENDER_SURFACE_DEPTH_BUFFER && surface->depthBuffer != 0)
        {
            glBindTexture(GL_TEXTURE_2D, surface->depthBuffer);
            // With comparison off the sampler returns the stored depth itself, and luminance mode
            // copies it into red, green and blue.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
            glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
        }
        break;
    }
}

// The combination must be the program in use, because glUniform calls write to the current one. A
// negative location means the program lacks that uniform; without a camera or light, their
// uniforms keep the values sent before.
void Renderer::sendPerPassUniforms(const ShaderVariant& combination)
{
    if (combination.frameBufSizeLoc >= 0)
        gl::Uniform2f(combination.frameBufSizeLoc, static_cast<float>(device.outputWidth),
                      static_cast<float>(device.outputHeight));
    if (currentCamera != nullptr && combination.viewerLoc >= 0)
    {
        const GLfloat viewer[3] = {currentCamera->position.x, currentCamera->position.y,
                                   currentCamera->position.z};
        gl::Uniform3fv(combination.viewerLoc, 1, viewer);
    }
    if (const LightNode* light = currentLight)
    {
        if (combination.lightPosLoc >= 0)
            gl::Uniform4f(combination.lightPosLoc, light->position().x, light->position().y,
                          light->position().z, light->radius);
        if (combination.lightDirLoc >= 0)
        {
            const GLfloat direction[3] = {light->direction().x, light->direction().y, light->direction().z};
            gl::Uniform3fv(combination.lightDirLoc, 1, direction);
        }
        if (combination.lightColorLoc >= 0)
            gl::Uniform3f(combination.lightColorLoc, light->colR * light->intensity,
                          light->colG * light->intensity, light->colB * light->intensity);
        // The cone angle is the full opening in degrees, so dividing by 360 halves it and, with
        // pi, turns it into radians: 90 degrees gives cos 45, about 0.707.
        if (combination.lightCosCutoffLoc >= 0)
            gl::Uniform1f(combination.lightCosCutoffLoc,
                          static_cast<float>(std::cos(light->coneAngle * kPi / 360.0)));
        // Four floats are read from entry 1 onwards, so the array needs at least five entries;
        // entry 0 is not sent.
        if (combination.shadowSplitDistsLoc >= 0)
            gl::Uniform4fv(combination.shadowSplitDistsLoc, 1, &splitDistances[1]);
        if (combination.shadowMatsLoc >= 0)
        {
            // GL reads the matrices as one unbroken run of 16 floats each, so they are gathered
            // here first.
            GLfloat matrices[16 * SHADOW_SPLIT_COUNT];
            for (int i = 0; i < SHADOW_SPLIT_COUNT; ++i)
                std::copy(splitMatrices[i].m, splitMatrices[i].m + 16, matrices + 16 * i);
            gl::UniformMatrix4fv(combination.shadowMatsLoc, SHADOW_SPLIT_COUNT, GL_FALSE, matrices);
        }
        if (combination.shadowMapSizeLoc >= 0)
            gl::Uniform1f(combination.shadowMapSizeLoc, static_cast<float>(options().shadowMapSize));
        if (combination.shadowBiasLoc >= 0)
            gl::Uniform1f(combination.shadowBiasLoc, light->shadowMapBias);
        if (combination.shadowPowerLoc >= 0)
            gl::Uniform1f(combination.shadowPowerLoc, light->shadowPower);
    }
    if (combination.ambientColorLoc >= 0)
    {
        const GLfloat ambient[3] = {ambientColor.x, ambientColor.y, ambientColor.z};
        gl::Uniform3fv(combination.ambientColorLoc, 1, ambient);
    }
}
