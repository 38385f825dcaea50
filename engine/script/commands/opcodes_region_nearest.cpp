// find_nearest: where an actor should stand to reach an object, and which way it then faces. A point object
// is approached to a radius along the route's last leg; a region object at the nearest reachable point of
// its outline, facing into it.

#include "engine/script/commands/opcodes_entity_args.h"
#include "engine/script/commands/opcodes_entity_vectors.h"
#include "engine/script/commands/opcodes_region_search.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/regions/move_region.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

#include <cmath>

namespace
{
// Radians in a full turn and degrees per radian, both rounded. Their product is about 359.99999,
// so a wrapped heading stays just under 360.
const double FULL_TURN = 6.28318;
const double DEGREES = 57.295826;

// The result of an approach: the standing point in region units and the heading in degrees. The
// approach functions fill it just before they return true, so it holds a result only then.
struct Placement
{
    RegionPoint point{0, 0};
    float angle = 0.0f;
};

// The heading of (dx, dz) in degrees from 0 to 360, z growing toward the viewer.
double Heading(double dx, double dz)
{
    // dz is negated because z grows toward the viewer: (1, 0) gives 0, (0, -1) gives 90 and (0, 1)
    // gives 270, which atan2 first reports as a negative angle.
    double angle = std::atan2(-dz, dx);
    if (angle < 0.0)
        angle += FULL_TURN;
    return angle * DEGREES;
}

// Takes and returns 64 bits, since the square of a difference of two 32-bit coordinates can
// overflow 32 bits.
int64_t Squared(int64_t dx, int64_t dz)
{
    return dx * dx + dz * dz;
}

// The search's route from q to t; empty when there is none.
std::vector<RegionPoint> Route(const RegionShape* shape, RegionPoint q, RegionPoint t, ScriptMachine& m)
{
    std::vector<RegionPoint> route;
    // Without a usable shape the route stays empty, which the callers read as "not reachable".
    if (shape != nullptr && shape->HasPoints())
        PathFinderFor(m).PathSearch(route, q, t, *shape);
    return route;
}

// The route's second-to-last point: where the walker comes from on its last leg.
RegionPoint LastLegStart(const std::vector<RegionPoint>& route)
{
    // The route must not be empty, because back() needs an element. For A, B, C this gives B; a
    // route of one point gives that point.
    return route.size() >= 2 ? route[route.size() - 2] : route.back();
}

// Walks back from t toward the start of the last leg by the radius. With t = (0, 0), from = (300,
// 400) and radius 100, d is 500, the point is (60, 80) and the heading of (-300, -400) is about
// 127 degrees.
bool ApproachPoint(ScriptMachine& m, const RegionShape* shape, RegionPoint q, RegionPoint t, int64_t radius,
                   Placement& out)
{
    const std::vector<RegionPoint> route = Route(shape, q, t, m);
    if (route.empty())
        return false;
    // A route of one point has no last leg; from = t then makes d zero and the approach fails
    // below.
    const RegionPoint from = route.size() == 1 ? t : LastLegStart(route);
    const int64_t dx = static_cast<int64_t>(from.x) - t.x;
    const int64_t dz = static_cast<int64_t>(from.z) - t.z;
    const int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(Squared(dx, dz))));
    // Guards the divisions by d and the heading, which has no direction at distance zero.
    if (d == 0)
        return false;
    // Multiplying before dividing keeps the integer division from losing the direction: 300 / 500
    // alone would be 0.
    out.point = {static_cast<int32_t>(t.x + dx * radius / d), static_cast<int32_t>(t.z + dz * radius / d)};
    // The differences are negated to turn the direction around: the actor looks from its place at
    // the target.
    out.angle = static_cast<float>(Heading(static_cast<double>(-dx), static_cast<double>(-dz)));
    return true;
}

// One candidate place on an edge beside the chosen vertex. The value ranks it, lower being better;
// has_angle stays false when the vertex has no such edge.
struct EdgePoint
{
    RegionPoint point{0, 0};
    int64_t value = 0;
    double angle = 0.0;
    bool has_angle = false;
};

bool Positive(int64_t value)
{
    return value > 0;
}

// The point of the edge from b toward n nearest to p, and the heading into the region across that edge.
EdgePoint EdgeApproach(RegionPoint p, RegionPoint b, RegionPoint n, int64_t best_cost, double cx, double cz)
{
    EdgePoint edge;
    const double ex = static_cast<double>(n.x) - b.x;
    const double ez = static_cast<double>(n.z) - b.z;
    const double length = ex * ex + ez * ez;
    // Projects p onto the line through b and n: 0 is b, 1 is n. An edge of zero length gets 0
    // instead of a division by zero.
    const double t = length > 0.0 ? ((p.x - b.x) * ex + (p.z - b.z) * ez) / length : 0.0;
    const RegionPoint foot{RoundToRegion(b.x + t * ex), RoundToRegion(b.z + t * ez)};
    // The foot may lie beyond the ends of the edge. With b.x = 0 and n.x = 100, a foot at 40 gives
    // two negative differences and passes; one at 150 gives -150 and 50 and fails. An axis along
    // which the edge does not change passes with two zeros.
    const bool between_x =
        Positive(static_cast<int64_t>(b.x) - foot.x) == Positive(static_cast<int64_t>(foot.x) - n.x);
    const bool between_z =
        Positive(static_cast<int64_t>(b.z) - foot.z) == Positive(static_cast<int64_t>(foot.z) - n.z);
    const auto distance = [&p](RegionPoint a)
    { return Squared(static_cast<int64_t>(p.x) - a.x, static_cast<int64_t>(p.z) - a.z); };
    if (between_x && between_z)
    {
        edge.point = foot;
        edge.value = distance(foot);
    }
    else if (best_cost != 0)
    {
        // Beyond the edge the corner b itself is the candidate, ranked by the cost of its route
        // instead of its distance from p.
        edge.point = b;
        edge.value = best_cost;
    }
    else
    {
        // A cost of zero means the route to b covers no ground, so the nearer end of the edge is
        // taken and ranked by distance; a tie goes to n.
        const bool b_nearer = distance(b) < distance(n);
        edge.point = b_nearer ? b : n;
        edge.value = distance(edge.point);
    }
    // The same projection for the outline's centre. The heading from that foot to the centre is
    // perpendicular to the edge: for (0, 0) to (100, 0) and centre (50, -50) the foot is (50, 0)
    // and the heading 90.
    const double s = length > 0.0 ? ((cx - b.x) * ex + (cz - b.z) * ez) / length : 0.0;
    const double gx = b.x + s * ex;
    const double gz = b.z + s * ez;
    double angle = Heading(cx - gx, cz - gz);
    if (angle < 0.0)
        angle += 360.0;
    else if (angle >= 360.0)
        angle -= 360.0;
    edge.angle = angle;
    edge.has_angle = true;
    return edge;
}

// Chooses the vertex with the cheapest route, then compares the two edges that meet there, so that
// the place may lie between vertices. With line set the outline is open: no edge joins its last
// vertex to its first.
bool ApproachRegion(ScriptMachine& m, const RegionShape* actor_shape, RegionPoint q,
                    RegionPolygonView outline, bool line, Placement& out)
{
    const size_t n = outline.size();
    if (n == 0)
        return false;
    // Vertices no route reaches take no part in the choice.
    size_t best = n;
    int64_t best_cost = 0;
    double cx = 0.0;
    double cz = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // The centre is the mean of all vertices, so the sums are taken before unreachable ones
        // are skipped.
        cx += outline[i].x;
        cz += outline[i].z;
        const std::vector<RegionPoint> route = Route(actor_shape, q, outline[i], m);
        if (route.empty())
            continue;
        // Adds squared leg lengths, not lengths: legs of 30 and 40 cost 900 + 1600 = 2500. A route
        // of one point costs 0.
        int64_t cost = 0;
        for (size_t j = 1; j < route.size(); ++j)
            cost += Squared(static_cast<int64_t>(route[j].x) - route[j - 1].x,
                            static_cast<int64_t>(route[j].z) - route[j - 1].z);
        // best == n stands for "none yet"; on equal cost the earlier vertex stays.
        if (best == n || cost < best_cost)
        {
            best = i;
            best_cost = cost;
        }
    }
    if (best == n)
        return false;
    cx /= static_cast<double>(n);
    cz /= static_cast<double>(n);
    const RegionPoint b = outline[best];
    // The loop kept the costs but not the routes, so the winner's route is searched again for its
    // last leg.
    const std::vector<RegionPoint> route = Route(actor_shape, q, b, m);
    if (route.empty())
        return false;
    const RegionPoint p = LastLegStart(route);
    const bool has_previous = n > 1 && !(line && best == 0);
    const bool has_next = n > 1 && !(line && best == n - 1);
    // Both candidates start at b with no heading, so a vertex without edges still yields a valid
    // point, with angle 0.
    EdgePoint previous;
    previous.point = b;
    EdgePoint next;
    next.point = b;
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: for best =
    // 0 and n = 4 it gives 3.
    if (has_previous)
        previous = EdgeApproach(p, b, outline[(best + n - 1) % n], best_cost, cx, cz);
    if (has_next)
        next = EdgeApproach(p, b, outline[(best + 1) % n], best_cost, cx, cz);
    // The lower value wins and a tie goes to the next edge. Two edges that both fell back to b
    // carry the same cost and so tie.
    const bool take_next = has_next && (!has_previous || previous.value >= next.value);
    const EdgePoint& taken = take_next ? next : previous;
    double angle = taken.angle;
    // At a corner between two edges neither heading is preferred, so their mean is used: 80 and
    // 100 give 90. The end of an open line keeps the heading of its single edge.
    if (taken.point == b && (!line || (has_previous && has_next)) && previous.has_angle && next.has_angle)
    {
        angle = (previous.angle + next.angle) / 2.0;
        if (angle < 0.0)
            angle += 360.0;
        else if (angle >= 360.0)
            angle -= 360.0;
    }
    out.point = taken.point;
    out.angle = static_cast<float>(angle);
    return true;
}

// A missing variable, or one of another type, reads as false.
bool ReadBoolean(Entity* entity, const char* name)
{
    const VariableCode code = entity->FindVariableCode(name, 0);
    if (code == 0 || ValueTypeOfCode(code) != VARIABLE_BOOLEAN)
        return false;
    uint8_t value = 0;
    entity->GetValue(code, &value);
    return value != 0;
}

// A point object's place: its render node while effectively present, else its "position".
RegionPoint ObjectPoint(World& world, Entity* object)
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    bool from_node = false;
    if (object->GetFlag(FLAG_PRESENT_INHERITED))
    {
        // The transform is brought up to date before it is read. If the read reports failure, the
        // "position" variable is used as for an absent object.
        world.UpdateEntityTransform(object->GetHandle());
        from_node = world.GetEntityTransform(object->GetHandle(), position, nullptr, nullptr, nullptr);
    }
    if (!from_node)
        ReadEntityField(world, object->GetHandle(), VectorField::Position, position);
    return {ToRegionUnits(position[0]), ToRegionUnits(position[2])};
}

// The present obstacle of the scene's move region that stands on the point; it is lifted while the actor's
// way to the point is searched.
Entity* ObstacleAt(MoveRegions& regions, World& world, RegionPoint point)
{
    // Without a move region the loop does not run and no obstacle is reported. Otherwise the first
    // matching child is returned, even if several cover the point.
    Entity* region = world.GetEntity(regions.SceneMoveRegion());
    for (uint32_t i = 0; region != nullptr && i < region->GetChildCount(); ++i)
    {
        Entity* child = region->GetChild(i);
        if (!HasKind(child, KIND_INDEX_REGION3D_SHAPE) || !child->GetFlag(FLAG_PRESENT_INHERITED))
            continue;
        const std::unique_ptr<RegionShape> shape = regions.BuildRegionShape(child->GetHandle());
        if (PointInRegion(shape.get(), point.x, point.z))
            return child;
    }
    return nullptr;
}

bool PlaceNear(ScriptMachine& m, World& world, const std::string& actor_name, Entity* object, double radius,
               const std::string& object_name, Placement& placement)
{
    MoveRegions regions(world, m.Host(), m.Printer(), m.Memory());
    const RegionPoint q = regions.EntityGroundPosition(actor_name.c_str());
    if (HasKind(object, KIND_INDEX_NODE3D))
    {
        // Written as a negation so that NaN is refused too. The command passes -1 when the script
        // gave no radius, so a point object needs the four-argument form.
        if (!(radius > 0.0))
        {
            m.Printer().ScriptPrint("Radius must be greater than zero.");
            return false;
        }
        const RegionPoint target = ObjectPoint(world, object);
        Entity* obstacle = ObstacleAt(regions, world, target);
        // The flag must be cleared before MoveRegionShape builds the actor's shape, and it is set
        // again whether or not the approach succeeded.
        if (obstacle != nullptr)
            obstacle->SetFlag(FLAG_PRESENT, false);
        const std::unique_ptr<RegionShape> shape = regions.MoveRegionShape(actor_name.c_str());
        const bool placed =
            ApproachPoint(m, shape.get(), q, target, RoundToRegion(radius * RegionScale), placement);
        if (obstacle != nullptr)
            obstacle->SetFlag(FLAG_PRESENT, true);
        return placed;
    }
    if (HasKind(object, KIND_INDEX_REGION3D_SHAPE))
    {
        const std::unique_ptr<RegionShape> outline = regions.BuildRegionShape(object->GetHandle());
        if (outline == nullptr || !outline->HasPoints())
            return false;
        const std::unique_ptr<RegionShape> shape = regions.MoveRegionShape(actor_name.c_str());
        // The first polygon of the shape serves as the outline; the radius has no part in a region
        // approach.
        return ApproachRegion(m, shape.get(), q, outline->Polygon(0), ReadBoolean(object, "line"), placement);
    }
    m.Printer().ScriptPrint("From object %s is not a 3D region nor 3D point.", object_name.c_str());
    return false;
}

// Returns 1 when a place was found and 0 otherwise. The lookups and the search come before the
// writes, so a failure leaves the destination's variables as they were.
int32_t FindNearest(ScriptMachine& m, World& world, const std::string& destination, const std::string& actor,
                    const std::string& object_name, double radius)
{
    if (world.FindEntityByPath(actor.c_str()) == nullptr)
    {
        m.Printer().ScriptPrint("Entity %s not found in find_nearest.", actor.c_str());
        return 0;
    }
    Entity* target = world.FindEntityByPath(destination.c_str());
    if (target == nullptr)
    {
        m.Printer().ScriptPrint("Destination %s not found.", destination.c_str());
        return 0;
    }
    if (!HasKind(target, KIND_INDEX_NODE3D))
    {
        m.Printer().ScriptPrint("Destination %s is not a 3D region.", destination.c_str());
        return 0;
    }
    Entity* object = world.FindEntityByPath(object_name.c_str());
    if (object == nullptr)
    {
        m.Printer().ScriptPrint("From object %s not found.", object_name.c_str());
        return 0;
    }
    Placement placement;
    if (!PlaceNear(m, world, actor, object, radius, object_name, placement))
        return 0;
    MoveRegions regions(world, m.Host(), m.Printer(), m.Memory());
    const float floor = regions.GetFloorLevel(regions.MoveRegionOf(actor.c_str()));
    // The search may have changed the tree (an obstacle lifted and set down): the destination is found again.
    target = world.FindEntityByPath(destination.c_str());
    if (target == nullptr)
        return 0;
    // Region units are thousandths of a world unit: 2500 becomes 2.5. The height comes from the
    // floor of the actor's move region, not from the object.
    const float position[4] = {placement.point.x * 0.001f, floor, placement.point.z * 0.001f, 0.0f};
    const float rotation[4] = {0.0f, placement.angle, 0.0f, 0.0f};
    // Each variable is written if the destination has it; a missing one is skipped and the result
    // is still 1.
    const VariableCode position_code = target->FindVariableCode("position", 0);
    if (position_code != 0)
        world.SetEntityValue(target->GetHandle(), position_code, position);
    const VariableCode rotation_code = target->FindVariableCode("rotation", 0);
    if (rotation_code != 0)
        world.SetEntityValue(target->GetHandle(), rotation_code, rotation);
    return 1;
}
} // namespace

int FindNearestCommand(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t k = m.OperandI32(p);
    if (k != 3 && k != 4)
    {
        m.Stack().push_int(0);
        return CONTINUE_RUNNING;
    }
    // Arguments come off the stack in reverse, so the optional radius is popped first and the
    // destination last.
    const double radius = k == 4 ? m.Stack().pop_number() : -1.0;
    const std::string object = PopName(m);
    const std::string actor = PopName(m);
    const std::string destination = PopName(m);
    // After a failed pop no result is pushed; the error is left standing in the machine.
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = CommandWorld(m);
    m.Stack().push_int(world ? FindNearest(m, *world, destination, actor, object, radius) : 0);
    return CONTINUE_RUNNING;
}
