// The renderer's binding cache against resources and nodes that go: a material, texture or shader released
// and loaded anew, or deleted, is bound in full by the next binding (never skipped as "already bound" with
// the old GL objects), and a removed camera or light is no longer the renderer's.

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"
#include "render_gl/gl_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const char* const kShaderFile = "[[FX]]\n"
                                "<Sampler id=\"albedoMap\"/>\n"
                                "<Context id=\"DRAW\"><Shaders vertex=\"VS\" fragment=\"FS\"/></Context>\n"
                                "\n"
                                "[[VS]]\n"
                                "varying vec2 uv;\n"
                                "void main() { uv = gl_MultiTexCoord0.xy; gl_Position = ftransform(); }\n"
                                "\n"
                                "[[FS]]\n"
                                "uniform sampler2D albedoMap;\n"
                                "varying vec2 uv;\n"
                                "void main() { gl_FragColor = texture2D(albedoMap, uv); }\n";

const unsigned char kRed[3] = {255, 0, 0};
const unsigned char kGreen[3] = {0, 255, 0};
const unsigned char kBlue[3] = {0, 0, 255};

std::string materialText(const char* textureName)
{
    return std::string("<Material><Shader source=\"cache.esh\"/><Sampler name=\"albedoMap\" map=\"") +
           textureName + "\"/></Material>";
}

class BindingCacheTest : public StartedRenderCoreTest
{
  protected:
    void SetUp() override
    {
        StartedRenderCoreTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(loadText(RESOURCE_SHADER, "cache.esh", kShaderFile)) << log.all();
        for (const char* name : {"a.tga", "b.tga"})
            ASSERT_TRUE(loadImage(name)) << log.all();
    }

    static bool loadText(int type, const char* name, const std::string& text)
    {
        const ResourceHandle handle = addResource(type, name, 0);
        return loadResource(handle, text.c_str(), static_cast<int>(text.size() + 1));
    }

    // A 2 x 2 TGA image of one colour (r, g, b; a TGA stores blue first), handed over with the terminating
    // byte the loaders expect.
    static bool loadImage(const char* name, const unsigned char* rgb = kRed)
    {
        unsigned char pixels[2 * 2 * 4];
        for (int texel = 0; texel < 4; ++texel)
        {
            unsigned char* bgra = pixels + 4 * texel;
            bgra[0] = rgb[2];
            bgra[1] = rgb[1];
            bgra[2] = rgb[0];
            bgra[3] = 255;
        }
        void* data = nullptr;
        int size = 0;
        if (!encodeTgaImage(pixels, 2, 2, 32, &data, &size))
            return false;
        std::vector<char> file(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        std::free(data);
        file.push_back('\0');
        const ResourceHandle handle = addResource(RESOURCE_TEXTURE, name, 0);
        return loadResource(handle, file.data(), static_cast<int>(file.size()));
    }

    static ResourceHandle handleOf(int type, const char* name) { return findResource(type, name); }

    static MaterialResource* material(const char* name)
    {
        return resourceAs<MaterialResource>(
            coreResourceManager()->resolve(handleOf(RESOURCE_MATERIAL, name)));
    }

    static GLint textureObject(const char* name)
    {
        const TextureResource* texture =
            resourceAs<TextureResource>(coreResourceManager()->resolve(handleOf(RESOURCE_TEXTURE, name)));
        return texture != nullptr ? static_cast<GLint>(texture->textureObject) : -1;
    }

    // The 2D texture on the unit of the shader's one sampler.
    static GLint boundTexture()
    {
        const ShaderResource* shader = resourceAs<ShaderResource>(
            coreResourceManager()->resolve(handleOf(RESOURCE_SHADER, "cache.esh")));
        const int unit = shader != nullptr && !shader->samplers.empty() ? shader->samplers[0].texUnit : 0;
        gl::ActiveTexture(GL_TEXTURE0 + unit);
        GLint value = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        gl::ActiveTexture(GL_TEXTURE0);
        return value;
    }

    static GLint currentProgram()
    {
        GLint value = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        return value;
    }

    // What other drawing may leave on the units; the program stays the renderer's.
    static void unbindTextures()
    {
        for (int unit = 0; unit < 4; ++unit)
        {
            gl::ActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        gl::ActiveTexture(GL_TEXTURE0);
    }

    bool bind(const char* name) { return renderer->setMaterial(material(name), "DRAW", false); }

    // Binds the material and draws it over the whole window; the colour in the middle, as "r g b".
    std::string drawnColour(const char* name)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!bind(name))
            return "not bound";
        drawFullViewQuad();
        glFinish();
        unsigned char pixel[4] = {};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]);
    }
};

} // namespace

TEST_F(BindingCacheTest, ATextureLoadedAnewIsDrawnNotWhatTheUnitHeldMeanwhile)
{
    ASSERT_TRUE(loadText(RESOURCE_MATERIAL, "m", materialText("a.tga"))) << log.all();
    ASSERT_EQ(drawnColour("m"), "255 0 0");

    // The texture goes and comes back with other texels, and its GL name may be handed out again; another
    // texture is uploaded after it (uploads bind to the active unit, as loading between frames does). The
    // material, still the last one bound, must bind the new texture, not keep what its unit holds now.
    const GLint before = textureObject("a.tga");
    ASSERT_TRUE(unloadResource(handleOf(RESOURCE_TEXTURE, "a.tga")));
    ASSERT_TRUE(loadImage("a.tga", kGreen));
    ASSERT_TRUE(loadImage("c.tga", kBlue));
    ASSERT_NE(textureObject("a.tga"), textureObject("c.tga"));
    EXPECT_EQ(drawnColour("m"), "0 255 0")
        << "texture object before " << before << ", now " << textureObject("a.tga");
}

TEST_F(BindingCacheTest, AResourceLoadedAnewIsBoundInFullByTheNextBinding)
{
    struct Case
    {
        const char* name;
        const char* texture; // the texture the material draws with afterwards
        void (*reload)();
    } const cases[] = {
        {"the material, now naming another texture", "b.tga",
         []
         {
             ASSERT_TRUE(unloadResource(handleOf(RESOURCE_MATERIAL, "m")));
             ASSERT_TRUE(loadText(RESOURCE_MATERIAL, "m", materialText("b.tga")));
         }},
        {"its shader", "a.tga",
         []
         {
             ASSERT_TRUE(unloadResource(handleOf(RESOURCE_SHADER, "cache.esh")));
             ASSERT_TRUE(loadText(RESOURCE_SHADER, "cache.esh", kShaderFile));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadText(RESOURCE_MATERIAL, "m", materialText("a.tga"))) << log.all();
        ASSERT_TRUE(bind("m"));
        ASSERT_EQ(boundTexture(), textureObject("a.tga"));

        c.reload();
        // Whatever the old objects were, GL no longer has them bound: a binding skipped as "already bound"
        // would leave it so.
        unbindTextures();
        ASSERT_TRUE(bind("m")) << log.all();
        EXPECT_EQ(boundTexture(), textureObject(c.texture));
        ASSERT_NE(renderer->boundShader(), nullptr);
        EXPECT_EQ(currentProgram(), static_cast<GLint>(renderer->boundShader()->program));
        EXPECT_NE(currentProgram(), 0);

        renderer->setMaterial(nullptr, "", false);
        ASSERT_TRUE(unloadResource(handleOf(RESOURCE_MATERIAL, "m")));
    }
}

TEST_F(BindingCacheTest, ADeletedMaterialLeavesNothingBoundAndTheNextOneBindsItsOwn)
{
    ASSERT_TRUE(loadText(RESOURCE_MATERIAL, "gone", materialText("a.tga")));
    ASSERT_TRUE(bind("gone"));
    ASSERT_EQ(renderer->boundMaterial(), material("gone"));
    EXPECT_EQ(removeResource(handleOf(RESOURCE_MATERIAL, "gone")), 0);
    releaseUnusedResources();
    ASSERT_EQ(handleOf(RESOURCE_MATERIAL, "gone"), 0);
    EXPECT_EQ(renderer->boundMaterial(), nullptr);

    // The next material may take the deleted one's slot and even its address.
    unbindTextures();
    ASSERT_TRUE(loadText(RESOURCE_MATERIAL, "next", materialText("b.tga")));
    ASSERT_TRUE(bind("next"));
    EXPECT_EQ(renderer->boundMaterial(), material("next"));
    EXPECT_EQ(boundTexture(), textureObject("b.tga"));
}

TEST_F(BindingCacheTest, AnUnrelatedResourceGoingKeepsTheBindingAndARemovedCameraOrLightGoesFromTheRenderer)
{
    ASSERT_TRUE(loadText(RESOURCE_MATERIAL, "kept", materialText("a.tga")));
    ASSERT_TRUE(bind("kept"));
    const ResourceHandle data = addResource(RESOURCE_EFI, "some.dat", 0);
    ASSERT_TRUE(unloadResource(data));
    EXPECT_EQ(renderer->boundMaterial(), material("kept"));

    const NodeHandle group = addGroupNode(1, "group");
    const NodeHandle camera = addCameraNode(1, "camera", 0);
    const NodeHandle light = addLightNode(group, "light", 0, "", "");
    ASSERT_NE(camera, 0);
    ASSERT_NE(light, 0);
    renderer->currentCamera = static_cast<CameraNode*>(coreSceneManager()->resolveNode(camera));
    renderer->currentLight = static_cast<LightNode*>(coreSceneManager()->resolveNode(light));
    ASSERT_TRUE(removeNode(group)); // the light goes with its parent
    EXPECT_EQ(renderer->currentLight, nullptr);
    EXPECT_NE(renderer->currentCamera, nullptr);
    ASSERT_TRUE(removeNode(camera));
    EXPECT_EQ(renderer->currentCamera, nullptr);
}
