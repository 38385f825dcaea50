// The node functions that draw or touch the OpenGL matrix stack: multNodeTransform and the debug skeleton.

#include "engine/render/api/handle_checks.h"
#include "engine/render/api/render_api.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/scene_node.h"

#include <cmath>

namespace
{

// The twelve edges of an octahedron with its corners at +-halfSize on the three axes.
void drawOctahedron(float halfSize, float r, float g, float b)
{
    const float s = halfSize;
    const float equator[4][3] = {{s, 0, 0}, {0, 0, s}, {-s, 0, 0}, {0, 0, -s}};
    glColor3f(r, g, b);
    glBegin(GL_LINES);
    for (int i = 0; i < 4; ++i)
    {
        const float* p = equator[i];
        const float* next = equator[(i + 1) % 4];
        glVertex3f(p[0], p[1], p[2]);
        glVertex3f(0, s, 0);
        glVertex3f(p[0], p[1], p[2]);
        glVertex3f(0, -s, 0);
        glVertex3f(p[0], p[1], p[2]);
        glVertex3f(next[0], next[1], next[2]);
    }
    glEnd();
}

void drawSkeletonFrom(const SceneNode& node, const Matrix4* parentJoint)
{
    const Matrix4* passOn = parentJoint;
    if (node.type == JointNode::TYPE)
    {
        float size = 0.4f;
        const Vec3 position = node.absolute * Vec3();
        if (parentJoint != nullptr)
        {
            const Vec3 parentPosition = *parentJoint * Vec3();
            size = std::sqrt((position - parentPosition).length() * 0.25f);
            glColor3f(0.9f, 0.0f, 0.0f);
            glBegin(GL_LINES);
            glVertex3f(position.x, position.y, position.z);
            glVertex3f(parentPosition.x, parentPosition.y, parentPosition.z);
            glEnd();
        }
        glPushMatrix();
        glMultMatrixf(node.absolute.m);
        if (parentJoint != nullptr)
            drawOctahedron(size * 0.05f, 0.9f, 0.9f, 0.0f);
        else
            drawOctahedron(size * 0.05f, 1.0f, 1.0f, 0.5f);
        glPopMatrix();
        passOn = &node.absolute;
    }
    for (const SceneNode* child : node.children)
        drawSkeletonFrom(*child, passOn);
}

} // namespace

void multNodeTransform(NodeHandle node)
{
    if (const SceneNode* n = lookupNode(node))
        glMultMatrixf(n->absolute.m);
}

void drawSkeleton(NodeHandle node, const Matrix4* parentJoint)
{
    if (const SceneNode* n = lookupNode(node))
        drawSkeletonFrom(*n, parentJoint);
}
