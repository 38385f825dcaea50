/*
 * Keeps a light's settings and derives from its transform the view matrix, direction, position and
 * frustum. parse and create lead from attributes to a node, and afterUpdate then fills the derived
 * volume, which is allocated apart from the node on first use, as is the occlusion data. Changing
 * the radius or the cone dirties the node so that the volume is derived again; colours and shadow
 * values are simply stored. calcScreenRect projects the lit space to the screen rectangle it
 * covers.
 */
#include "engine/render/scene/light_node.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_render_services.h"

#include <algorithm>
#include <cmath>

namespace
{

const float kFloatMax = 3.4028235e38f;
const double kPi = 3.14159265358979323846;

} // namespace

// The template's fov becomes coneAngle, the full opening angle in degrees. Nothing is derived
// here; that waits for the first afterUpdate.
LightNode::LightNode(const LightNodeTemplate& tpl)
    : SceneNode(tpl), material(tpl.material), lightingContext(tpl.lightingContext),
      shadowContext(tpl.shadowContext), radius(tpl.radius), coneAngle(tpl.fov), colR(tpl.colR),
      colG(tpl.colG), colB(tpl.colB), intensity(tpl.intensity), shadowMapCount(tpl.shadowMapCount),
      shadowSplitLambda(tpl.shadowSplitLambda), shadowMapBias(tpl.shadowMapBias), shadowPower(tpl.shadowPower)
{
}

LightNode::~LightNode()
{
    SceneRenderServices* render = renderServices();
    // A light that never had occlusion data has no queries to give back.
    if (render == nullptr || occlusion_ == nullptr)
        return;
    for (unsigned query : occlusion_->queries)
        if (query != 0)
            render->freeSampleQuery(query);
}

SceneNodeTemplate* LightNode::parse(const NodeAttributeMap& attributes, ResourceManager& resources)
{
    formats::LightElement element;
    if (!formats::readLightElement(attributes, element))
        return nullptr;
    LightNodeTemplate* tpl = new LightNodeTemplate("");
    // A light may go without a material; the reference then stays empty.
    if (element.hasMaterial)
        tpl->material.set(MaterialResource::addByName(&resources, element.material));
    tpl->lightingContext = element.lightingContext;
    tpl->shadowContext = element.shadowContext;
    tpl->radius = element.radius;
    tpl->fov = element.fov;
    tpl->colR = element.color[0];
    tpl->colG = element.color[1];
    tpl->colB = element.color[2];
    // Intensity and shadowPower are not set from the element and keep the template's defaults.
    tpl->shadowMapCount = element.shadowMapCount;
    tpl->shadowSplitLambda = element.shadowSplitLambda;
    tpl->shadowMapBias = element.shadowMapBias;
    return tpl;
}

SceneNode* LightNode::create(const SceneNodeTemplate& tpl, NodePool& pool)
{
    if (tpl.type != TYPE)
        return nullptr;
    // The cast is unchecked: every template with this type number must really be a
    // LightNodeTemplate, as a plain one would be read past its end.
    return new (pool) LightNode(static_cast<const LightNodeTemplate&>(tpl));
}

const LightVolume& LightNode::volume() const
{
    // Lights not yet updated share this one default, so reading never allocates. A reference taken
    // before the first update goes on naming the default and does not see the derived volume.
    static const LightVolume underived;
    return volume_ != nullptr ? *volume_ : underived;
}

LightVolume& LightNode::editVolume()
{
    // Made once and then reused, so later updates write into the same object.
    if (volume_ == nullptr)
        volume_ = std::make_unique<LightVolume>();
    return *volume_;
}

LightNode::Occlusion& LightNode::editOcclusion()
{
    if (occlusion_ == nullptr)
        occlusion_ = std::make_unique<Occlusion>();
    return *occlusion_;
}

void LightNode::afterUpdate()
{
    LightVolume& derived = editVolume();
    derived.viewMatrix = absolute.inverted();
    // The light shines along its negative Z axis, the third column of the matrix; normalizing
    // removes any scale.
    derived.direction = Vec3(-absolute.m[8], -absolute.m[9], -absolute.m[10]).normalized();
    derived.position = absolute.getTranslation();
    // Below 180 degrees the light is a spot with a square frustum from 0.1 to the radius. From 180
    // up no such frustum exists, since the tangent of the half angle has no bound there, and a box
    // reaching the radius to each side takes its place.
    if (coneAngle < 180.0f)
        derived.frustum.buildViewFrustum(absolute, coneAngle, 1.0f, 0.1f, radius);
    else
        derived.frustum.buildBoxFrustum(absolute, -radius, radius, -radius, radius, radius, -radius);
}

ScreenRect LightNode::calcScreenRect(const Matrix4& viewProjection) const
{
    Vec3 points[8];
    int count = 0;
    const Vec3& position = this->position();
    if (coneAngle >= 180.0f)
    {
        // The corners of a cube around the light, one bit of i for each axis: i = 5 gives +x, -y,
        // +z.
        for (int i = 0; i < 8; ++i)
            points[count++] = Vec3(position.x + ((i & 1) != 0 ? radius : -radius),
                                   position.y + ((i & 2) != 0 ? radius : -radius),
                                   position.z + ((i & 4) != 0 ? radius : -radius));
    }
    else
    {
        // Half the width of the far end. Dividing by 360 halves the angle as it turns degrees into
        // radians: 90 degrees and radius 10 give 10. The tip and four far corners then bound the
        // lit space.
        const float h = static_cast<float>(std::tan(coneAngle * kPi / 360.0)) * radius;
        points[count++] = absolute * Vec3(0.0f, 0.0f, 0.0f);
        points[count++] = absolute * Vec3(-h, -h, -radius);
        points[count++] = absolute * Vec3(h, -h, -radius);
        points[count++] = absolute * Vec3(h, h, -radius);
        points[count++] = absolute * Vec3(-h, h, -radius);
    }

    float minX = kFloatMax, minY = kFloatMax, maxX = -kFloatMax, maxY = -kFloatMax;
    for (int i = 0; i < count; ++i)
    {
        Vec4 p = viewProjection * Vec4(points[i].x, points[i].y, points[i].z, 1.0f);
        // A point behind the viewer has no usable projection, so the whole result is the default
        // rectangle, whatever the other points gave.
        if (p.w < 0.0f)
            return ScreenRect();
        // A w of 0 cannot be divided by; such a point enters with its undivided coordinates, which
        // the clamp below bounds.
        if (p.w != 0.0f)
        {
            // Maps -1..1 to 0..1: x = 1 with w = 2 becomes 0.75.
            p.x = (p.x / p.w + 1.0f) * 0.5f;
            p.y = (p.y / p.w + 1.0f) * 0.5f;
        }
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Clamping both corners keeps the size from going negative. A light wholly to the right, from
    // 1.2 to 1.5, ends with both edges at 1 and width 0.
    auto clamp01 = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
    minX = clamp01(minX);
    minY = clamp01(minY);
    maxX = clamp01(maxX);
    maxY = clamp01(maxY);
    ScreenRect rect;
    rect.x = minX;
    rect.y = minY;
    rect.width = maxX - minX;
    rect.height = maxY - minY;
    return rect;
}

float LightNode::getParamf(int param)
{
    switch (param)
    {
    case LIGHT_PARAM_RADIUS:
        return radius;
    case LIGHT_PARAM_FOV:
        return coneAngle;
    case LIGHT_PARAM_COL_R:
        return colR;
    case LIGHT_PARAM_COL_G:
        return colG;
    case LIGHT_PARAM_COL_B:
        return colB;
    case LIGHT_PARAM_SHADOW_SPLIT_LAMBDA:
        return shadowSplitLambda;
    case LIGHT_PARAM_SHADOW_MAP_BIAS:
        return shadowMapBias;
    case LIGHT_PARAM_SHADOW_POWER:
        return shadowPower;
    case LIGHT_PARAM_INTENSITY:
        return intensity;
    default:
        return SceneNode::getParamf(param);
    }
}

bool LightNode::setParamf(int param, float value)
{
    switch (param)
    {
    case LIGHT_PARAM_RADIUS:
        radius = value;
        // The frustum depends on the radius and must be derived again.
        markDirty();
        return true;
    case LIGHT_PARAM_FOV:
        coneAngle = value;
        markDirty();
        return true;
    case LIGHT_PARAM_COL_R:
        colR = value;
        return true;
    case LIGHT_PARAM_COL_G:
        colG = value;
        return true;
    case LIGHT_PARAM_COL_B:
        colB = value;
        return true;
    case LIGHT_PARAM_SHADOW_SPLIT_LAMBDA:
        shadowSplitLambda = value;
        return true;
    case LIGHT_PARAM_SHADOW_MAP_BIAS:
        shadowMapBias = value;
        return true;
    case LIGHT_PARAM_SHADOW_POWER:
        shadowPower = value;
        return true;
    case LIGHT_PARAM_INTENSITY:
        intensity = value;
        return true;
    default:
        return SceneNode::setParamf(param, value);
    }
}

// Sets the common values in one call; the material and shadowSplitLambda stay as they are.
bool LightNode::setParams(const LightParams& params)
{
    radius = params.radius;
    coneAngle = params.fov;
    colR = params.color[0];
    colG = params.color[1];
    colB = params.color[2];
    intensity = params.intensity;
    shadowMapBias = params.shadowMapBias;
    shadowPower = params.shadowPower;
    // Radius and cone shape the lit volume; marking once marks as much as marking for each.
    markDirty();
    // Checked last, so false means that only the shadow map count was refused; every other value
    // has already been taken.
    if (params.shadowMapCount < 0 || params.shadowMapCount > MAX_SHADOW_MAPS)
        return false;
    shadowMapCount = params.shadowMapCount;
    return true;
}

int LightNode::getParami(int param)
{
    switch (param)
    {
    case LIGHT_PARAM_MATERIAL:
        // 0 stands for no material.
        return material ? material.handle() : 0;
    case LIGHT_PARAM_SHADOW_MAP_COUNT:
        return shadowMapCount;
    default:
        return SceneNode::getParami(param);
    }
}

bool LightNode::setParami(int param, int value)
{
    switch (param)
    {
    case LIGHT_PARAM_MATERIAL:
    {
        Resource* res = resolveResource(value);
        // A handle that resolves to nothing takes the material away and counts as success, whereas
        // a resource of another kind is refused and the former material stays.
        if (res == nullptr)
        {
            material.reset();
            return true;
        }
        if (resourceAs<MaterialResource>(res) == nullptr)
        {
            queueDebug("Invalid Material resource for Light node %i", handle);
            return false;
        }
        material.set(res);
        return true;
    }
    case LIGHT_PARAM_SHADOW_MAP_COUNT:
        // Both ends are allowed, so 0 is a valid count. A refused value leaves the old count in
        // place.
        if (value < 0 || value > MAX_SHADOW_MAPS)
            return false;
        shadowMapCount = value;
        return true;
    default:
        return SceneNode::setParami(param, value);
    }
}
