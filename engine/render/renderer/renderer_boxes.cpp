/*
 * Draws axis-aligned boxes, as plain faces or as outlines, and runs the render callbacks of the
 * registered node types. Both box methods expand the two corners through one shared table into 24
 * quad vertices. The outline method guards the GL state it changes, while the node type method
 * sets fixed culling and polygon modes when its wireframe drawing ends.
 */
#include "engine/render/renderer/renderer.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/math/frustum.h"
#include "engine/render/scene/scene_manager.h"

namespace
{

// The 24 corners of the six faces, as indices into the box corners c0..c7 (min/max per axis by bit).
const int kBoxFaceCorners[24] = {0, 1, 2, 3, 7, 6, 5, 4, 1, 5, 6, 2, 4, 0, 3, 7, 3, 2, 6, 7, 4, 5, 1, 0};

// Each group of four table entries is one face, so out needs room for 72 floats. The first face, 0
// 1 2 3, is the one at boxMin.z.
void boxFaceVertices(const Vec3& boxMin, const Vec3& boxMax, float out[24 * 3])
{
    const Vec3 corners[8] = {
        {boxMin.x, boxMin.y, boxMin.z}, {boxMax.x, boxMin.y, boxMin.z}, {boxMax.x, boxMax.y, boxMin.z},
        {boxMin.x, boxMax.y, boxMin.z}, {boxMin.x, boxMin.y, boxMax.z}, {boxMax.x, boxMin.y, boxMax.z},
        {boxMax.x, boxMax.y, boxMax.z}, {boxMin.x, boxMax.y, boxMax.z},
    };
    for (int i = 0; i < 24; ++i)
    {
        const Vec3& c = corners[kBoxFaceCorners[i]];
        out[i * 3 + 0] = c.x;
        out[i * 3 + 1] = c.y;
        out[i * 3 + 2] = c.z;
    }
}

} // namespace

bool Renderer::wireframeOutsideDebugView() const
{
    return options().wireframe && !options().debugView;
}

void Renderer::drawBoxFaces(const Vec3& boxMin, const Vec3& boxMax)
{
    float vertices[24 * 3];
    boxFaceVertices(boxMin, boxMax, vertices);
    glBegin(GL_QUADS);
    for (int i = 0; i < 24; ++i)
        glVertex3fv(&vertices[i * 3]);
    glEnd();
}

// The attribute stacks bring back colour, polygon mode and culling in every case. On the shader
// path, saveState decides whether the program and buffer bindings return too; when it is false,
// the colour program and zero buffers stay bound.
void Renderer::drawBoxOutline(const Vec3& boxMin, const Vec3& boxMax, bool saveState)
{
    const bool shaderPath = device.features.shaderPath();
    const bool restore = saveState && shaderPath;
    GLint program = 0;
    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
    glPushAttrib(GL_CURRENT_BIT | GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT | (restore ? GL_CLIENT_VERTEX_ARRAY_BIT : 0));
    if (restore)
    {
        // The current program belongs to no attribute group, so it has to be read and put back by
        // hand.
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (shaderPath)
    {
        float vertices[24 * 3];
        boxFaceVertices(boxMin, boxMax, vertices);
        gl::UseProgram(colorShader.program);
        // With a buffer bound, glVertexPointer would take the address of the local array as an
        // offset into that buffer.
        gl::BindBuffer(GL_ARRAY_BUFFER, 0);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices);
        glDrawArrays(GL_QUADS, 0, 24);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (restore)
    {
        gl::UseProgram(static_cast<GLuint>(program));
        gl::BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
    }
    glPopClientAttrib();
    glPopAttrib();
}

void Renderer::drawNodeTypes(const char* context, const char* className, bool debugView,
                             const Frustum& frustum, const Frustum* secondFrustum, int order,
                             int occlusionSet)
{
    // False in the debug view, so the line mode set by drawDebugViewPass survives this call.
    const bool wireframe = wireframeOutsideDebugView();
    if (wireframe)
    {
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    for (const NodeTypeEntry& type : sceneManager.types())
    {
        // A type without a render callback is skipped; the others receive the arguments unchanged
        // and do their own filtering.
        if (type.render != nullptr)
            type.render(*this, context, className, debugView, frustum, secondFrustum, order, occlusionSet);
    }
    if (wireframe)
    {
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}
