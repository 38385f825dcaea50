#include "engine/world/spare_events.h"

WorldEvent* SpareEvents::Take(uint8_t kind, EntityHandle receiver)
{
    if (lent_ == events_.size())
    {
        events_.emplace_back(new WorldEvent(kind, "", "", 0, receiver));
    }
    WorldEvent& event = *events_[lent_++];
    event.kind = kind;
    if (!event.name.IsEmpty())
    {
        event.name = "";
    }
    if (!event.message.IsEmpty())
    {
        event.message = "";
    }
    event.sender = 0;
    event.receiver = receiver;
    return &event;
}

void SpareEvents::Give()
{
    if (lent_ > 0)
    {
        --lent_;
    }
}
