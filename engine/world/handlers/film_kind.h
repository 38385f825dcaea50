#pragma once

// The Film kind: when a script sets a Film's "status" to one of the playing statuses while the world runs,
// the handler plays the film full screen through a FilmPlayer (its sample, subtitles and settings are read
// from the component by the player), with the render camera on the core's no-camera pipeline meanwhile, and
// sets "status" to STATUS_FINISHED afterwards. The time the film took is not counted as a game step.

#include "engine/world/handlers/handler_kind.h"

class FilmClock;

class FilmKind : public KindHandler
{
  public:
    FilmKind(World& world, const char* name, uint32_t code);

    void OnMessage(int message, ComponentHandle handle, WorldEvent* event) override;

    // The clock the films are paced by (null: the monotonic clock); observed.
    void SetFilmClock(FilmClock* clock) { film_clock_ = clock; }

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;

  private:
    FilmClock* film_clock_ = nullptr;
};
