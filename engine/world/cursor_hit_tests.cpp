// The cursor picking's hit tests: 2D items against the cursor, 3D items projected to the screen, and models,
// grids and shapes against the view ray in their own frames.

#include "engine/world/cursor_hit_tests.h"

#include "engine/render/math/matrix4.h"
#include "engine/world/entity.h"
#include "engine/world/label_text_layout.h"
#include "engine/world/ray_intersections.h"
#include "engine/world/region_contains.h"
#include "engine/world/world.h"

#include <cmath>
#include <vector>

namespace
{

// These indices are what FindOwn passes to FindComponent and GetComponentType, so a wrong number
// silently tests another kind or none.
const uint32_t KIND_INDEX_BILLBOARD2D = 9;
const uint32_t KIND_INDEX_BILLBOARD3D = 10;
const uint32_t KIND_INDEX_REGION3D = 13;
const uint32_t KIND_INDEX_LABEL2D = 14;
const uint32_t KIND_INDEX_LABEL3D = 15;
const uint32_t KIND_INDEX_MODEL = 17;
const uint32_t KIND_INDEX_GRID = 20;
const uint32_t KIND_INDEX_SHAPE = 21;

// 3D images and labels: 100 image pixels make one world unit.
const float WORLD_UNITS_PER_PIXEL = 0.01f;

enum Shape
{
    // HitTestShape compares these numbers with the integer held in the component's "shape"
    // variable, so renumbering them would turn stored shapes into misses.
    SHAPE_BOX = 310,
    SHAPE_SPHERE = 311,
    SHAPE_CYLINDER = 312,
    SHAPE_CAPSULE = 313,
    SHAPE_DONUT = 314,
    SHAPE_CONE = 315,
};

// One component instance of an entity, found by kind index.
struct Component
{
    // Null means not found. Float and Int dereference it without a check, so a caller must ask
    // Found() first.
    ComponentType* kind = nullptr;
    uint32_t instance = 0;

    bool Found() const { return kind != nullptr; }

    float Float(const char* name) const
    {
        // The buffer is zeroed, so a value that is not written reads as 0, and it has room for a
        // variable of up to four floats, of which only the first is returned.
        float value[4] = {};
        kind->GetInstanceValue(instance, kind->FindVariable(name), value, 0);
        return value[0];
    }
    int32_t Int(const char* name) const
    {
        int32_t value = 0;
        kind->GetInstanceValue(instance, kind->FindVariable(name), &value, 0);
        return value;
    }
};

// Accepts a null entity, and gives a component that is not Found() for it as well as for an entity
// without the kind.
Component FindOwn(Entity* entity, uint32_t kind_index)
{
    Component component;
    ComponentHandle handle = COMPONENT_NONE;
    if (entity != nullptr && entity->FindComponent(kind_index, &handle) != nullptr)
    {
        component.kind = entity->GetWorld().GetComponentType(kind_index);
        // A component handle holds the kind index in its upper 16 bits and the instance in the
        // lower 16: 0x00110003 is instance 3 of kind 17, the model.
        component.instance = handle & 0xFFFF;
    }
    return component;
}

// The absolute matrix of the entity's render node; false when there is none.
bool NodeMatrix(const Entity* entity, Matrix4* matrix)
{
    const float* relative = nullptr;
    const float* absolute = nullptr;
    // The test for null has to come first, as the later ones use the entity; the output matrix is
    // left untouched on every failure.
    if (entity == nullptr || entity->GetNode() == 0 ||
        !getNodeTransformMatrices(entity->GetNode(), &relative, &absolute) || absolute == nullptr)
    {
        return false;
    }
    *matrix = Matrix4(absolute);
    return true;
}

// Appends the window position of a point of the entity's frame.
void AppendProjected(World& world, const Matrix4& matrix, const Vec3& local, std::vector<float>& polygon)
{
    const Vec3 p = matrix * local;
    float screen[3] = {};
    // The projection fills three floats, but the polygon test works in the window plane, so only
    // the first two are kept, as consecutive x, y pairs.
    world.ProjectToScreen(screen, p.x, p.y, p.z);
    polygon.push_back(screen[0]);
    polygon.push_back(screen[1]);
}

// A 2D image or label: its W x H quad from the origin corner, in the node's frame, pixel centres inclusive.
bool HitTestQuad2D(Entity* entity, uint32_t kind_index, float x, float y)
{
    // The component is looked up before the matrix, so that an entity without the item is a miss
    // even when it has no node matrix either.
    const Component item = FindOwn(entity, kind_index);
    if (!item.Found())
    {
        return false;
    }
    Matrix4 matrix;
    if (!NodeMatrix(entity, &matrix))
    {
        return true;
    }
    const float width = item.Float("width");
    const float height = item.Float("height");
    float corner_x = 0.0f;
    float corner_y = 0.0f;
    OriginOffset(item.Int("origin"), width, height, &corner_x, &corner_y);
    // Taking the cursor into the item's frame, instead of the item to the screen, keeps the test a
    // plain rectangle check under any rotation or scale of the node.
    const Vec3 p = matrix.inverted() * Vec3(x, y, 0.0f);
    const float px = p.x - corner_x;
    const float py = p.y - corner_y;
    // Pixels count from 0, so the last one is at width - 1: an item 100 wide with its corner at
    // -50 is hit from local x -50 to 49, and a local x of 50 gives px = 100, a miss.
    return px >= 0.0f && px <= width - 1.0f && py >= 0.0f && py <= height - 1.0f;
}

// A 3D image or label: its quad in world units, projected.
bool HitTestQuad3D(Entity* entity, uint32_t kind_index, float x, float y)
{
    Matrix4 matrix;
    if (!NodeMatrix(entity, &matrix))
    {
        return false;
    }
    const Component item = FindOwn(entity, kind_index);
    if (!item.Found())
    {
        return false;
    }
    // The scaling is done before OriginOffset so that the corner comes out in world units too: an
    // image of 200 x 100 pixels becomes a quad of 2 x 1.
    const float width = item.Float("width") * WORLD_UNITS_PER_PIXEL;
    const float height = item.Float("height") * WORLD_UNITS_PER_PIXEL;
    Vec3 c;
    OriginOffset(item.Int("origin"), width, height, &c.x, &c.y);
    std::vector<float> polygon;
    World& world = entity->GetWorld();
    // The corners go round the quad one after another. Swapping two of them would make the outline
    // cross itself, and the winding test would then miss parts of the quad.
    AppendProjected(world, matrix, Vec3(c.x, c.y, 0.0f), polygon);
    AppendProjected(world, matrix, Vec3(c.x + width, c.y, 0.0f), polygon);
    AppendProjected(world, matrix, Vec3(c.x + width, c.y + height, 0.0f), polygon);
    AppendProjected(world, matrix, Vec3(c.x, c.y + height, 0.0f), polygon);
    return PolygonWindsAround(polygon, x, y);
}

// The view ray in the entity's frame: origin and unit direction.
bool LocalRay(const Entity* entity, const Vec3& o, const Vec3& d, Vec3* local_o, Vec3* local_d)
{
    Matrix4 matrix;
    if (!NodeMatrix(entity, &matrix))
    {
        return false;
    }
    // Fails only when the entity has no node matrix, and then neither output is written.
    const Matrix4 inverse = matrix.inverted();
    *local_o = inverse * o;
    // The matrix product moves points, translation included, so the direction is found by
    // transforming a second point on the ray and subtracting the first. Normalizing makes later
    // distances local: on a node scaled by 2, something 10 world units away is reported at 5.
    const Vec3 end = inverse * (o + d);
    *local_d = (end - *local_o).normalized();
    return true;
}

} // namespace

bool HitTestRegion2D(Entity* entity, float x, float y)
{
    return Region2DContains(x, y, entity);
}

bool HitTestBillboard2D(Entity* entity, float x, float y)
{
    return HitTestQuad2D(entity, KIND_INDEX_BILLBOARD2D, x, y);
}

bool HitTestLabel2D(Entity* entity, float x, float y)
{
    return HitTestQuad2D(entity, KIND_INDEX_LABEL2D, x, y);
}

bool HitTestRegion3D(Entity* entity, float x, float y)
{
    Matrix4 matrix;
    if (!NodeMatrix(entity, &matrix))
    {
        return false;
    }
    const Component region = FindOwn(entity, KIND_INDEX_REGION3D);
    if (!region.Found())
    {
        return false;
    }
    const uint32_t points = region.kind->FindVariable("points");
    const uint32_t count = region.kind->GetArrayCount(region.instance, points);
    // Fewer than three points enclose no area, so such a region cannot be hit.
    if (count < 3)
    {
        return false;
    }
    std::vector<float> polygon;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The points are stored in the entity's frame; each is read into a zeroed buffer of four
        // floats, and the first three are projected. Their stored order becomes the outline's
        // order.
        float point[4] = {};
        region.kind->GetInstanceValue(region.instance, points, point, i);
        AppendProjected(entity->GetWorld(), matrix, Vec3(point[0], point[1], point[2]), polygon);
    }
    return PolygonWindsAround(polygon, x, y);
}

bool HitTestBillboard3D(Entity* entity, float x, float y)
{
    return HitTestQuad3D(entity, KIND_INDEX_BILLBOARD3D, x, y);
}

bool HitTestLabel3D(Entity* entity, float x, float y)
{
    return HitTestQuad3D(entity, KIND_INDEX_LABEL3D, x, y);
}

bool HitTestModel(Entity* entity, const Vec3& o, const Vec3& d, float* distance)
{
    *distance = kNoHit;
    const Component model = FindOwn(entity, KIND_INDEX_MODEL);
    if (!model.Found())
    {
        return false;
    }
    float min[3] = {};
    float max[3] = {};
    // The box belongs to the render node named by the component, not to the entity's own node. It
    // is already in world space, so the ray is used as it came, without LocalRay, and the distance
    // is in world units.
    if (!getNodeBB(model.Int("@render_node"), min, max))
    {
        return false;
    }
    *distance = IntersectRayBox(Vec3(min[0], min[1], min[2]), Vec3(max[0], max[1], max[2]), o, d);
    return *distance < kNoHit;
}

bool HitTestGrid(Entity* entity, const Vec3& o, const Vec3& d, float* distance)
{
    *distance = kNoHit;
    Vec3 local_o;
    Vec3 local_d;
    if (!LocalRay(entity, o, d, &local_o, &local_d))
    {
        return false;
    }
    const Component grid = FindOwn(entity, KIND_INDEX_GRID);
    if (!grid.Found())
    {
        return false;
    }
    // The plane is y = 0, so t solves local_o.y + t * local_d.y = 0: from a height of 5 with a
    // local_d.y of -0.5, t is 10.
    const float t = -local_o.y / local_d.y;
    // A ray parallel to the plane gives a t that is no number or infinite: the comparisons miss. A crossing
    // behind the viewer is no hit either: the plane lies out of sight there.
    if (!(t >= 0.0f) || std::isinf(t))
    {
        return false;
    }
    const float px = local_d.x * t + local_o.x;
    const float pz = local_d.z * t + local_o.z;
    const float unit = grid.Float("unit");
    // The extents reach to both sides of the centre: 10 units of 0.5 cover -5 to 5. The absolute
    // values accept negative settings, and the negated comparisons also turn a value that is not a
    // number into a miss.
    if (!(std::fabs(px) <= std::fabs(grid.Float("units_x") * unit)) ||
        !(std::fabs(pz) <= std::fabs(grid.Float("units_z") * unit)))
    {
        return false;
    }
    *distance = t;
    return true;
}

bool HitTestShape(Entity* entity, const Vec3& o, const Vec3& d, float* distance)
{
    *distance = kNoHit;
    Vec3 lo;
    Vec3 ld;
    if (!LocalRay(entity, o, d, &lo, &ld))
    {
        return false;
    }
    const Component shape = FindOwn(entity, KIND_INDEX_SHAPE);
    if (!shape.Found())
    {
        return false;
    }
    const Vec3 centre;
    // The shapes have fixed sizes because the ray is already in the entity's frame: the node's
    // scale makes the box of side 1 larger or smaller.
    switch (shape.Int("shape"))
    {
    case SHAPE_BOX:
        *distance = IntersectRayBox(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f), lo, ld);
        break;
    case SHAPE_SPHERE:
        *distance = IntersectRaySphere(centre, 0.5f, lo, ld);
        break;
    case SHAPE_CYLINDER:
        *distance = IntersectRayCylinder(centre, 0.5f, 1.0f, lo, ld);
        break;
    case SHAPE_CAPSULE:
        *distance = IntersectRayCapsule(centre, 0.5f, 1.0f, lo, ld);
        break;
    case SHAPE_DONUT:
        *distance = IntersectRayTorus(centre, 0.625f, 0.25f, lo, ld);
        break;
    case SHAPE_CONE:
        *distance = IntersectRayCone(centre, 0.5f, 1.0f, lo, ld);
        break;
    default:
        // An unknown shape number is a miss, with the distance still at kNoHit from the start.
        return false;
    }
    return *distance < kNoHit;
}

// Larger distances never give a smaller depth, so nearer hits win when the scan looks for the
// minimum.
float RayHitDepth(float distance)
{
    if (distance < 0.01f)
    {
        return -0.99f;
    }
    if (distance > 1000.0f)
    {
        return -0.01f;
    }
    // Maps 0.01 to 1000 linearly onto the range between the two limits and meets both ends without
    // a jump: 500 gives 0.49 - 0.99 = -0.5, and 1000 gives 0.98 - 0.99 = -0.01.
    return distance * 0.001f * 0.98f - 0.99f;
}
