#pragma once

// Float arguments of setOption and the statistic counters turned into integers: nearest, halves to even,
// without the undefined conversion of NaN or of values beyond the integer's range.

#include <cmath>
#include <cstdint>
#include <limits>

inline int64_t RoundToInt64(float value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(static_cast<double>(value));
    if (rounded >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

inline int RoundToInt(float value)
{
    const int64_t wide = RoundToInt64(value);
    if (wide > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (wide < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(wide);
}
