#pragma once

// Where a digital line leaves a segment, without walking it. The path search asks, for a walk from a toward
// a target, at which step the walk first stands off the segment a to b (OnSegment) before it reaches the
// target; on a wide region such a walk is hundreds of thousands of steps long and the search asks this many
// times, so the answer comes in closed form: the offsets of the digital line and the cross products that
// OnSegment tests are floor-linear in the step, and the first step outside the accepted range is found by
// counting lattice points (floor_sums.h).

#include "engine/script/regions/region_shape.h"

#include <cstdint>

// The point after `steps` steps of the digital line from start toward (dx, dz) (DigitalLine::Next).
RegionPoint DigitalLinePoint(const RegionPoint& start, int64_t dx, int64_t dz, int64_t steps);

// The first step k, below the step count max(|target - a|) that reaches the target, whose point is not on
// the segment a to b; 0 when every such step is on it.
int64_t FirstStepOffSegment(const RegionPoint& a, const RegionPoint& b, const RegionPoint& target);
