/*
 * Checks what Renderer::setMaterial does to GL state, textures and uniforms, by binding small
 * materials and reading the result back from GL. The fixture loads one shader with a context for
 * each combination of render states, and the tests make materials over it that differ in samplers,
 * uniforms, links or polygon offset. A material that is already current is not bound again, so
 * tests that reuse one bind null first. The renderer's light, camera and stage link are plain
 * pointers, often to locals of a test, and are cleared when the test ends.
 */
#include "engine/render/api/render_core.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/code_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "render_gl/gl_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The fragment code uses every sampler but "unusedMap", both custom uniforms and every per-pass uniform, so
// each has a location. It is a Code resource of its own: section text of a shader file cannot hold '['.
const char* const kFragmentCode =
    "uniform sampler2D albedoMap;\n"
    "uniform sampler2D detailMap;\n"
    "uniform sampler2D nearMap;\n"
    "uniform samplerCube envMap;\n"
    "uniform sampler2D flatMap;\n"
    "uniform vec4 tint;\n"
    "uniform vec4 gloss;\n"
    "uniform vec2 frameBufSize;\n"
    "uniform vec3 viewer;\n"
    "uniform vec4 lightPos;\n"
    "uniform vec3 lightDir;\n"
    "uniform vec3 lightColor;\n"
    "uniform float lightCosCutoff;\n"
    "uniform vec4 shadowSplitDists;\n"
    "uniform mat4 shadowMats[4];\n"
    "uniform float shadowMapSize;\n"
    "uniform float shadowBias;\n"
    "uniform float shadowPower;\n"
    "uniform vec3 ambientColor;\n"
    "varying vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture2D(albedoMap, uv) + texture2D(detailMap, uv) + texture2D(nearMap, uv)\n"
    "           + textureCube(envMap, vec3(uv, 1.0)) + texture2D(flatMap, uv);\n"
    "    c += tint + gloss + lightPos + shadowSplitDists + shadowMats[0][0] + shadowMats[3][3];\n"
    "    c.xyz += viewer + lightDir + lightColor + ambientColor;\n"
    "    c += vec4(frameBufSize, lightCosCutoff + shadowMapSize, shadowBias + shadowPower);\n"
    "    gl_FragColor = c;\n"
    "}\n";

// The samplers differ in filtering, address mode and anisotropy, and each context in its render
// states; REPLACE has no RenderConfig and so shows the defaults. "gloss" gives a value for a only,
// and b, c and d are expected as 0. BROKEN is the one context whose fragment section does not
// compile, so the rest of the shader stays usable.
const char* const kShaderFile =
    "[[FX]]\n"
    "<Sampler id=\"albedoMap\"><StageConfig addressMode=\"CLAMP\" filtering=\"BILINEAR\" "
    "maxAnisotropy=\"4\"/>"
    "</Sampler>\n"
    "<Sampler id=\"detailMap\"><StageConfig maxAnisotropy=\"16\"/></Sampler>\n"
    "<Sampler id=\"nearMap\"><StageConfig filtering=\"NONE\"/></Sampler>\n"
    "<Sampler id=\"envMap\"/>\n"
    "<Sampler id=\"unusedMap\"/>\n"
    "<Sampler id=\"flatMap\"><StageConfig maxAnisotropy=\"0\"/></Sampler>\n"
    "<Uniform id=\"tint\" a=\"1\" b=\"0.5\" c=\"0.25\" d=\"1\"/>\n"
    "<Uniform id=\"gloss\" a=\"0.125\"/>\n"
    "<Context id=\"REPLACE\"><Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
    "<Context id=\"BLEND\"><RenderConfig blendMode=\"BLEND\" depthTest=\"LESS\" alphaTest=\"GREATER\" "
    "alphaRef=\"0.5\" writeDepth=\"false\"/><Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
    "<Context id=\"ADD\"><RenderConfig blendMode=\"ADD\" depthTest=\"ALWAYS\" alphaTest=\"EQUAL\" "
    "alphaRef=\"0.25\" writeColor=\"false\"/><Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
    "<Context id=\"ADD_BLENDED\"><RenderConfig blendMode=\"ADD_BLENDED\" depthTest=\"GREATER_EQUAL\" "
    "alphaTest=\"LESS_EQUAL\" alphaRef=\"1\"/><Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
    "<Context id=\"MULT\"><RenderConfig blendMode=\"MULT\" depthTest=\"GREATER\" "
    "alphaTest=\"GREATER_EQUAL\"/>"
    "<Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
    "<Context id=\"EQUAL\"><RenderConfig depthTest=\"EQUAL\" alphaTest=\"LESS\"/>"
    "<Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
    "<Context id=\"COVERAGE\"><RenderConfig alphaToCoverage=\"true\" alphaTest=\"GREATER\" alphaRef=\"0.5\"/>"
    "<Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
    "<Context id=\"FIXED\"><RenderConfig fs_lighting=\"true\" fs_fog=\"true\" fs_flip_uv=\"true\"/>"
    "<Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
    "<Context id=\"BROKEN\"><Shaders vertex=\"VS\" fragment=\"BAD\"/></Context>\n"
    "\n"
    "[[VS]]\n"
    "varying vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    uv = gl_MultiTexCoord0.xy;\n"
    "    gl_Position = ftransform();\n"
    "}\n"
    "\n"
    "[[FS]]\n"
    "#include \"binding_fs.glsl\"\n"
    "\n"
    "[[BAD]]\n"
    "void main() { gl_FragColor = undefinedName; }\n";

// std::array compares by value, so a whole uniform can be checked with one EXPECT_EQ. The
// comparison is exact, which suits values that are passed through without arithmetic.
typedef std::array<float, 4> Float4;

// Puts a capability into the state a test does not want, so that a binding which fails to set it
// shows up as a wrong value.
void setCapabilityOpposite(GLenum capability, bool wanted)
{
    if (wanted)
        glDisable(capability);
    else
        glEnable(capability);
}

// Fixture for material bindings: a started render core with the test shader loaded, helpers that
// make materials and textures, and helpers that read state back from GL. A failure in a helper
// that returns a value is recorded and the test goes on, because gtest's ASSERT macros work in
// void functions only.
class MaterialBindingTest : public StartedRenderCoreTest
{
  protected:
    void SetUp() override
    {
        StartedRenderCoreTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the core is used.
        if (HasFatalFailure())
            return;
        // The Code resource is loaded before the shader, whose FS section includes it by this
        // name.
        loadText(CodeResource::TYPE, "binding_fs.glsl", kFragmentCode);
        ASSERT_TRUE(loadText(ShaderResource::TYPE, "binding.esh", kShaderFile)) << log.all();
        shader = resourceAs<ShaderResource>(
            coreResourceManager()->findByName(ShaderResource::TYPE, "binding.esh"));
        ASSERT_NE(shader, nullptr);
        log.drain();
    }

    void TearDown() override
    {
        // Locals of the test body, such as a CameraNode or LightNode, are already destroyed at
        // this point. The pointers are cleared before the base teardown runs, so that nothing
        // there can follow them.
        renderer->currentLight = nullptr;
        renderer->currentCamera = nullptr;
        renderer->currentStageLink = nullptr;
        StartedRenderCoreTest::TearDown();
    }

    static bool loadText(int type, const char* name, const std::string& text)
    {
        const ResourceHandle handle = addResource(type, name, 0);
        // The size counts the terminating zero too, hence the + 1.
        return loadResource(handle, text.c_str(), static_cast<int>(text.size() + 1));
    }

    // A material of the test shader; body goes inside the Material element.
    MaterialResource* material(const char* name, const std::string& body)
    {
        // The Shader element is put in for each material made here, so a material without a shader
        // has to be loaded by other means, as one test below does.
        const std::string text = "<Material><Shader source=\"binding.esh\"/>" + body + "</Material>";
        EXPECT_TRUE(loadText(MaterialResource::TYPE, name, text)) << log.all();
        return resourceAs<MaterialResource>(coreResourceManager()->findByName(MaterialResource::TYPE, name));
    }

    // A 4 x 4 texture made here, with all its levels when it has mipmaps.
    TextureResource* texture(const char* name, int kind, bool mipmaps)
    {
        // The resource is added by name only and no image file is loaded; the GL object and the
        // fields are filled in by hand below. A material that names it then finds it under that
        // name.
        TextureResource* tex = resourceAs<TextureResource>(
            coreResourceManager()->resolve(addResource(TextureResource::TYPE, name, 0)));
        GLuint object = 0;
        glGenTextures(1, &object);
        const GLenum target = kind == TEXTURE_KIND_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glBindTexture(target, object);
        const unsigned char texels[4 * 4 * 4] = {};
        // With mipmaps the sides run 4, 2, 1 and the loop ends when the side becomes 0. Without
        // them it stops after level 0. The whole chain is needed, because a texture with missing
        // levels is incomplete under a mipmap filter.
        for (int level = 0, side = 4; side > 0 && (level == 0 || mipmaps); ++level, side /= 2)
        {
            for (int face = 0; face < (kind == TEXTURE_KIND_CUBE ? 6 : 1); ++face)
            {
                // GL numbers the six cube faces consecutively from POSITIVE_X, so the face index
                // can be added to it.
                const GLenum imageTarget =
                    kind == TEXTURE_KIND_CUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
                glTexImage2D(imageTarget, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            }
        }
        // Not a value any binding below sets, so that a binding that sets none is seen.
        if (coreRenderer()->device.features.hasAnisotropicFilter)
            glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2.0f);
        glBindTexture(target, 0);
        // release() comes before the new values are stored, so that it deals with what the
        // resource held before and not with the object just made.
        tex->release();
        tex->textureObject = object;
        tex->kind = kind;
        tex->hasMipmaps = mipmaps;
        tex->loaded = true;
        return tex;
    }

    // Gives the texture unit the shader assigned to a sampler. The tests ask for it instead of
    // assuming a number, as the units come from the shader resource. An unknown id is reported as
    // a failure and the caller goes on with unit 0.
    int unitOf(const char* samplerId) const
    {
        for (const ShaderSampler& sampler : shader->samplers)
            if (sampler.id == samplerId)
                return sampler.texUnit;
        ADD_FAILURE() << "no sampler " << samplerId;
        return 0;
    }

    static GLint integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // Some states are fractions, such as the alpha reference 0.25 or the offset units 1.5, and
    // these need the float query.
    static float real(GLenum name)
    {
        GLfloat value = 0.0f;
        glGetFloatv(name, &value);
        return value;
    }

    // The texture bound to a sampler's unit.
    GLint boundTexture(const char* samplerId, GLenum binding = GL_TEXTURE_BINDING_2D) const
    {
        // Texture bindings are per unit, so the sampler's unit is made active for the query. Unit
        // 0 is put back afterwards, because the tests call glBindTexture directly and count on
        // acting on unit 0.
        gl::ActiveTexture(GL_TEXTURE0 + unitOf(samplerId));
        const GLint value = integer(binding);
        gl::ActiveTexture(GL_TEXTURE0);
        return value;
    }

    // A parameter of the texture bound to the sampler's unit.
    float textureParameter(const char* samplerId, GLenum name, GLenum target = GL_TEXTURE_2D) const
    {
        // Filter and wrap modes belong to the texture object, not to the unit: this reads them
        // from whatever object the unit has bound to the target.
        gl::ActiveTexture(GL_TEXTURE0 + unitOf(samplerId));
        GLfloat value = 0.0f;
        glGetTexParameterfv(target, name, &value);
        gl::ActiveTexture(GL_TEXTURE0);
        return value;
    }

    // Reads a uniform of the program that is current in GL. The -1 values mark what was not
    // written: a vec3 leaves the last one, a vec2 the last two, and a uniform without a location
    // all four. It has room for four floats, so a matrix must not be read through it.
    static Float4 uniform(const char* name)
    {
        const GLint program = integer(GL_CURRENT_PROGRAM);
        Float4 value = {-1.0f, -1.0f, -1.0f, -1.0f};
        const GLint location = gl::GetUniformLocation(program, name);
        if (location >= 0)
            gl::GetUniformfv(program, location, value.data());
        return value;
    }

    // Points into the resource manager, which owns the shader; set in SetUp and used to look up
    // texture units.
    ShaderResource* shader = nullptr;
};

TEST_F(MaterialBindingTest, BlendDepthAndAlphaFollowTheContext)
{
    // Where blending, the depth test or the alpha test is off, its factors or function are 0 in
    // the table and are not compared.
    struct Case
    {
        const char* context;
        bool blend;
        GLenum source;
        GLenum destination;
        bool depthTest;
        GLenum depthFunc;
        bool alphaTest;
        GLenum alphaFunc;
        float alphaRef;
        GLboolean depthMask;
        GLboolean colorMask;
    };
    // The rows mirror the contexts of the shader file. ADD asks for the depth function ALWAYS,
    // which is expected as the depth test switched off. MULT and EQUAL give no alphaRef and expect
    // 0. REPLACE shows the defaults: no blending, no alpha test, depth LEQUAL and both masks on.
    const Case cases[] = {
        {"REPLACE", false, 0, 0, true, GL_LEQUAL, false, 0, 0.0f, GL_TRUE, GL_TRUE},
        {"BLEND", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, GL_LESS, true, GL_GREATER, 0.5f, GL_FALSE,
         GL_TRUE},
        {"ADD", true, GL_ONE, GL_ONE, false, 0, true, GL_EQUAL, 0.25f, GL_TRUE, GL_FALSE},
        {"ADD_BLENDED", true, GL_SRC_ALPHA, GL_ONE, true, GL_GEQUAL, true, GL_LEQUAL, 1.0f, GL_TRUE, GL_TRUE},
        {"MULT", true, GL_DST_COLOR, GL_ZERO, true, GL_GREATER, true, GL_GEQUAL, 0.0f, GL_TRUE, GL_TRUE},
        {"EQUAL", false, 0, 0, true, GL_EQUAL, true, GL_LESS, 0.0f, GL_TRUE, GL_TRUE},
    };
    MaterialResource* plain = material("plain", "");
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.context);
        // Start from the opposite of what the context asks, so that every value is seen being set.
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        setCapabilityOpposite(GL_BLEND, item.blend);
        setCapabilityOpposite(GL_DEPTH_TEST, item.depthTest);
        setCapabilityOpposite(GL_ALPHA_TEST, item.alphaTest);
        // No row expects NEVER or the reference 0.75, so leftovers of these values cannot pass as
        // a right answer.
        glDepthFunc(GL_NEVER);
        glAlphaFunc(GL_NEVER, 0.75f);
        glDepthMask(!item.depthMask);
        glColorMask(!item.colorMask, !item.colorMask, !item.colorMask, !item.colorMask);

        // From the second row on, plain is still the current material, and setMaterial would
        // return at once without looking at the new context. Binding null first makes the next
        // call run in full.
        renderer->setMaterial(nullptr, "", false);
        ASSERT_TRUE(renderer->setMaterial(plain, item.context, false)) << log.all();
        EXPECT_EQ(glIsEnabled(GL_BLEND), item.blend);
        if (item.blend)
        {
            EXPECT_EQ(integer(GL_BLEND_SRC_RGB), static_cast<GLint>(item.source));
            EXPECT_EQ(integer(GL_BLEND_DST_RGB), static_cast<GLint>(item.destination));
        }
        // The capability is compared in both directions, while the function behind it is read only
        // where the test is on.
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), item.depthTest);
        if (item.depthTest)
        {
            EXPECT_EQ(integer(GL_DEPTH_FUNC), static_cast<GLint>(item.depthFunc));
        }
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), item.alphaTest);
        if (item.alphaTest)
        {
            EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), static_cast<GLint>(item.alphaFunc));
            EXPECT_FLOAT_EQ(real(GL_ALPHA_TEST_REF), item.alphaRef);
        }
        GLboolean depthMask = 0;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(depthMask, item.depthMask);
        GLboolean colorMask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        for (GLboolean channel : colorMask)
            EXPECT_EQ(channel, item.colorMask);
        // None of these contexts asks for fixed-function lighting or alpha to coverage, so both
        // must be off after each binding.
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
    }
}

TEST_F(MaterialBindingTest, AlphaToCoverageOnlyWithMultisampledTargets)
{
    MaterialResource* plain = material("plain", "");
    // With 4 samples the context's alphaToCoverage takes effect and replaces its alpha test. With
    // 0 samples there is no coverage to write to, so the context falls back to its alpha test,
    // GREATER.
    for (int samples : {0, 4})
    {
        SCOPED_TRACE(samples);
        setOption(OptRenderTargetSamples, static_cast<float>(samples));
        // Both rounds bind the same material and context. Without this the second call would be
        // skipped and the changed sample count would have no effect.
        renderer->setMaterial(nullptr, "", false);
        ASSERT_TRUE(renderer->setMaterial(plain, "COVERAGE", false));
        EXPECT_EQ(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE), samples > 0);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), samples == 0);
        if (samples == 0)
        {
            EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
        }
    }
}

TEST_F(MaterialBindingTest, PolygonOffsetOnlyAboveZero)
{
    struct Case
    {
        const char* name;
        const char* body;
        bool enabled;
        float units;
    };
    // The offset is enabled for units above 0 only: 0 and -2 leave it off, 1.5 switches it on. The
    // name is also the material's resource name, so each row binds a new material and needs no
    // null binding in between.
    const Case cases[] = {
        {"none", "", false, 0.0f},
        {"zero", "<PolyOffset units=\"0\"/>", false, 0.0f},
        {"negative", "<PolyOffset units=\"-2\"/>", false, 0.0f},
        {"some", "<PolyOffset units=\"1.5\"/>", true, 1.5f},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        // Factor 3 and units 7 occur in no row. After a binding that enables the offset, the
        // factor must be 0 and the units the material's own.
        glPolygonOffset(3.0f, 7.0f);
        setCapabilityOpposite(GL_POLYGON_OFFSET_FILL, item.enabled);
        MaterialResource* mat = material(item.name, item.body);
        ASSERT_TRUE(renderer->setMaterial(mat, "REPLACE", false));
        EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_FILL), item.enabled);
        if (item.enabled)
        {
            EXPECT_FLOAT_EQ(real(GL_POLYGON_OFFSET_FACTOR), 0.0f);
            EXPECT_FLOAT_EQ(real(GL_POLYGON_OFFSET_UNITS), item.units);
        }
    }
}

TEST_F(MaterialBindingTest, SamplerStateByFilteringMipmapsAndOptions)
{
    struct Case
    {
        const char* sampler;
        bool mipmaps;
        bool trilinearOption;
        GLint magnification;
        GLint minification;
        GLint wrap;
        float anisotropy; // with the option's limit 8
    };
    // The anisotropy is the sampler's value kept between 1 and the limit 8: albedoMap's 4 stays,
    // detailMap's 16 becomes 8 and flatMap's 0 becomes 1. Without mipmaps it is 1 whatever the
    // sampler says. albedoMap asks for BILINEAR and keeps MIPMAP_NEAREST even with the trilinear
    // option on, while detailMap names no filtering and follows the option.
    const Case cases[] = {
        {"albedoMap", true, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_CLAMP_TO_EDGE, 4.0f},
        {"albedoMap", false, true, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, 1.0f},
        {"detailMap", true, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT, 8.0f},
        {"detailMap", true, false, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT, 8.0f},
        {"detailMap", false, true, GL_LINEAR, GL_LINEAR, GL_REPEAT, 1.0f},
        {"nearMap", true, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_REPEAT, 8.0f},
        {"nearMap", false, true, GL_NEAREST, GL_NEAREST, GL_REPEAT, 1.0f},
        // An anisotropy below 1 is not a value GL takes: the least there is.
        {"flatMap", true, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT, 1.0f},
    };
    // The limit has to be set before the first binding, since the expected values of the table are
    // worked out for 8.
    setOption(OptAnisotropyLimit, 8);
    int index = 0;
    for (const Case& item : cases)
    {
        SCOPED_TRACE(std::string(item.sampler) + (item.mipmaps ? " with mipmaps" : " without mipmaps") +
                     (item.trilinearOption ? ", trilinear on" : ", trilinear off"));
        setOption(OptTrilinearMipmaps, item.trilinearOption ? 1.0f : 0.0f);
        const std::string name = "m" + std::to_string(index++);
        // Each row gets a texture of its own. Sampler state is stored in the texture object, so a
        // shared one would carry the filters of the row before. The new material name also makes
        // each binding a full one.
        TextureResource* tex = texture((name + ".png").c_str(), TEXTURE_KIND_2D, item.mipmaps);
        MaterialResource* mat = material(name.c_str(), std::string("<Sampler name=\"") + item.sampler +
                                                           "\" map=\"" + name + ".png\"/>");
        ASSERT_TRUE(renderer->setMaterial(mat, "REPLACE", false));
        EXPECT_EQ(boundTexture(item.sampler), static_cast<GLint>(tex->textureObject));
        EXPECT_EQ(textureParameter(item.sampler, GL_TEXTURE_MAG_FILTER), item.magnification);
        EXPECT_EQ(textureParameter(item.sampler, GL_TEXTURE_MIN_FILTER), item.minification);
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            EXPECT_EQ(textureParameter(item.sampler, wrap), item.wrap);
        // The anisotropy parameter belongs to an extension; querying it without that extension
        // would be a GL error.
        if (coreRenderer()->device.features.hasAnisotropicFilter)
        {
            EXPECT_FLOAT_EQ(textureParameter(item.sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT), item.anisotropy);
        }
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    }
}

TEST_F(MaterialBindingTest, CubeMapsBindToTheCubeTargetAndTwoDimensionalTexturesClearIt)
{
    // The cube map has no mipmaps, so the minification filter below must be plain LINEAR: a mipmap
    // filter would leave it incomplete.
    TextureResource* cube = texture("sky.dds", TEXTURE_KIND_CUBE, false);
    TextureResource* flat = texture("flat.png", TEXTURE_KIND_2D, false);
    MaterialResource* mat = material("m", "<Sampler name=\"envMap\" map=\"sky.dds\"/>");
    ASSERT_TRUE(renderer->setMaterial(mat, "REPLACE", false));
    EXPECT_EQ(boundTexture("envMap", GL_TEXTURE_BINDING_CUBE_MAP), static_cast<GLint>(cube->textureObject));
    EXPECT_EQ(textureParameter("envMap", GL_TEXTURE_MIN_FILTER, GL_TEXTURE_CUBE_MAP), GL_LINEAR);

    MaterialResource* other = material("other", "<Sampler name=\"envMap\" map=\"flat.png\"/>");
    ASSERT_TRUE(renderer->setMaterial(other, "REPLACE", false));
    // A texture unit has separate 2D and cube targets, and binding one does not release the other.
    // The renderer has to clear the cube target itself when the same sampler gets a 2D texture.
    EXPECT_EQ(boundTexture("envMap", GL_TEXTURE_BINDING_CUBE_MAP), 0);
    EXPECT_EQ(boundTexture("envMap"), static_cast<GLint>(flat->textureObject));
}

TEST_F(MaterialBindingTest, UnsuppliedSamplerKeepsItsUnitsTextureAndState)
{
    GLuint kept = 0;
    glGenTextures(1, &kept);
    gl::ActiveTexture(GL_TEXTURE0 + unitOf("detailMap"));
    glBindTexture(GL_TEXTURE_2D, kept);
    // NEAREST and MIRRORED_REPEAT are not what detailMap's own settings would produce (linear
    // filtering and REPEAT, as the sampler table above shows), so sampler state applied here by
    // mistake would be seen.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    gl::ActiveTexture(GL_TEXTURE0);

    texture("a.png", TEXTURE_KIND_2D, true);
    // The material supplies albedoMap only. For detailMap there is neither a texture nor a buffer
    // binding, so its unit is to be left alone.
    MaterialResource* mat = material("m", "<Sampler name=\"albedoMap\" map=\"a.png\"/>");
    ASSERT_TRUE(renderer->setMaterial(mat, "REPLACE", false));
    EXPECT_EQ(boundTexture("detailMap"), static_cast<GLint>(kept));
    EXPECT_EQ(textureParameter("detailMap", GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter("detailMap", GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    glDeleteTextures(1, &kept);
}

TEST_F(MaterialBindingTest, BufferBindingsReplaceTheMaterialsTexture)
{
    // Two of this surface's buffers are bound below, the depth buffer and colour buffer 1.
    RenderSurface surface = device->makeRenderSurface(8, 8, SURFACE_FORMAT_RGBA8, true, 2, 0);
    ASSERT_NE(surface.framebuffer, 0u);
    TextureResource* cube = texture("sky.dds", TEXTURE_KIND_CUBE, true);
    texture("a.png", TEXTURE_KIND_2D, true);
    // Both samplers have a texture with mipmaps of their own, so the test can tell a buffer that
    // replaces the texture from one that merely fills a gap. nearMap is not named at all.
    MaterialResource* mat = material(
        "m", "<Sampler name=\"albedoMap\" map=\"a.png\"/><Sampler name=\"envMap\" map=\"sky.dds\"/>");
    GLuint kept = 0;
    glGenTextures(1, &kept);
    gl::ActiveTexture(GL_TEXTURE0 + unitOf("nearMap"));
    glBindTexture(GL_TEXTURE_2D, kept);
    gl::ActiveTexture(GL_TEXTURE0);
    // The depth texture with comparison on, as a shadow map would have it.
    glBindTexture(GL_TEXTURE_2D, surface.depthBuffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, 0);

    // These calls only record the bindings by sampler name; setMaterial looks them up and applies
    // them, so they have to come first.
    renderer->bindTargetSampler(&surface, "albedoMap", RENDER_SURFACE_DEPTH_BUFFER);
    renderer->bindTargetSampler(&surface, "envMap", 1);
    renderer->bindTargetSampler(&surface, "nearMap", 5);
    ASSERT_TRUE(renderer->setMaterial(mat, "REPLACE", false));

    EXPECT_EQ(boundTexture("albedoMap"), static_cast<GLint>(surface.depthBuffer));
    // With comparison left on, a plain sampler2D would not get usable depths. The binding turns it
    // off and has the depth returned as luminance.
    EXPECT_EQ(textureParameter("albedoMap", GL_TEXTURE_COMPARE_MODE), GL_NONE);
    EXPECT_EQ(textureParameter("albedoMap", GL_DEPTH_TEXTURE_MODE), GL_LUMINANCE);
    // A buffer is never mipmapped, whatever the material's texture was.
    EXPECT_EQ(textureParameter("albedoMap", GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // The material's cube map must be gone from the unit's cube target, now that a 2D colour
    // buffer takes its place.
    EXPECT_EQ(boundTexture("envMap", GL_TEXTURE_BINDING_CUBE_MAP), 0);
    EXPECT_EQ(boundTexture("envMap"), static_cast<GLint>(surface.colorBuffers[1]));
    // The cube map is unbound but not deleted: the resource still has its object.
    EXPECT_NE(cube->textureObject, 0u);

    // Index 5 binds nothing, yet the sampler state lands on what the unit's 2D target holds.
    EXPECT_EQ(boundTexture("nearMap"), static_cast<GLint>(kept));
    EXPECT_EQ(textureParameter("nearMap", GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter("nearMap", GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    if (coreRenderer()->device.features.hasAnisotropicFilter)
    {
        // Filtered as a texture without mipmaps, hence 1 here, where nearMap with mipmaps gets the
        // limit of 8 in the sampler test.
        EXPECT_FLOAT_EQ(textureParameter("nearMap", GL_TEXTURE_MAX_ANISOTROPY_EXT), 1.0f);
    }

    // Entries in the renderer's list keep the address of the surface they were given, and this
    // surface is a local. The call therefore comes before the surface is freed.
    renderer->bindTargetSampler(nullptr, nullptr, 0);
    device->freeRenderSurface(surface);
    glDeleteTextures(1, &kept);
}

// Materials are applied in the order: the material itself, the stage link, the light's material,
// the material's own link. Each one sets all custom uniforms, with the shader's default where it
// names none, so the last one decides the whole result and values are not merged.
TEST_F(MaterialBindingTest, CustomUniformsComeFromTheLastMaterialApplied)
{
    MaterialResource* top =
        material("top", "<Uniform name=\"tint\" a=\"0.1\" b=\"0.2\" c=\"0.3\" d=\"0.4\"/>");
    MaterialResource* stage = material("stage", "<Uniform name=\"tint\" a=\"2\" b=\"2\" c=\"2\" d=\"2\"/>");
    MaterialResource* lightMaterial =
        material("light", "<Uniform name=\"tint\" a=\"3\" b=\"3\" c=\"3\" d=\"3\"/>");
    MaterialResource* linked =
        material("linked", "<Uniform name=\"gloss\" a=\"4\" b=\"4\" c=\"4\" d=\"4\"/>");
    LightNodeTemplate lightTemplate("light");
    LightNode light(lightTemplate);
    // The defaults written in the shader file; the three components that "gloss" leaves out are 0.
    const Float4 tintDefault = {1.0f, 0.5f, 0.25f, 1.0f};
    const Float4 glossDefault = {0.125f, 0.0f, 0.0f, 0.0f};

    struct Case
    {
        const char* name;
        MaterialResource* stageLink;
        MaterialResource* lightMaterial;
        MaterialResource* link;
        Float4 tint;
        Float4 gloss;
    };
    // In the fifth row the light's material is top itself and is not applied a second time: the
    // stage link's 2 stays, where a repeat would have brought back 0.1, 0.2, 0.3 and 0.4.
    const Case cases[] = {
        {"material alone", nullptr, nullptr, nullptr, {0.1f, 0.2f, 0.3f, 0.4f}, glossDefault},
        {"stage link after it", stage, nullptr, nullptr, {2, 2, 2, 2}, glossDefault},
        {"light material after the stage link", stage, lightMaterial, nullptr, {3, 3, 3, 3}, glossDefault},
        // The link comes last and names no tint: the tint returns to the Shader's default.
        {"own link last", stage, lightMaterial, linked, tintDefault, {4, 4, 4, 4}},
        {"light material that is the material itself", stage, top, nullptr, {2, 2, 2, 2}, glossDefault},
        {"stage link that is the material itself",
         top,
         nullptr,
         nullptr,
         {0.1f, 0.2f, 0.3f, 0.4f},
         glossDefault},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        renderer->currentStageLink = item.stageLink;
        light.material.set(item.lightMaterial);
        // Rows without a light material run without a light, so that nothing is applied for it.
        renderer->currentLight = item.lightMaterial != nullptr ? &light : nullptr;
        top->link.set(item.link);
        // All rows bind the same material, so it has to be released first, or the new links would
        // not be looked at.
        renderer->setMaterial(nullptr, "", false);
        ASSERT_TRUE(renderer->setMaterial(top, "REPLACE", false));
        EXPECT_EQ(uniform("tint"), item.tint);
        EXPECT_EQ(uniform("gloss"), item.gloss);
    }
    top->link.reset();
    light.material.reset();
}

TEST_F(MaterialBindingTest, LinkLoopIsNotFollowedWhenBound)
{
    // Loops the loader refuses, made by hand as a damaged state would: binding still ends.
    MaterialResource* first = material("first", "<Uniform name=\"tint\" a=\"5\"/>");
    MaterialResource* second = material("second", "<Uniform name=\"gloss\" a=\"6\"/>");
    // The links run first, second, first again. Following them without a check for a material
    // already applied would not end.
    first->link.set(second);
    second->link.set(first);
    ASSERT_TRUE(renderer->setMaterial(first, "REPLACE", false));
    // first, then second; first is not applied again.
    EXPECT_EQ(uniform("tint"), (Float4{1.0f, 0.5f, 0.25f, 1.0f}));
    // The 6 shows that second was applied, and the default tint above shows that first did not
    // follow it once more.
    EXPECT_EQ(uniform("gloss"), (Float4{6.0f, 0.0f, 0.0f, 0.0f}));
    // The shortest loop, a material linked to itself, has to end as well.
    second->link.set(second);
    renderer->setMaterial(nullptr, "", false);
    EXPECT_TRUE(renderer->setMaterial(second, "REPLACE", false));
    first->link.reset();
    second->link.reset();
}

// Uniforms that hold for a whole pass are sent once per shader combination and bind stamp. Code
// that changes the camera, the light or the output size has to raise bindStamp, or programs keep
// the old values. The test walks through a first send, a skipped one, a resend after a raised
// stamp and a resend without a light.
TEST_F(MaterialBindingTest, PerPassUniformsOncePerCombinationAndBindStamp)
{
    MaterialResource* first = material("first", "");
    MaterialResource* second = material("second", "");
    CameraNodeTemplate cameraTemplate("camera");
    CameraNode camera(cameraTemplate);
    camera.position = Vec3(1.0f, 2.0f, 3.0f);
    LightNodeTemplate lightTemplate("light");
    LightNode light(lightTemplate);
    light.editVolume().position = Vec3(4.0f, 5.0f, 6.0f);
    // The radius travels as the fourth component of lightPos.
    light.radius = 50.0f;
    light.editVolume().direction = Vec3(0.0f, 0.0f, -1.0f);
    light.colR = 0.5f;
    light.colG = 0.25f;
    light.colB = 1.0f;
    // The intensity multiplies the colour: 0.5, 0.25 and 1 times 2 arrive in the shader as 1, 0.5
    // and 2, so values above 1 are not cut.
    light.intensity = 2.0f;
    // The full cone angle in degrees; the shader gets the cosine of half of it, cos 30 degrees,
    // about 0.866.
    light.coneAngle = 60.0f;
    light.shadowMapBias = 0.01f;
    light.shadowPower = 0.75f;
    renderer->currentCamera = &camera;
    renderer->currentLight = &light;
    renderer->ambientColor = Vec3(0.2f, 0.3f, 0.4f);
    // There is one distance more than there are splits, hence the <=. The distances are 0, 10, 20,
    // 30 and 40, and the shader receives the far ends 10 to 40 without the first one.
    for (int i = 0; i <= SHADOW_SPLIT_COUNT; ++i)
        renderer->splitDistances[i] = 10.0f * i;
    // One element of each matrix gets a number of its own, so that the last matrix can be told
    // from the others: index 3 holds 4.
    for (int i = 0; i < SHADOW_SPLIT_COUNT; ++i)
        renderer->splitMatrices[i].m[15] = static_cast<float>(i + 1);
    setOption(OptShadowMapSize, 512);
    device->outputWidth = 640;
    device->outputHeight = 480;
    // The raised stamp makes sure that the values set above are sent, whatever the program
    // received before.
    renderer->bindStamp += 1;

    ASSERT_TRUE(renderer->setMaterial(first, "REPLACE", false));
    EXPECT_EQ(uniform("frameBufSize"), (Float4{640.0f, 480.0f, -1.0f, -1.0f}));
    EXPECT_EQ(uniform("viewer"), (Float4{1.0f, 2.0f, 3.0f, -1.0f}));
    EXPECT_EQ(uniform("lightPos"), (Float4{4.0f, 5.0f, 6.0f, 50.0f}));
    EXPECT_EQ(uniform("lightDir"), (Float4{0.0f, 0.0f, -1.0f, -1.0f}));
    EXPECT_EQ(uniform("lightColor"), (Float4{1.0f, 0.5f, 2.0f, -1.0f}));
    // The cosine is calculated, so it is compared with a tolerance, unlike the values that are
    // passed through.
    EXPECT_NEAR(uniform("lightCosCutoff")[0], std::cos(30.0 * 3.14159265358979 / 180.0), 1e-6);
    EXPECT_EQ(uniform("shadowSplitDists"), (Float4{10.0f, 20.0f, 30.0f, 40.0f}));
    // uniform() holds four floats and a mat4 writes sixteen, so this one is read into an array of
    // its own.
    GLfloat lastMatrix[16] = {};
    const GLint program = integer(GL_CURRENT_PROGRAM);
    gl::GetUniformfv(program, gl::GetUniformLocation(program, "shadowMats[3]"), lastMatrix);
    EXPECT_FLOAT_EQ(lastMatrix[0], 1.0f); // the rest of the matrix is the identity's
    EXPECT_FLOAT_EQ(lastMatrix[15], 4.0f);
    EXPECT_FLOAT_EQ(uniform("shadowMapSize")[0], 512.0f);
    EXPECT_FLOAT_EQ(uniform("shadowBias")[0], 0.01f);
    EXPECT_FLOAT_EQ(uniform("shadowPower")[0], 0.75f);
    EXPECT_EQ(uniform("ambientColor"), (Float4{0.2f, 0.3f, 0.4f, -1.0f}));

    // Same combination, same stamp: the second material finds the uniforms current and leaves them, and
    // the light model's ambient colour is set instead.
    device->outputWidth = 100;
    camera.position = Vec3(9.0f, 9.0f, 9.0f);
    GLfloat modelAmbient[4] = {};
    // second uses the same shader and context as first, hence the same program. It has to be
    // another material, because binding first again would be skipped altogether and prove nothing
    // about the stamp.
    ASSERT_TRUE(renderer->setMaterial(second, "REPLACE", false));
    // Still 640 and 1, although the width is now 100 and the camera has moved.
    EXPECT_EQ(uniform("frameBufSize")[0], 640.0f);
    EXPECT_EQ(uniform("viewer")[0], 1.0f);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    EXPECT_EQ((Float4{modelAmbient[0], modelAmbient[1], modelAmbient[2], modelAmbient[3]}),
              (Float4{0.2f, 0.3f, 0.4f, 1.0f}));
    // With noEnvironment set on the camera the ambient colour becomes black. The light model's
    // colour changes without a new stamp, as it is set on the path where the uniforms are skipped.
    camera.noEnvironment = true;
    renderer->setMaterial(first, "REPLACE", false);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    EXPECT_EQ((Float4{modelAmbient[0], modelAmbient[1], modelAmbient[2], modelAmbient[3]}),
              (Float4{0.0f, 0.0f, 0.0f, 1.0f}));

    // A raised stamp sends them again.
    renderer->bindStamp += 1;
    ASSERT_TRUE(renderer->setMaterial(second, "REPLACE", false));
    EXPECT_EQ(uniform("frameBufSize")[0], 100.0f);
    EXPECT_EQ(uniform("viewer")[0], 9.0f);

    // Without a light the light rows stay as they were.
    renderer->currentLight = nullptr;
    // The light moves but is no longer the renderer's. The raised stamp sends the other uniforms,
    // while lightPos keeps the 4 of the first send.
    light.editVolume().position = Vec3(7.0f, 7.0f, 7.0f);
    renderer->bindStamp += 1;
    ASSERT_TRUE(renderer->setMaterial(first, "REPLACE", false));
    EXPECT_EQ(uniform("lightPos")[0], 4.0f);
}

// The check for the current material compares the material alone, not the context or the
// fixed-function flag. A caller that wants the same material in another context has to bind null,
// or another material, in between.
TEST_F(MaterialBindingTest, BindingTheCurrentMaterialIgnoresContextAndFixedFunctionFlagAsIntended)
{
    MaterialResource* mat = material("m", "");
    ASSERT_TRUE(renderer->setMaterial(mat, "BLEND", false));
    const GLint program = integer(GL_CURRENT_PROGRAM);
    ASSERT_NE(program, 0);
    // Changed behind the renderer's back: if either call below applied a context, blending would
    // come on again, as both BLEND and ADD enable it.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Intended: the current material is taken as bound, whatever else is asked.
    EXPECT_TRUE(renderer->setMaterial(mat, "NO_SUCH_CONTEXT", true));
    EXPECT_TRUE(renderer->setMaterial(mat, "ADD", false));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), program);
    EXPECT_EQ(renderer->boundMaterial(), mat);
}

TEST_F(MaterialBindingTest, FailedBindingsLeaveNoMaterialCurrent)
{
    MaterialResource* mat = material("m", "");
    MaterialResource* noShader = nullptr;
    {
        // Loaded directly because material() puts a Shader element into each text it makes.
        const std::string text = "<Material/>";
        loadText(MaterialResource::TYPE, "bare", text);
        noShader =
            resourceAs<MaterialResource>(coreResourceManager()->findByName(MaterialResource::TYPE, "bare"));
    }
    struct Case
    {
        const char* name;
        MaterialResource* material;
        const char* context;
    };
    // The four ways to fail: no shader at all, a context name the shader lacks, the same name in
    // other letter case, and a context that exists but whose fragment section does not compile.
    const Case cases[] = {
        {"no shader", noShader, "REPLACE"},
        {"no such context", mat, "NO_SUCH_CONTEXT"},
        {"context is case-sensitive", mat, "replace"},
        {"combination without a program", mat, "BROKEN"},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        // mat is still current from the end of the previous row, and its binding would otherwise
        // succeed without a look at the context.
        renderer->setMaterial(nullptr, "", false);
        EXPECT_FALSE(renderer->setMaterial(item.material, item.context, false));
        // After a failure both pointers are null. Had the failed material been kept, the next call
        // for it would be taken as already bound and return true.
        EXPECT_EQ(renderer->boundMaterial(), nullptr);
        EXPECT_EQ(renderer->boundShader(), nullptr);
        // The next binding of the same material runs in full.
        glEnable(GL_BLEND);
        // REPLACE has no blending, so blending switched off proves that this call went through all
        // of its steps.
        EXPECT_TRUE(renderer->setMaterial(mat, "REPLACE", false));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
    log.drain();
}

TEST_F(MaterialBindingTest, NullMaterialResetsTheDrawingState)
{
    MaterialResource* mat = material("m", "<PolyOffset units=\"2\"/>");
    // ADD with a polygon offset moves the state away from the defaults: blending on, depth test
    // off, colour writes off, offset on. The reset thus has something to undo.
    ASSERT_TRUE(renderer->setMaterial(mat, "ADD", false));
    const GLint program = integer(GL_CURRENT_PROGRAM);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_ALPHA_TEST);
    // Binding null returns false even though the reset was carried out, so the result must not be
    // read as an error here. The context name plays no part.
    EXPECT_FALSE(renderer->setMaterial(nullptr, "ADD", false));
    EXPECT_EQ(renderer->boundMaterial(), nullptr);
    EXPECT_EQ(renderer->boundShader(), nullptr);
    for (GLenum off : {GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_LIGHTING})
        EXPECT_FALSE(glIsEnabled(off)) << off;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    // Element 0 takes the depth mask and elements 1 to 4 the four colour channels, so one loop
    // covers them all.
    GLboolean masks[5] = {};
    glGetBooleanv(GL_DEPTH_WRITEMASK, masks);
    glGetBooleanv(GL_COLOR_WRITEMASK, masks + 1);
    for (GLboolean mask : masks)
        EXPECT_EQ(mask, GL_TRUE);
    // The program and the polygon offset are left as they are.
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), program);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

// With the flag set, setMaterial applies render states, textures and fixed-function settings but
// leaves GL's program at 0. The combination is still chosen and remembered, and no uniform is
// sent. Without the flag the same context uses its program and its fs_ settings have no effect.
TEST_F(MaterialBindingTest, FixedFunctionFlagBindsStateAndTexturesWithoutTheProgram)
{
    MaterialResource* valued = material("valued", "<Uniform name=\"tint\" a=\"7\"/>");
    texture("a.png", TEXTURE_KIND_2D, true);
    MaterialResource* mat =
        material("m", "<Uniform name=\"tint\" a=\"9\"/><Sampler name=\"albedoMap\" map=\"a.png\"/>");
    renderer->bindStamp += 1;
    // An ordinary binding first, which puts tint 7 into the program; the end of the flagged part
    // checks that it is still there.
    ASSERT_TRUE(renderer->setMaterial(valued, "FIXED", false));
    const GLint program = integer(GL_CURRENT_PROGRAM);
    // Bit n stands for light n: 0x5 is binary 101, so lights 0 and 2 come on and light 1, enabled
    // by hand below, has to go off.
    renderer->fixedLightMask = 0x5; // GL_LIGHT0 and GL_LIGHT2
    renderer->fogMode = FOG_LINEAR;
    glEnable(GL_LIGHT1);
    glEnable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    // With a new stamp the per-pass uniforms would be due again, so the flagged binding cannot
    // leave them out merely because they are current.
    renderer->bindStamp += 1;

    ASSERT_TRUE(renderer->setMaterial(mat, "FIXED", true));
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    // boundShader() tells which combination was chosen, not what GL runs: here it names the
    // program while GL's current program is 0.
    EXPECT_EQ(renderer->boundShader()->program, static_cast<unsigned>(program));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(integer(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
    EXPECT_TRUE(glIsEnabled(GL_FOG)); // without a camera the fog stays as it was
    GLfloat textureMatrix[16] = {};
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    // Element 5 scales the second texture coordinate, and -1 flips it, as fs_flip_uv asks.
    EXPECT_FLOAT_EQ(textureMatrix[5], -1.0f);
    // The matrix mode has to be back at GL_MODELVIEW after the texture matrix was loaded, or later
    // matrix calls would change the wrong matrix.
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(boundTexture("albedoMap"),
              static_cast<GLint>(resourceAs<TextureResource>(mat->samplers[0].texture.get())->textureObject));
    // No uniform is sent: the program still holds the values of the last shader-path binding.
    gl::UseProgram(program);
    EXPECT_EQ(uniform("tint")[0], 7.0f);
    gl::UseProgram(0);

    // The shader path of the same context: no fixed-function lighting, fog or flipped coordinates.
    renderer->setMaterial(nullptr, "", false);
    ASSERT_TRUE(renderer->setMaterial(mat, "FIXED", false));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    // The flip must be undone on the shader path, which leaves the texture matrix unflipped.
    EXPECT_FLOAT_EQ(textureMatrix[5], 1.0f);
    EXPECT_EQ(uniform("tint")[0], 9.0f);
}

TEST_F(MaterialBindingTest, ReleasedMaterialIsNoLongerCurrent)
{
    MaterialResource* mat = material("m", "");
    ASSERT_TRUE(renderer->setMaterial(mat, "REPLACE", false));
    // The material now has two roles in the renderer, as the current one and as the stage link.
    // Unloading it has to clear both, or later bindings would go on using a material that was
    // unloaded.
    renderer->currentStageLink = mat;
    unloadResource(mat->handle);
    EXPECT_EQ(renderer->boundMaterial(), nullptr);
    EXPECT_EQ(renderer->currentStageLink, nullptr);
}

TEST_F(MaterialBindingTest, FixtureMaterialWithFlagsLoadsFromItsFolderAndBinds)
{
    // The resource is registered by name first; the call for the directory then loads what has
    // been added, along with what those files name in turn, such as the linked material checked
    // below.
    const ResourceHandle handle = addResource(MaterialResource::TYPE, "materials/model.ema", 0);
    const std::string folder = std::string(VELMOTH_SOURCE_DIR) + "/tests/fixtures/gpu";
    loadResourcesFromDirectories(folder.c_str());
    log.drain();
    EXPECT_EQ(log.count(1), 0) << log.all();
    MaterialResource* model = resourceAs<MaterialResource>(coreResourceManager()->resolve(handle));
    ASSERT_TRUE(model->loaded);
    // 3 is binary 11: the two lowest flag bits are set.
    EXPECT_EQ(model->flagMask, 3u);
    ASSERT_NE(model->linkMaterial(), nullptr);
    EXPECT_TRUE(model->linkMaterial()->loaded);
    for (const char* context : {"AMBIENT", "LIGHTING", "TRANSLUCENT"})
    {
        SCOPED_TRACE(context);
        // The loop binds one material in three contexts, so it has to be released between them.
        renderer->setMaterial(nullptr, "", false);
        EXPECT_TRUE(renderer->setMaterial(model, context, false)) << log.all();
        EXPECT_NE(integer(GL_CURRENT_PROGRAM), 0);
    }
    // The link comes last and names "gloss" only: tint is the Shader's default again.
    EXPECT_EQ(uniform("tint"), (Float4{1.0f, 0.5f, 0.25f, 1.0f}));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FLOAT_EQ(real(GL_POLYGON_OFFSET_UNITS), 1.5f);
}

} // namespace
