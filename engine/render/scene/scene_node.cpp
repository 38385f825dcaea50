#include "engine/render/scene/scene_node.h"

#include "engine/render/math/angles.h"
#include "engine/render/math/quaternion.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/node_pool.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_node_template.h"
#include "engine/render/scene/scene_walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{

bool allFinite(std::initializer_list<float> values)
{
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

struct HalfAngle
{
    float sine;
    float cosine;
};

// As the rotation's quaternion takes each angle: a zero half angle is its own sine, with a cosine of 1.
HalfAngle halfAngleOf(float degrees)
{
    const float half = degreesToRadians(degrees) * 0.5f;
    if (half == 0.0f)
        return HalfAngle{half, 1.0f};
    return HalfAngle{std::sin(half), std::cos(half)};
}

// The rotation's quaternion, (y x x) x z of the three axis turns, for finite angles. Each axis turn has two
// zero parts, and the two products add every term of a zero part: with finite factors such a term is a zero,
// which leaves the sum it joins exactly as it is, so only the terms kept here make the value. What a zero can
// change is the sign of a part that comes out zero, and that sign reaches the matrix only as the sign of a
// zero element, which the composition below makes +0 in any case.
Quaternion finiteRotation(float rx, float ry, float rz)
{
    const HalfAngle x = halfAngleOf(rx);
    const HalfAngle y = halfAngleOf(ry);
    const HalfAngle z = halfAngleOf(rz);
    const float yxX = y.cosine * x.sine;
    const float yxY = y.sine * x.cosine;
    const float yxZ = -(y.sine * x.sine);
    const float yxW = y.cosine * x.cosine;
    return Quaternion(yxX * z.cosine + yxY * z.sine, yxY * z.cosine - yxX * z.sine,
                      yxW * z.sine + yxZ * z.cosine, yxW * z.cosine - yxZ * z.sine);
}

// translation x rotation x scale. With finite values the two products reduce to this exactly: every term
// the products add besides the one kept is a zero, and among them is a +0, so an element that comes out
// zero is +0 whatever the sign of the kept term (hence the + 0.0f), and the bottom row is 0 0 0 1. An
// infinity or a NaN makes NaNs in other elements through the zero factors, so those take the products.
Matrix4 composeTransform(float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy,
                         float sz)
{
    if (!allFinite({tx, ty, tz, rx, ry, rz, sx, sy, sz}))
        return MakeTranslation(tx, ty, tz) *
               Matrix4::rotation(degreesToRadians(rx), degreesToRadians(ry), degreesToRadians(rz)) *
               Matrix4::scaling(sx, sy, sz);
    const Matrix4 rotation(finiteRotation(rx, ry, rz));
    Matrix4 result;
    const float scale[3] = {sx, sy, sz};
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            result.m[c * 4 + r] = rotation.m[c * 4 + r] * scale[c] + 0.0f;
        result.m[c * 4 + 3] = 0.0f;
    }
    result.m[12] = tx + 0.0f;
    result.m[13] = ty + 0.0f;
    result.m[14] = tz + 0.0f;
    result.m[15] = 1.0f;
    return result;
}

// The transform a template gives when it sets none: no translation, no rotation, unit scale. Exact +0 and 1
// only, so that a -0 or any other value still goes through the full product and keeps its rounding.
bool isDefaultTransform(const SceneNodeTemplate& tpl)
{
    const float zeros[6] = {tpl.translation.x, tpl.translation.y, tpl.translation.z,
                            tpl.rotation.x,    tpl.rotation.y,    tpl.rotation.z};
    for (float value : zeros)
        if (value != 0.0f || std::signbit(value))
            return false;
    return tpl.scale.x == 1.0f && tpl.scale.y == 1.0f && tpl.scale.z == 1.0f;
}

// Most nodes are made with the default transform (the typed constructors always, scene files mostly): its
// product is exactly the identity, so the angle conversion, the quaternion and two matrix products are
// skipped.
Matrix4 templateTransform(const SceneNodeTemplate& tpl)
{
    if (isDefaultTransform(tpl))
        return Matrix4();
    return composeTransform(tpl.translation.x, tpl.translation.y, tpl.translation.z, tpl.rotation.x,
                            tpl.rotation.y, tpl.rotation.z, tpl.scale.x, tpl.scale.y, tpl.scale.z);
}

float quietNaN()
{
    const uint32_t bits = 0xFFFFFFFFu;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A dirty node's update before its children: its world transform and its own box. True when it has a box.
bool updateOwnPart(SceneNode& node)
{
    bool changed = false;
    node.beforeUpdate();
    node.absolute = node.parent != nullptr ? Matrix4::multiplyAffine(node.parent->absolute, node.relative)
                                           : node.relative;
    if (const BoundingBox* local = node.localBoundingBox())
    {
        node.boundingBox = *local;
        node.boundingBox.transform(node.absolute);
        changed = true;
    }
    node.afterUpdate();
    node.dirty = false;
    node.subtreeDirty = false;
    return changed;
}

// After the children, when a box below or its own changed (changed): the node's box takes in the children's.
// True when the merged box changed.
bool mergeChildBoxes(SceneNode& node, bool changed)
{
    if (!changed)
        return false;
    if (node.localBoundingBox() == nullptr)
    {
        node.boundingBox.clear();
        changed = false;
    }
    for (SceneNode* child : node.children)
        changed = node.boundingBox.makeUnion(child->boundingBox) || changed;
    return changed;
}

} // namespace

SceneNode::SceneNode(const SceneNodeTemplate& tpl)
    : relative(templateTransform(tpl)), type(tpl.type), name(tpl.name), attachment(tpl.attachment)
{
}

// The typed node functions mostly pass no name: an empty one is made without measuring or copying a text.
SceneNode::SceneNode(int type, const char* name) : type(type), name(name) {}

SceneNode::~SceneNode() {}

SceneRenderServices* SceneNode::renderServices() const
{
    return manager != nullptr ? manager->renderServices() : nullptr;
}

Resource* SceneNode::resolveResource(int handle) const
{
    return manager != nullptr ? manager->resources().resolve(handle) : nullptr;
}

void* SceneNode::operator new(size_t size, NodePool& pool)
{
    return pool.allocate(size);
}

void SceneNode::operator delete(void* node, size_t size)
{
    NodePool::release(node, size);
}

void SceneNode::operator delete(void* node, NodePool&)
{
    // The size is not known here; a constructor that fails is the one case, and nodes' constructors do not.
    NodePool::release(node, 0);
}

float SceneNode::getParamf(int)
{
    return quietNaN();
}

bool SceneNode::setParamf(int, float)
{
    return false;
}

int SceneNode::getParami(int)
{
    return static_cast<int>(0x80000000u);
}

bool SceneNode::setParami(int, int)
{
    return false;
}

const char* SceneNode::getParamstr(int param)
{
    if (param == 1)
        return name.c_str();
    if (param == 2)
        return attachment.c_str();
    return "";
}

bool SceneNode::setParamstr(int param, const char* value)
{
    const char* text = value != nullptr ? value : "";
    if (param == 1)
        name = text;
    else if (param == 2)
        attachment = text;
    else
        return false;
    return true;
}

void SceneNode::setTransform(float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy,
                             float sz)
{
    transformSetByCaller();
    relative = composeTransform(tx, ty, tz, rx, ry, rz, sx, sy, sz);
    markDirty();
}

void SceneNode::markDirty()
{
    dirty = true;
    subtreeDirty = true;
    // A dirty ancestor has dirty ancestors up to the root: every marking walks up until it meets one, and
    // the update clears a node only on its way down. So a chain made node by node costs one step per node.
    for (SceneNode* up = parent; up != nullptr && !up->dirty; up = up->parent)
        up->dirty = true;
    markSubtreeDirty();
}

void SceneNode::markSubtreeDirty()
{
    walkBelow(*this,
              [](SceneNode& node)
              {
                  if (node.subtreeDirty)
                      return false;
                  node.dirty = true;
                  node.subtreeDirty = true;
                  return true;
              });
}

bool SceneNode::update()
{
    if (!dirty)
        return false;
    // An update of a node below the root leaves its ancestors dirty, but no longer their whole subtrees.
    for (SceneNode* up = parent; up != nullptr && up->subtreeDirty; up = up->parent)
        up->subtreeDirty = false;
    // Whether each node on the way down to the one being walked has changed a box so far.
    std::vector<bool> changes;
    bool result = false;
    walkSubtree(
        *this,
        [&](SceneNode& node)
        {
            if (!node.dirty)
                return false;
            changes.push_back(updateOwnPart(node));
            return true;
        },
        [&](SceneNode& node)
        {
            const bool changed = mergeChildBoxes(node, changes.back());
            changes.pop_back();
            node.afterChildrenUpdate();
            if (changes.empty())
                result = changed;
            else if (changed)
                changes.back() = true;
        });
    return result;
}

void SceneNode::setActivation(bool value)
{
    walkSubtree(*this,
                [&](SceneNode& node)
                {
                    if (&node != this && node.active == value)
                        return false;
                    node.active = value;
                    return true;
                });
}

bool SceneNode::contains(const SceneNode* node) const
{
    for (; node != nullptr; node = node->parent)
        if (node == this)
            return true;
    return false;
}
