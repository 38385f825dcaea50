// The set-up of the world's debug lines: immediate-mode lines over the finished frame, with the state the
// frame left pushed so that the caller's glPopAttrib gives it back.

#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"

namespace
{

const GLbitfield kDebugAttributes = GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT |
                                    GL_COLOR_BUFFER_BIT | GL_HINT_BIT;

} // namespace

bool Renderer::beginDebug3D()
{
    // Without a camera nothing is pushed, and the false result tells the caller not to pop.
    if (currentCamera == nullptr)
        return false;
    glPushAttrib(kDebugAttributes);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    loadCameraMatrices(*currentCamera);
    useShaderVariant(nullptr, false); // program 0 at level 20, and the renderer knows it
    glDisable(GL_TEXTURE_2D);
    return true;
}

bool Renderer::beginDebug2D(const Matrix4& matrix)
{
    glPushAttrib(kDebugAttributes);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    useShaderVariant(nullptr, false); // program 0 at level 20, and the renderer knows it
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf(matrix.m);
    overlayTransform = matrix;
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    return true;
}
