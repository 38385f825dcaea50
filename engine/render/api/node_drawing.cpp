// The node functions that draw or touch the OpenGL matrix stack: multNodeTransform and the debug skeleton.

#include "engine/render/api/handle_checks.h"
#include "engine/render/api/render_api.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_walk.h"

#include <cmath>
#include <vector>

namespace
{

void drawJoint(const SceneNode& node, const Matrix4* parentJoint)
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
        drawJointMarker(size, 0.9f, 0.9f, 0.0f);
    else
        drawJointMarker(size, 1.0f, 1.0f, 0.5f);
    glPopMatrix();
}

// Every Joint of the subtree, joined to the nearest Joint above it (parentJoint above top).
void drawSkeletonFrom(const SceneNode& top, const Matrix4* parentJoint)
{
    // The transform of the nearest Joint above the children being walked, one entry per Joint entered.
    std::vector<const Matrix4*> joints{parentJoint};
    walkSubtree(
        top,
        [&](const SceneNode& node)
        {
            if (node.type == JointNode::TYPE)
            {
                drawJoint(node, joints.back());
                joints.push_back(&node.absolute);
            }
            return true;
        },
        [&](const SceneNode& node)
        {
            if (node.type == JointNode::TYPE)
                joints.pop_back();
        });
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
