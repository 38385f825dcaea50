#pragma once

// Small helpers of the table, record and build tests: floats as the expectations write them, and where each
// record of a stream ends.

#include "engine/world/build_record.h"
#include "engine/world/build_writer.h"

#include <cstdio>
#include <string>
#include <vector>

// "%g" numbers separated by blanks.
inline std::string FloatsText(const float* floats, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s%g", i ? " " : "", floats[i]);
        text += buffer;
    }
    return text;
}

// The stream offset just past each record, in plain mode.
inline std::vector<size_t> RecordEnds(const std::vector<BuildRecord>& records)
{
    std::vector<size_t> ends;
    BuildWriter counter;
    counter.StartCounting();
    for (const BuildRecord& record : records)
    {
        counter.WriteRecord(record, 0);
        ends.push_back(counter.GetPosition());
    }
    return ends;
}
