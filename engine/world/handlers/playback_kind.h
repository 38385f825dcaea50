#pragma once

// The Playback kind: the clock of its entity. A status machine over "time" and "duration" at "speed" that
// moves the frames of the entity's animation and animated images and starts and stops its sound. Scripts
// and play tasks set "status", "speed" and "time"; everything else follows here, at every frame event (time
// advances) and at the frame's playback step (it does not).

#include "engine/world/handlers/handler_kind.h"
#include "engine/world/playback_status.h"

struct PlaybackClock
{
    int32_t status;
    float speed;
    int32_t time;
    int32_t duration;
};

// One step of the status machine; step_ms is 0 when time does not advance.
void StepPlaybackClock(PlaybackClock& clock, uint32_t step_ms);

class PlaybackKind : public KindHandler
{
  public:
    PlaybackKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
    bool AppliesEveryNotice() const override { return true; }

  private:
    void MoveFrames(Entity& owner, const PlaybackClock& clock);
    void DriveSound(ComponentHandle handle, Entity& owner, int32_t status);
};
