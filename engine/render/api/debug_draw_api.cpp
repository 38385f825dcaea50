// The set-up functions of the world's debug lines and the matrix and line calls between them. Without a
// renderer (a core started without OpenGL) nothing is pushed, and the false result keeps the caller from
// ending a drawing it never began.

#include "engine/render/api/handle_checks.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/scene_node.h"

bool beginDebugDraw3D()
{
    return coreRenderer() != nullptr && coreRenderer()->beginDebug3D();
}

bool beginDebugDraw2D(const float* m)
{
    if (coreRenderer() == nullptr)
        return false;
    return coreRenderer()->beginDebug2D(m != nullptr ? Matrix4(m) : Matrix4());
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

void endDebugDraw()
{
    glPopAttrib();
}

void pushNodeTransform(NodeHandle node)
{
    glPushMatrix();
    if (const SceneNode* n = lookupNode(node))
        glMultMatrixf(n->absolute.m);
}

void popNodeTransform()
{
    glPopMatrix();
}

void drawDebugLines(const float* endpoints, int lineCount, float r, float g, float b)
{
    if (endpoints == nullptr || lineCount <= 0)
        return;
    glColor3f(r, g, b);
    glBegin(GL_LINES);
    for (int i = 0; i < lineCount; ++i)
    {
        const float* line = endpoints + i * 4;
        glVertex3f(line[0], line[1], 0.0f);
        glVertex3f(line[2], line[3], 0.0f);
    }
    glEnd();
}
