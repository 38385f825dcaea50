#pragma once

// Events with empty texts, built once and lent out: the World posts one to every entity it presents,
// unpresents or notifies, and building each anew allocated its two empty texts. Delivery is re-entrant, so
// the events are lent as a stack: a post made while another is being delivered takes the next one. A lent
// event is handed out as if new (a handler that wrote a text into the last one gets it emptied again).

#include "engine/world/world_event.h"

#include <memory>
#include <vector>

class SpareEvents
{
  public:
    // Inline: every entity presented takes one, and only the first post at a depth builds its event.
    WorldEvent* Take(uint8_t kind, EntityHandle receiver)
    {
        WorldEvent& event = lent_ < events_.size() ? *events_[lent_] : Grow();
        ++lent_;
        event.kind = kind;
        if (!event.name.IsEmpty() || !event.message.IsEmpty())
        {
            EmptyTexts(event);
        }
        event.sender = 0;
        event.receiver = receiver;
        return &event;
    }
    // Gives back the event taken last.
    void Give()
    {
        if (lent_ > 0)
        {
            --lent_;
        }
    }

  private:
    // A new event at the top of the stack.
    WorldEvent& Grow();
    static void EmptyTexts(WorldEvent& event);

    std::vector<std::unique_ptr<WorldEvent>> events_;
    size_t lent_ = 0;
};

// Takes an event for the scope of one post.
class LentEvent
{
  public:
    LentEvent(SpareEvents& spare, uint8_t kind, EntityHandle receiver)
        : spare_(spare), event_(spare.Take(kind, receiver))
    {
    }
    ~LentEvent() { spare_.Give(); }
    LentEvent(const LentEvent&) = delete;
    LentEvent& operator=(const LentEvent&) = delete;

    WorldEvent* Get() const { return event_; }
    WorldEvent& operator*() const { return *event_; }

  private:
    SpareEvents& spare_;
    WorldEvent* event_;
};
