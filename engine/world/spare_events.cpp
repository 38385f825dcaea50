/*
 * Builds an event when posts nest deeper than before, and clears texts left by an event's last
 * use.
 */
#include "engine/world/spare_events.h"

WorldEvent& SpareEvents::Grow()
{
    events_.push_back(std::make_unique<WorldEvent>(EVENT_NOTICE, "", "", 0, 0));
    return *events_.back();
}

void SpareEvents::EmptyTexts(WorldEvent& event)
{
    if (!event.name.IsEmpty())
    {
        event.name = "";
    }
    if (!event.message.IsEmpty())
    {
        event.message = "";
    }
}
