#pragma once

// The polygon set of a region on the ground plane: the first polygon is the region's outline, every further
// one a hole in it. Coordinates are the world's x and z in integer units of 1/1000 (RegionScale), so the
// point tests and the path search work on exact integers. The region entities of a scene fill a shape;
// this file holds only its geometry.

#include <cstddef>
#include <cstdint>
#include <vector>

struct RegionPoint
{
    int32_t x;
    int32_t z;

    bool operator==(const RegionPoint& other) const { return x == other.x && z == other.z; }
    bool operator!=(const RegionPoint& other) const { return !(*this == other); }
};

using RegionPolygon = std::vector<RegionPoint>;

// World units to region units: times 1000, rounded half away from zero. Values beyond a million world units
// are held at +-kRegionLimit and NaN gives 0, so no coordinate from a build overflows the conversion or the
// unit steps of the path search.
constexpr int RegionScale = 1000;
constexpr double kRegionLimit = 1e9;
int32_t ToRegionUnits(float worldUnits);
// A value already in region units, rounded and held the same way.
int32_t RoundToRegion(double value);

class RegionShape
{
  public:
    // The outline first, then the holes; the bounding box follows the outline.
    void AddPolygon(RegionPolygon polygon);

    int PolygonCount() const { return static_cast<int>(polygons_.size()); }
    const RegionPolygon& Polygon(int index) const { return polygons_[static_cast<size_t>(index)]; }
    bool HasPoints() const;

    // Of the outline; all 0 while there is none.
    int32_t MinX() const { return minX_; }
    int32_t MaxX() const { return maxX_; }
    int32_t MinZ() const { return minZ_; }
    int32_t MaxZ() const { return maxZ_; }

    // A copy with every coordinate c mapped to c * to / from (truncating); the bounding box is kept.
    RegionShape Rescaled(int from, int to) const;

  private:
    std::vector<RegionPolygon> polygons_;
    int32_t minX_ = 0;
    int32_t maxX_ = 0;
    int32_t minZ_ = 0;
    int32_t maxZ_ = 0;
};

// Winding-number test; false for a polygon of fewer than 3 points. Horizontal edges never count, so of the
// square (0,0)-(4000,4000) the edges z = 0 and x = 0 are inside, z = 4000 and x = 4000 outside.
bool PointInPolygon(int32_t px, int32_t pz, const RegionPolygon& polygon);
// Inside the outline and inside none of the holes; false for a null shape or one without points.
bool PointInRegion(const RegionShape* shape, int32_t x, int32_t z);
