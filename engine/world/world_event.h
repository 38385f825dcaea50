#pragma once

// One event inside the world: built on the caller's stack and delivered at once, never queued.

#include "engine/host/base/engine_string.h"

#include <cstdint>

typedef uint32_t EntityHandle;

enum WorldEventKind : uint8_t
{
    EVENT_NOTICE = 0, // the receiver's components look at their values again (rebind, restart)
    EVENT_PRESENT = 1,
    EVENT_UNPRESENT = 2,
    EVENT_KEY = 3,
    EVENT_MOUSE = 4,
    EVENT_CALL = 5, // also the per-frame event the World hands to the kinds
    EVENT_MESSAGE_ENTITY = 6,
};

struct WorldEvent
{
    WorldEvent(uint8_t kind_, EngineString name_, EngineString message_, EntityHandle sender_,
               EntityHandle receiver_)
        : kind(kind_), name(name_), message(message_), sender(sender_), receiver(receiver_)
    {
    }
    // The same from plain texts, built in place: the by-value form copies each text once more, and the
    // World posts an event with empty texts for every entity it presents or notifies.
    WorldEvent(uint8_t kind_, const char* name_, const char* message_, EntityHandle sender_,
               EntityHandle receiver_)
        : kind(kind_), name(name_), message(message_), sender(sender_), receiver(receiver_)
    {
    }

    uint8_t kind;
    EngineString name;
    EngineString message;
    EntityHandle sender;
    EntityHandle receiver;
};
