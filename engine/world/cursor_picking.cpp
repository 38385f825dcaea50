// The CursorScanner kind's scan: candidates in present-list order, each decided by its first testable
// component, then the optional reduction to the nearest layer or entity.

#include "engine/world/cursor_picking.h"

#include "engine/host/services/core_render.h"
#include "engine/host/services/input/mouse_input.h"
#include "engine/world/cursor_hit_tests.h"
#include "engine/world/entity.h"
#include "engine/world/ray_intersections.h"
#include "engine/world/world.h"

#include <cmath>

namespace
{

// Either of these two components makes an entity a candidate; what is tested is decided by its
// other components.
const uint32_t KIND_INDEX_CURSOR_PRESENT = 31;
const uint32_t KIND_INDEX_CURSOR_IN_OUT = 32;

// The kinds with a hit test, by code.
enum TestedKind : uint32_t
{
    // These are compared with GetKindCode(), not with the kind index. The low byte repeats the
    // index used by the hit tests, as in 0x0A09 for index 9 and 0x1211 for index 17.
    CODE_BILLBOARD2D = 0x0A09,
    CODE_BILLBOARD3D = 0x120A,
    CODE_REGION2D = 0x0A0C,
    CODE_REGION3D = 0x120D,
    CODE_LABEL2D = 0x0A0E,
    CODE_LABEL3D = 0x120F,
    CODE_MODEL = 0x1211,
    CODE_GRID = 0x1214,
    CODE_SHAPE = 0x3215,
};

// Starting value of the running minimum in Scan; only a depth below it takes its place.
const float INITIAL_MINIMUM = 999.0f;
// Layers are whole numbers and stay well apart. For ray hits, whose depth grows by 0.00098 per
// unit of distance, this treats hits within about 0.01 units of each other as equally near.
const float DEPTH_EQUAL = 0.00001f;

// The kinds whose depth is the inherited layer and which the layer range can exclude.
bool IsLayered2D(uint32_t code)
{
    return code == CODE_BILLBOARD2D || code == CODE_REGION2D || code == CODE_LABEL2D;
}

} // namespace

CursorScannerKind::CursorScannerKind(World& world, const char* name, uint32_t kind_code)
    : FrameDrivenKind(world, name, kind_code)
{
}

void CursorScannerKind::OnMessage(int message, ComponentHandle handle, WorldEvent* event)
{
    (void)message;
    (void)handle;
    // The scan belongs to the kind as a whole, so the message number and handle play no part.
    if (EventKindOf(event) != EVENT_CALL || GetInstanceCount() == 0)
    {
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    CoreRender* core = GetWorld().GetCore();
    // Without a core or mouse the scan still runs, at (0, 0), so the two lists go on changing
    // places every frame.
    if (core != nullptr && core->GetMouse() != nullptr)
    {
        core->GetMouse()->GetPosition(&x, &y);
    }
    Scan(x, y);
}

void CursorScannerKind::Scan(float x, float y)
{
    // The kind index shifted up by 16 bits with a zero below is the handle of instance 0.
    const uint8_t* first = GetInstanceData(GetKindIndex() << 16);
    if (first == nullptr)
    {
        // Leaving here, before the lists change places, keeps the current and previous hits as
        // they were.
        return;
    }
    Settings settings;
    settings.only_top_one = ReadBool(first, "only_top_one");
    settings.only_top_layer = ReadBool(first, "only_top_layer");
    settings.start_layer = ReadInt(first, "start_layer");
    settings.end_layer = ReadInt(first, "end_layer");

    // The index flips between 0 and 1, so the last hits become the previous ones without a copy.
    // The list now current still holds the hits of two scans ago and must be emptied before use.
    current_ = 1 - current_;
    std::vector<EntityHandle>().swap(lists_[current_]);
    depths_.clear();

    World& world = GetWorld();
    float origin[3] = {};
    float direction[3] = {};
    world.GetCameraPosition(origin);
    world.ScreenToWorldDirection(direction, x, y);
    const float near_plane = world.GetCore() != nullptr ? world.GetCore()->GetNearPlane() : 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // The ray starts near_plane units in front of the camera position, so the distances of ray
        // hits, and the depths made from them, count from there.
        origin[i] += direction[i] * near_plane;
    }

    float minimum = INITIAL_MINIMUM;
    const bool reduce = settings.only_top_one || settings.only_top_layer;
    // By index: the hit tests run no scripts, but the list is the World's.
    for (size_t i = 0; i < world.GetPresentList().size(); ++i)
    {
        const EntityHandle handle = world.GetPresentList()[i];
        Entity* entity = world.GetEntity(handle);
        // A handle in the list may no longer lead to an entity; the null test must stay ahead of
        // the flag test.
        if (entity == nullptr || !entity->GetFlag(FLAG_ACTIVE_INHERITED))
        {
            continue;
        }
        ComponentHandle candidate = COMPONENT_NONE;
        if (entity->FindComponent(KIND_INDEX_CURSOR_PRESENT, &candidate) == nullptr &&
            entity->FindComponent(KIND_INDEX_CURSOR_IN_OUT, &candidate) == nullptr)
        {
            continue;
        }
        float depth = 0.0f;
        if (!TestEntity(*entity, settings, x, y, origin, direction, &depth))
        {
            continue;
        }
        // The handle and its depth are added together, since KeepTopHits relies on equal positions
        // in both lists.
        lists_[current_].push_back(handle);
        depths_.push_back(depth);
        if (reduce && depth < minimum)
        {
            minimum = depth;
        }
    }
    if (reduce)
    {
        // This has to wait until the loop is done, because the last candidate may still lower the
        // minimum.
        KeepTopHits(settings, minimum);
    }
}

bool CursorScannerKind::TestEntity(Entity& entity, const Settings& settings, float x, float y,
                                   const float* origin, const float* direction, float* depth)
{
    World& world = GetWorld();
    const Vec3 o(origin[0], origin[1], origin[2]);
    const Vec3 d(direction[0], direction[1], direction[2]);
    // Slot order matters: the first component with a hit test settles the matter, even on a miss.
    // An entity with a label in slot 1 and a model in slot 2 is never tested by its model.
    for (uint32_t slot = 0; slot < entity.GetComponentCount(); ++slot)
    {
        ComponentType* kind = world.GetComponentType(entity.GetComponentHandle(slot) >> 16);
        if (kind == nullptr)
        {
            continue;
        }
        const uint32_t code = kind->GetKindCode();
        *depth = 0.0f;
        // The layer is looked up only when the hits will be reduced. Otherwise 2D hits keep depth
        // 0 and the layer range is not applied.
        if ((settings.only_top_one || settings.only_top_layer) && IsLayered2D(code))
        {
            int32_t layer = 0;
            world.GetInheritedLayerAndAlpha(entity.GetHandle(), &layer, nullptr);
            *depth = static_cast<float>(layer);
            // Both ends of the range are included: with -5 to 0, layer 0 passes and layer 1 is
            // rejected before any hit test.
            if (static_cast<float>(settings.start_layer) > *depth ||
                static_cast<float>(settings.end_layer) < *depth)
            {
                return false;
            }
        }
        float distance = kNoHit;
        switch (code)
        {
        case CODE_REGION2D:
            return HitTestRegion2D(&entity, x, y);
        case CODE_BILLBOARD2D:
            return HitTestBillboard2D(&entity, x, y);
        case CODE_LABEL2D:
            return HitTestLabel2D(&entity, x, y);
        // 3D regions, images and labels keep depth 0, so in a reduction they rank level with 2D
        // items of layer 0.
        case CODE_REGION3D:
            return HitTestRegion3D(&entity, x, y);
        case CODE_BILLBOARD3D:
            return HitTestBillboard3D(&entity, x, y);
        case CODE_LABEL3D:
            return HitTestLabel3D(&entity, x, y);
        case CODE_MODEL:
        case CODE_GRID:
        case CODE_SHAPE:
        {
            const bool hit = code == CODE_MODEL  ? HitTestModel(&entity, o, d, &distance)
                             : code == CODE_GRID ? HitTestGrid(&entity, o, d, &distance)
                                                 : HitTestShape(&entity, o, d, &distance);
            *depth = RayHitDepth(distance);
            // After a miss the depth has been written as well, but Scan reads it only when this
            // returns true.
            return hit;
        }
        default:
            // This leaves the switch only; a component without a hit test passes the decision to
            // the next slot.
            break;
        }
    }
    return false;
}

void CursorScannerKind::KeepTopHits(const Settings& settings, float minimum)
{
    std::vector<EntityHandle>& hits = lists_[current_];
    size_t i = 0;
    while (i < hits.size())
    {
        // The index counts the entries kept so far. With depths 3, -1, -1 and a minimum of -1, the
        // 3 is dropped and the first -1 kept; the second stays for the top layer but goes for the
        // top one, since i is then 1.
        const bool keep = !(settings.only_top_one && i > 0) && std::fabs(minimum - depths_[i]) < DEPTH_EQUAL;
        if (keep)
        {
            ++i;
            continue;
        }
        // The index stays put after an erase, because the next entry has moved into this position.
        // Both lists lose the same position so that they still match.
        hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(i));
        depths_.erase(depths_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

CursorScannerKind* FindCursorScanner(const World& world)
{
    // The cast yields null for a missing kind as well as for one of another class, so callers need
    // a single check.
    return dynamic_cast<CursorScannerKind*>(world.GetComponentType(KIND_INDEX_CURSOR_SCANNER));
}

EntityHandle GetCursorHotspot(const World& world)
{
    const CursorScannerKind* scanner = FindCursorScanner(world);
    if (scanner == nullptr || scanner->GetHits().empty())
    {
        return 0;
    }
    // Without a reduction this is the last hit in present-list order, whatever its depth; with
    // only_top_one the list holds at most one entry.
    return scanner->GetHits().back();
}
