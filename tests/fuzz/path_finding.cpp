// Feeds the path search shapes made from arbitrary bytes: outlines and holes of any point count and order,
// repeated and collinear points, coordinates up to hundreds of thousands of world units, and points inside,
// on or outside them. The search must end without a crash, and a route it gives must stay within its list
// capacity.
//
// Input: one scale byte (the coordinates' factor: 1, 10, 100 or 1000), then up to 8 polygons, each a count
// byte (up to 63 points) and that many points of two little-endian 16-bit coordinates; the last 8 bytes are
// the source and destination. Short input ends the shape early.

#include "engine/script/regions/path_finding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Has(size_t count) const { return size - at >= count; }
    uint8_t U8() { return data[at++]; }
    int32_t S16()
    {
        const int16_t value = static_cast<int16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        return value;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    // Exactly the input on the heap, so a read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    Input points{bytes.data() + size - 8, 8};
    Input input{bytes.data(), size - 8};

    const int32_t factors[] = {1, 10, 100, 1000};
    const int32_t factor = factors[input.U8() & 3];
    RegionShape shape;
    for (int polygon = 0; polygon < 8 && input.Has(1); ++polygon)
    {
        const int count = input.U8() & 63;
        RegionPolygon outline;
        for (int i = 0; i < count && input.Has(4); ++i)
        {
            const int32_t x = input.S16() * factor;
            const int32_t z = input.S16() * factor;
            outline.push_back({x, z});
        }
        shape.AddPolygon(outline);
    }
    const float sx = points.S16() * factor * 0.001f;
    const float sz = points.S16() * factor * 0.001f;
    const float dx = points.S16() * factor * 0.001f;
    const float dz = points.S16() * factor * 0.001f;

    PathFinder finder(nullptr);
    std::vector<Vec2> route;
    finder.FindPath(&shape, sx, sz, dx, dz, route);
    if (route.size() > kPathListCapacity)
        std::abort();
    return 0;
}
