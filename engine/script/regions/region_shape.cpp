/*
 * Stores a region as one contiguous record, on the heap or in a BlockPool, and answers whether a
 * point is walkable. Changes go through Store, which builds a complete new record with views into
 * it and then replaces the old one; copying, adding a polygon and rescaling all unpack the
 * polygons first and store them again. Polygon 0 is the outline and later polygons are holes,
 * which both the box and PointInRegion rely on.
 */
#include "engine/script/regions/region_shape.h"

#include "engine/script/machine/block_pool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

int32_t RoundToRegion(double value)
{
    if (std::isnan(value))
        return 0;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Limiting the value before the cast
    // matters, because converting an out-of-range double to an integer is undefined.
    const double rounded = value >= 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    return static_cast<int32_t>(std::max(-kRegionLimit, std::min(kRegionLimit, rounded)));
}

int32_t ToRegionUnits(float worldUnits)
{
    return RoundToRegion(static_cast<double>(worldUnits) * RegionScale);
}

namespace
{

// Must match the layout Store writes: the header, then for each polygon its point count followed
// by its points.
size_t RecordSize(const std::vector<RegionPolygon>& polygons)
{
    size_t size = sizeof(RegionShapeRecord);
    for (const RegionPolygon& polygon : polygons)
        size += sizeof(uint32_t) + polygon.size() * sizeof(RegionPoint);
    return size;
}

// The outline's box; all 0 without an outline or without points in it.
void SetBox(RegionShapeRecord& record, const std::vector<RegionPolygon>& polygons)
{
    record.minX = record.maxX = record.minZ = record.maxZ = 0;
    if (polygons.empty() || polygons[0].empty())
        return;
    const RegionPolygon& outline = polygons[0];
    record.minX = record.maxX = outline[0].x;
    record.minZ = record.maxZ = outline[0].z;
    for (const RegionPoint& point : outline)
    {
        record.minX = std::min(record.minX, point.x);
        record.maxX = std::max(record.maxX, point.x);
        record.minZ = std::min(record.minZ, point.z);
        record.maxZ = std::max(record.maxZ, point.z);
    }
}

bool AnyPoints(const std::vector<RegionPolygon>& polygons)
{
    for (const RegionPolygon& polygon : polygons)
    {
        if (!polygon.empty())
            return true;
    }
    return false;
}

} // namespace

RegionShape::RegionShape()
{
    Store({}, nullptr);
}

RegionShape::RegionShape(const RegionShape& other)
{
    Store(other.CopyPolygons(), other.record_);
}

RegionShape& RegionShape::operator=(const RegionShape& other)
{
    if (this != &other)
    {
        // Release also drops the pool, so an assigned shape ends up on the heap even if it was in
        // a pool before. The self-assignment check keeps this from destroying the source.
        Release();
        Store(other.CopyPolygons(), other.record_);
    }
    return *this;
}

RegionShape::~RegionShape()
{
    Release();
}

// The constructor has already stored an empty heap record, which is released before the pool is
// set. Returns null when the pool cannot supply the block. The pool must outlive the shape, whose
// destructor frees the block there.
std::unique_ptr<RegionShape> RegionShape::InPool(const std::vector<RegionPolygon>& polygons, BlockPool& pool)
{
    std::unique_ptr<RegionShape> shape(new RegionShape());
    shape->Release();
    shape->pool_ = &pool;
    if (!shape->Store(polygons, nullptr))
        return nullptr;
    return shape;
}

// Rebuilds the whole record and recomputes the box. If a pool has no room, the shape stays as it
// was.
void RegionShape::AddPolygon(RegionPolygon polygon)
{
    std::vector<RegionPolygon> polygons = CopyPolygons();
    polygons.push_back(std::move(polygon));
    Store(polygons, nullptr);
}

std::vector<RegionPolygon> RegionShape::CopyPolygons() const
{
    std::vector<RegionPolygon> polygons;
    for (const RegionPolygonView& view : polygons_)
        polygons.emplace_back(view.begin(), view.end());
    return polygons;
}

// Nothing of the old state is touched until the new record is complete, so a failed allocation
// leaves the shape intact; in a pool, both blocks exist for a moment. A given box replaces the one
// computed from the outline.
bool RegionShape::Store(const std::vector<RegionPolygon>& polygons, const RegionShapeRecord* box)
{
    const size_t size = RecordSize(polygons);
    std::vector<uint32_t> heap;
    void* storage = nullptr;
    if (pool_ != nullptr)
    {
        storage = size <= static_cast<size_t>(INT32_MAX) ? pool_->Alloc(static_cast<int32_t>(size)) : nullptr;
        if (storage == nullptr)
            return false;
    }
    else
    {
        heap.resize(size / sizeof(uint32_t));
        storage = heap.data();
    }
    RegionShapeRecord* record = static_cast<RegionShapeRecord*>(storage);
    record->polygonCount = static_cast<int32_t>(polygons.size());
    record->pointsOffset = 0;
    SetBox(*record, polygons);
    if (box != nullptr)
    {
        record->minX = box->minX;
        record->maxX = box->maxX;
        record->minZ = box->minZ;
        record->maxZ = box->maxZ;
    }
    std::vector<RegionPolygonView> views;
    uint32_t* data = reinterpret_cast<uint32_t*>(record + 1);
    if (AnyPoints(polygons))
        record->pointsOffset = sizeof(RegionShapeRecord);
    for (const RegionPolygon& polygon : polygons)
    {
        *data++ = static_cast<uint32_t>(polygon.size());
        RegionPoint* points = reinterpret_cast<RegionPoint*>(data);
        for (size_t i = 0; i < polygon.size(); ++i)
            points[i] = {polygon[i].x, polygon[i].z, 0};
        views.emplace_back(points, polygon.size());
        data = reinterpret_cast<uint32_t*>(points + polygon.size());
    }
    // Release clears pool_, so it is kept aside here. Moving the heap vector keeps its buffer, so
    // the record pointer and the views stay valid.
    BlockPool* pool = pool_;
    Release();
    pool_ = pool;
    record_ = record;
    heap_ = std::move(heap);
    polygons_ = std::move(views);
    return true;
}

void RegionShape::Release()
{
    if (pool_ != nullptr && record_ != nullptr)
        pool_->Free(record_);
    pool_ = nullptr;
    record_ = nullptr;
    heap_.clear();
    polygons_.clear();
}

bool RegionShape::HasPoints() const
{
    return record_ != nullptr && record_->pointsOffset != 0;
}

// Coordinates are truncated toward zero, as in the path search's own Rescale, so ends and edges
// shift alike. The box is carried over as it is, in the units of from.
RegionShape RegionShape::Rescaled(int from, int to) const
{
    std::vector<RegionPolygon> polygons = CopyPolygons();
    for (RegionPolygon& polygon : polygons)
    {
        for (RegionPoint& point : polygon)
        {
            point.x = static_cast<int32_t>(static_cast<int64_t>(point.x) * to / from);
            point.z = static_cast<int32_t>(static_cast<int64_t>(point.z) * to / from);
        }
    }
    RegionShape copy;
    copy.Store(polygons, record_);
    return copy;
}

// Counts how often the polygon winds round the point; either vertex order works. Each edge
// includes its lower z and excludes its upper one, so a vertex level with the point is not counted
// twice. In a square from 0 to 10, (5, 5) gets a winding of 1 or -1. On the boundary the sides
// differ: (0, 5) is inside, (10, 5) is not.
bool PointInPolygon(int32_t px, int32_t pz, RegionPolygonView polygon)
{
    const size_t count = polygon.size();
    if (count < 3)
        return false;
    int winding = 0;
    for (size_t k = 0; k < count; ++k)
    {
        const RegionPoint& from = polygon[k];
        const RegionPoint& to = polygon[(k + 1) % count];
        // Which side of the edge the point lies on; products of region coordinates need more than 32 bits.
        const double side = (static_cast<double>(to.x) - from.x) * (static_cast<double>(pz) - from.z) -
                            (static_cast<double>(px) - from.x) * (static_cast<double>(to.z) - from.z);
        if (from.z <= pz)
        {
            if (to.z > pz && side > 0.0)
                ++winding;
        }
        else if (to.z <= pz && side < 0.0)
        {
            --winding;
        }
    }
    return winding != 0;
}

// A null shape or one without polygons contains no point. Holes use the same boundary rule as the
// outline, so a point on a hole's edge is walkable on some sides and blocked on others.
bool PointInRegion(const RegionShape* shape, int32_t x, int32_t z)
{
    if (!shape || shape->PolygonCount() == 0 || !PointInPolygon(x, z, shape->Polygon(0)))
        return false;
    for (int i = 1; i < shape->PolygonCount(); ++i)
    {
        if (PointInPolygon(x, z, shape->Polygon(i)))
            return false;
    }
    return true;
}
