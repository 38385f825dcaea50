// The set-up functions of the world's debug lines. Without a renderer (a core started without OpenGL)
// nothing is pushed, and the false result keeps the caller from popping.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/renderer/renderer.h"

bool beginDebugDraw3D()
{
    return gRenderer != nullptr && gRenderer->beginDebug3D();
}

bool beginDebugDraw2D(const float* m)
{
    if (gRenderer == nullptr)
        return false;
    return gRenderer->beginDebug2D(m != nullptr ? Matrix4(m) : Matrix4());
}

void setDebugDepthState(bool depthWrite, bool depthTest)
{
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void debugScale(float x, float y, float z)
{
    glScalef(x, y, z);
}
