/*
 * Tallies dropped components by a linear search over a short list, which Log prints without
 * clearing.
 */
#include "engine/world/dropped_components.h"

#include "engine/host/base/engine_log.h"

#include <cstring>

void DroppedComponents::Note(const char* name, size_t length)
{
    for (DroppedKind& kind : kinds_)
    {
        // Lengths are compared first, so memcmp stays inside both names.
        if (kind.name.size() == length && (length == 0 || std::memcmp(kind.name.data(), name, length) == 0))
        {
            ++kind.count;
            return;
        }
    }
    if (kinds_.size() < MAX_KINDS)
    {
        kinds_.push_back(DroppedKind{std::string(name, length), 1});
        return;
    }
    // Counts components, not names: a 33rd kind met twice adds 2.
    ++others_;
}

void DroppedComponents::Clear()
{
    kinds_.clear();
    others_ = 0;
}

void DroppedComponents::Log(const char* file) const
{
    for (const DroppedKind& kind : kinds_)
    {
        EngineLog(-1, "Load Build: %s: unknown component kind %s (%u dropped with their values)", file,
                  kind.name.c_str(), kind.count);
    }
    // Nonzero only once kinds_ is full, so IsEmpty can ignore it.
    if (others_ > 0)
    {
        EngineLog(-1, "Load Build: %s: %u more components of other unknown kinds dropped", file, others_);
    }
}
