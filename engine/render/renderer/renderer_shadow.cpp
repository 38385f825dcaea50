#include "engine/render/renderer/renderer.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/scene/light_node.h"

#include <vector>

bool Renderer::makeShadowTarget(int width, int height)
{
    if (glFeatureLevel < 20 || !hasFramebufferObject)
        return false;
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previousFramebuffer);

    gl::GenFramebuffersEXT(1, &shadowFramebuffer);
    gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowFramebuffer);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);

    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
    gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, shadowTexture, 0);
    GLint depthBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_DEPTH_SIZE, &depthBits);
    if (depthBits == 16)
        queueWarning("Shadow map precision is limited to 16 bit");
    glBindTexture(GL_TEXTURE_2D, 0);

    const GLenum status = gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previousFramebuffer));
    return status == GL_FRAMEBUFFER_COMPLETE_EXT;
}

void Renderer::freeShadowTarget()
{
    if (shadowTexture != 0)
        glDeleteTextures(1, &shadowTexture);
    if (shadowFramebuffer != 0 && gl::DeleteFramebuffersEXT != nullptr)
        gl::DeleteFramebuffersEXT(1, &shadowFramebuffer);
    shadowTexture = 0;
    shadowFramebuffer = 0;
}

void Renderer::makeBlankShadowTexture()
{
    blankShadowTexture = 0;
    if (glFeatureLevel < 20)
        return;
    const std::vector<float> ones(8 * 8, 1.0f);
    glGenTextures(1, &blankShadowTexture);
    glBindTexture(GL_TEXTURE_2D, blankShadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 8, 8, 0, GL_DEPTH_COMPONENT, GL_FLOAT, ones.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::bindShadowTexture(bool forceBlank)
{
    gl::ActiveTexture(GL_TEXTURE0 + SHADOW_MAP_TEXTURE_UNIT);
    const bool lightHasShadow = currentLight != nullptr && currentLight->shadowMapCount > 0;
    glBindTexture(GL_TEXTURE_2D, !forceBlank && lightHasShadow ? shadowTexture : blankShadowTexture);
    if (hasAnisotropicFilter)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::ActiveTexture(GL_TEXTURE0);
}
