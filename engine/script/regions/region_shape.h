#pragma once

// The polygon set of a region on the ground plane: the first polygon is the region's outline, every further
// one a hole in it. Coordinates are the world's x and z in integer units of 1/1000 (RegionScale), so the
// point tests and the path search work on exact integers. The region entities of a scene fill a shape
// (move_region.h); this file holds its record and its geometry.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class BlockPool;

struct RegionPoint
{
    int32_t x;
    int32_t z;
    int32_t zero = 0; // heights are not kept; a shape's record stores every point as (x, z, 0)

    bool operator==(const RegionPoint& other) const { return x == other.x && z == other.z; }
    bool operator!=(const RegionPoint& other) const { return !(*this == other); }
};

using RegionPolygon = std::vector<RegionPoint>;

// The points of one polygon where they are stored: in a shape's record or in a RegionPolygon.
class RegionPolygonView
{
  public:
    RegionPolygonView(const RegionPoint* points, size_t count) : points_(points), count_(count) {}
    RegionPolygonView(const RegionPolygon& polygon) : points_(polygon.data()), count_(polygon.size()) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const RegionPoint& operator[](size_t index) const { return points_[index]; }
    const RegionPoint* begin() const { return points_; }
    const RegionPoint* end() const { return points_ + count_; }

  private:
    const RegionPoint* points_;
    size_t count_;
};

// World units to region units: times 1000, rounded half away from zero. Values beyond a million world units
// are held at +-kRegionLimit and NaN gives 0, so no coordinate from a build overflows the conversion or the
// unit steps of the path search.
constexpr int RegionScale = 1000;
constexpr double kRegionLimit = 1e9;
int32_t ToRegionUnits(float worldUnits);
// A value already in region units, rounded and held the same way.
int32_t RoundToRegion(double value);

// The start of a shape's record; the polygon data follows it in the same block: for each polygon its point
// count (32 bits) and that many points. Every field is 32 bits wide, as the pool's blocks are aligned to 4
// bytes only, so the polygon data is found by its offset rather than by a pointer.
struct RegionShapeRecord
{
    int32_t polygonCount;
    uint32_t pointsOffset; // bytes from the record's start to the polygon data; 0 when there are no points
    int32_t minX;
    int32_t maxX;
    int32_t minZ;
    int32_t maxZ;
};

// A shape is one record: in a block of the script memory when the scripts make it from region entities (so
// the pool's dump and peak counter count it), on the heap when it is made otherwise (copies, tests).
class RegionShape
{
  public:
    RegionShape();
    RegionShape(const RegionShape& other);
    RegionShape& operator=(const RegionShape& other);
    ~RegionShape();

    // The shape of these polygons in one block of the pool; null when the pool cannot give one.
    static std::unique_ptr<RegionShape> InPool(const std::vector<RegionPolygon>& polygons, BlockPool& pool);

    // The outline first, then the holes; the bounding box follows the outline. The record is made anew
    // where the old one was kept.
    void AddPolygon(RegionPolygon polygon);

    int PolygonCount() const { return record_ != nullptr ? record_->polygonCount : 0; }
    RegionPolygonView Polygon(int index) const { return polygons_[static_cast<size_t>(index)]; }
    bool HasPoints() const;

    // Of the outline; all 0 while there is none.
    int32_t MinX() const { return record_->minX; }
    int32_t MaxX() const { return record_->maxX; }
    int32_t MinZ() const { return record_->minZ; }
    int32_t MaxZ() const { return record_->maxZ; }

    // A copy with every coordinate c mapped to c * to / from (truncating); the bounding box is kept.
    RegionShape Rescaled(int from, int to) const;

    const RegionShapeRecord* Record() const { return record_; }

  private:
    std::vector<RegionPolygon> CopyPolygons() const;
    // Writes the record of the polygons into new storage of the same kind (the pool or the heap) and gives
    // the old storage back; false when the pool cannot give a block.
    bool Store(const std::vector<RegionPolygon>& polygons, const RegionShapeRecord* box);
    void Release();

    BlockPool* pool_ = nullptr; // the pool that gave the record; null while it is on the heap
    RegionShapeRecord* record_ = nullptr;
    std::vector<uint32_t> heap_; // the record when it is not in a pool
    std::vector<RegionPolygonView> polygons_;
};

// Winding-number test; false for a polygon of fewer than 3 points. Horizontal edges never count, so of the
// square (0,0)-(4000,4000) the edges z = 0 and x = 0 are inside, z = 4000 and x = 4000 outside.
bool PointInPolygon(int32_t px, int32_t pz, RegionPolygonView polygon);
// Inside the outline and inside none of the holes; false for a null shape or one without points.
bool PointInRegion(const RegionShape* shape, int32_t x, int32_t z);
